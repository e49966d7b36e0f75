// Bringing a window to the front of a display without a window manager, and waiting for what
// the application shows with a bound instead of a hang (showcase, benchmarks, tests).
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// Processes events until `condition` holds or `timeoutMs` has passed; true when it held.
bool vel_waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Shows `window`, gives it the keyboard focus and waits until it is the active window.
bool vel_showAndActivate(QWidget* window, int timeoutMs = 5000);

// Processes events until `window`'s frame has not moved or changed size for `quietMs` (a window
// manager placing it as it maps it), at most `timeoutMs`; true when it came to rest.
bool vel_waitUntilPlaced(QWidget* window, int quietMs = 150, int timeoutMs = 3000);
