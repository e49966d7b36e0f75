// Whether input would reach what it is meant for: a press the target widget, keys this
// application. Checked right before sending, so that a covered target, a target that went
// away, or the keyboard focus in another application gives the failure value instead of
// input to someone else. Internal to the library.
#pragma once

#include "Vel_ToolkitExport.h"

#include "Vel_GuiThread.h"

#include <QPoint>
#include <QString>
#include <QWidget>

namespace Vel_Toolkit {
namespace Detail {

// True when a press at `point` (screen pixels) would land on `target`: the topmost window
// there on the display is the target's top-level window (the drag pixmap and windows that
// take no input looked through), and the application's own widget at the point is the target
// or inside it. On a real display it first lets the application handle the pointer's arrival
// (bounded by kPointerArrivalWaitMs), so that a target which goes away as the pointer comes
// is seen gone; and, for a press after others of the same operation, until it has handled
// `buttonEventsHandled` button events in all (buttonEventsHandled() before the first press plus
// those sent since), so that a target which goes away on the click before is seen gone too.
// When `item` is given (a target named as an item of `target`), the item the press would land on
// must be that item, still there: a row that moved as the pointer came (rows inserted above it,
// the view scrolled) gives false rather than a press on its neighbour.
// When false, `whyNot` (if given) says what is there instead. Any thread: the widgets are
// looked at on the GUI thread.
VEL_EXPORT bool pressReachesTarget(QWidget* target, const QPoint& point, QString* whyNot,
                                   quint64 buttonEventsHandled = 0,
                                   const ItemOnGuiThread* item = nullptr);

// The number of button presses and releases the application's windows have handled so far.
VEL_EXPORT quint64 buttonEventsHandled();

// The same without waiting for the pointer's arrival: for a drop, where the drag owns the
// pointer's events.
VEL_EXPORT bool dropReachesTarget(QWidget* target, const QPoint& point, QString* whyNot);

// Starts following the pointer positions the application handles, which the press check waits
// on; called by pointer operations before they move. GUI thread; later calls do nothing.
VEL_EXPORT void watchPointerArrivals();

// True when keys sent now would reach this application: the keyboard focus is in one of its
// windows, or one of its popups is open (a popup holds the keyboard grab). When false,
// `whyNot` (if given) says where the focus is. Any thread.
VEL_EXPORT bool keysReachThisApplication(QString* whyNot);

// For key operations, before their first record: keysReachThisApplication, and when not, the
// failure reason "operation: no key sent: ..." and false.
VEL_EXPORT bool keysMayGo(const char* operation);

} // namespace Detail
} // namespace Vel_Toolkit
