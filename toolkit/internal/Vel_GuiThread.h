// Carries widget look-ups over to the GUI thread for code that may run on a worker thread.
#pragma once

#include "Vel_ToolkitExport.h"

#include "Rox_ItemNodes.h"
#include "Rox_PointOfInterest.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

namespace Vel_Toolkit {
namespace Detail {

// True on the application's thread; false without an application object.
VEL_EXPORT bool isGuiThread();

// Runs `work` on the GUI thread and returns when it has finished: true when it ran and
// returned. On the GUI thread it is called directly; from any other thread it is a blocking
// queued call: posted to the GUI thread, which runs it from its event loop (serveWorkerCalls is
// for a GUI thread that has to wait). An exception thrown by `work` is reported as a warning
// and gives false. A call the GUI thread has not taken up within the bound (kGuiCallBoundMs,
// or `boundMs`) is cancelled (it will never run) and gives false with a warning; one that has
// started is waited for, since it works on the caller's data.
VEL_EXPORT bool runOnGuiThread(const std::function<void()>& work);
VEL_EXPORT bool runOnGuiThread(const std::function<void()>& work, int boundMs);

// find() carried out on the GUI thread for an operation that points: an item is scrolled into
// view first.
VEL_EXPORT Rox_PointOfInterest findOnGuiThread(const QString& name, QWidget* start);
// An item kept by code that may run on a worker: its model index is let go on the GUI thread,
// where the model keeps its persistent indexes.
struct VEL_EXPORT ItemOnGuiThread {
    Rox_ItemNodes::Item item;
    QString text; // as it showed when it was found: a reason names it after it has gone
    ItemOnGuiThread() = default;
    ItemOnGuiThread(const ItemOnGuiThread&) = delete;
    ItemOnGuiThread& operator=(const ItemOnGuiThread&) = delete;
    ~ItemOnGuiThread();
    // The item, or null when none was named (a combo box's entry counts as none: it is clicked
    // in its popup, on a point of its own).
    const ItemOnGuiThread* itemOrNull() const;
};
// findOnGuiThread, with the item in `named` when the name names one (its holder is the target's
// widget); an invalid item otherwise.
VEL_EXPORT Rox_PointOfInterest findOnGuiThread(const QString& name, QWidget* start,
                                               ItemOnGuiThread* named);
// findPointerTarget giving the item as above. GUI thread only.
VEL_EXPORT Rox_PointOfInterest findPointerTargetAndItem(const QString& name, QWidget* start,
                                                        QString* whyNot, Rox_ItemNodes::Item* item);

// QCursor::pos() read on the GUI thread.
VEL_EXPORT QPoint cursorPositionOnGuiThread();

// Tell a race checker about an order between threads that Qt establishes out of its sight
// (QThread's finish and wait are futex based): `release` on the thread that is done with an
// object, `acquire` on the one that goes on using or destroying it. Nothing in other builds.
VEL_EXPORT void raceCheckerRelease(void* address);
VEL_EXPORT void raceCheckerAcquire(void* address);

// Serves the calls that workers are blocked on; for GUI-thread code that must wait for a worker
// without running a full event loop. Does nothing off the GUI thread.
VEL_EXPORT void serveWorkerCalls();

} // namespace Detail
} // namespace Vel_Toolkit
