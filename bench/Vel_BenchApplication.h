// Bringing the sample application's window up on a bare X server for the benchmark programs.
#pragma once

class QWidget;

// Shows `window` at the top-left corner and asks until it is the active window; false after
// `timeoutMs`.
bool vel_benchActivate(QWidget& window, int timeoutMs = 5000);

// Processes events for `milliseconds`, so that showing and painting are over before measuring.
void vel_benchLetSettle(int milliseconds);
