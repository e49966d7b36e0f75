// Whether an action on a widget can do anything: one answer for the waits before an action and
// for the action itself, so that a wait never passes where the action then fails, and no action
// reports success where the application threw its input away (a window that a modal dialog
// blocks, a press that only closes an open popup, keys with no focused window, a part scrolled
// out of view). Internal to the library; exported for its tests and the automation server.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include "Rox_PointOfInterest.h"

#include <functional>

namespace Vel_Toolkit {
namespace Detail {

// What stands in the way, in the order it is asked.
enum class Obstacle {
    None,
    Gone,           // the target was deleted
    Hidden,         // not shown
    Disabled,       // it, or a parent, takes no input
    Blocked,        // a modal window blocks its window
    Popup,          // an open popup that does not hold it takes the press
    OffScreen,      // the point is on no screen
    OutOfView,      // the point is outside the part of it that its parents show
    Covered,        // another window, or another widget, is on top at the point
    NoFocus,        // keys: no window of the application has the keyboard focus
    FocusElsewhere, // keys: another application's window, or another of ours, has it
};

struct VEL_EXPORT Actionability {
    Obstacle obstacle = Obstacle::None;
    QString reason; // names what is in the way; empty when nothing is
    bool ok() const { return obstacle == Obstacle::None; }
};

// What an action is about to do.
enum class ActionKind {
    Pointer, // a move, press or click at a point of the target
    Keys,    // keys for the target (its window must hold the keyboard focus)
};

// The obstacle to `kind` on `target` at `point` (screen pixels, logical), or none. The covering
// window is the window system's answer where the backend can tell. GUI thread.
VEL_EXPORT Actionability actionability(QWidget* target, const QPoint& point, ActionKind kind);

// The same from any thread: the widgets are looked at on the GUI thread.
VEL_EXPORT Actionability actionabilityOnGuiThread(QWidget* target, const QPoint& point,
                                                  ActionKind kind);

// The visible window with a modality that blocks input to `target`'s window, or null. Follows
// Qt's rule: an application-modal window blocks every window but itself and those opened from
// it (its transient children); a window-modal one blocks the windows it was opened from.
VEL_EXPORT QWidget* modalBlockerOf(const QWidget* target);

// The open popup that would take a press meant for `target`, or null when none is open or
// `target` is in one of the open popups. GUI thread.
VEL_EXPORT QWidget* popupOutside(const QWidget* target);

// The part of `target` its parents and the screen leave visible, in global coordinates (a field
// below the fold of a scroll area has none). GUI thread.
VEL_EXPORT QRect visiblePart(const QWidget* target);

// Scrolls every scroll area that holds `target` so that it comes into view, innermost first,
// as ensureWidgetVisible does; true when something scrolled. GUI thread.
VEL_EXPORT bool scrollIntoView(QWidget* target);

// Keys: the obstacle to keys sent now, for the application or (with `target`) for that widget's
// window. GUI thread.
VEL_EXPORT Actionability keyActionability(const QWidget* target);

// The parts of the pointer check that the press check runs around its wait for the pointer's
// arrival. Each gives the obstacle, or none:
// what is wrong with the target before the pointer goes there (Gone to OutOfView);
VEL_EXPORT Actionability targetObstacle(QWidget* target, const QPoint& point);
// the topmost window at the point by the window system (the drag pixmap and windows that take
// no input looked through) when it is not the target's; `known` is false when the backend
// cannot tell, and the application's own view then decides;
VEL_EXPORT Actionability windowObstacle(QWidget* target, const QPoint& point, bool* known);
// the application's widget at the point when it is neither the target nor inside it.
VEL_EXPORT Actionability widgetObstacle(QWidget* target, const QPoint& point, bool windowKnown);

// How long a target's window may take to be where the application thinks it is: a window
// manager places a window as it maps it, and the application hears where a moment later.
constexpr int kWindowPlacementWaitMs = 1000;

// `poi` when the window system shows its widget's window at its point; otherwise `aimAgain`
// looked up until it does (or it finds nothing), at most kWindowPlacementWaitMs; then the last
// aim, which the press check refuses with its reason. Any thread.
VEL_EXPORT Rox_PointOfInterest aimOnceTheWindowIsThere(
    const Rox_PointOfInterest& poi, const std::function<Rox_PointOfInterest()>& aimAgain);

// The description of a window in a reason: its title in quotes, else its object name.
VEL_EXPORT QString describeWindow(const QWidget* window);

} // namespace Detail
} // namespace Vel_Toolkit
