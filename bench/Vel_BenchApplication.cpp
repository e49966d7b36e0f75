/*
 * Moves the window before showing it, and settles by waiting on a condition that never holds.
 */
#include "Vel_BenchApplication.h"

#include "Vel_WindowActivation.h"

#include <QWidget>

bool vel_benchActivate(QWidget& window, int timeoutMs) {
    window.move(0, 0);
    return vel_showAndActivate(&window, timeoutMs);
}

void vel_benchLetSettle(int milliseconds) {
    vel_waitUntil([] { return false; }, milliseconds);
}
