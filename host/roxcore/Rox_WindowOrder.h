// The order in which top-level widgets are searched for a name: the same on every run, and
// the one a person expects when several windows could answer.
#pragma once

#include "RoxCoreExport.h"

#include <QWidgetList>

// Top-level widgets (the same set as QApplication::topLevelWidgets(), which is in hash order)
// sorted so:
//  1. visible windows before hidden ones;
//  2. within each group, the window shown, raised or activated most recently first; a window
//     never shown counts from its creation or from when it became a window (a parent or
//     window-flag change), so of two never-shown windows the newer comes first;
//  3. windows this order never heard of (made before the application object existed) last,
//     among themselves by object name, then by class name, then in a fixed order of their own.
// The order is kept from the application's own events (Show, WindowActivate, ZOrderChange of
// windows, and a window's first event as one), watched from the moment the application object is
// constructed; reading it asks the window system nothing. The set itself is kept from the first
// read on, as widgets come and go (seeded then from QApplication::topLevelWidgets()), so that a
// read costs the number of windows, not of widgets. Call on the GUI thread.
class ROXCORE_EXPORT Rox_WindowOrder {
public:
    Rox_WindowOrder() = delete;

    static QWidgetList topLevelWidgets();

    // `windows` in the order above.
    static QWidgetList sorted(QWidgetList windows);

    // Starts watching (done by itself when the application object is constructed; calling it
    // again does nothing). Needed only where RoxCore is loaded after the application exists.
    static void watch();
};
