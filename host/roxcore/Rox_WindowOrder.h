// The order in which top-level widgets are searched for a name: the same on every run, and
// the one a person expects when several windows could answer.
#pragma once

#include "RoxCoreExport.h"

#include <QWidgetList>

// Top-level widgets (QApplication::topLevelWidgets(), which is in hash order) sorted so:
//  1. visible windows before hidden ones;
//  2. within each group, the window shown, raised or activated most recently first; a window
//     never shown counts from its creation, so of two never-shown windows the newer comes
//     first;
//  3. windows this order never heard of (made before the application object existed) last,
//     among themselves by object name and then by class name.
// The order is kept from the application's own events (Create, Show, WindowActivate,
// ZOrderChange of windows), watched from the moment the application object is constructed;
// reading it asks the window system nothing. Call on the GUI thread.
class ROXCORE_EXPORT Rox_WindowOrder {
public:
    Rox_WindowOrder() = delete;

    static QWidgetList topLevelWidgets();

    // Starts watching (done by itself when the application object is constructed; calling it
    // again does nothing). Needed only where RoxCore is loaded after the application exists.
    static void watch();
};
