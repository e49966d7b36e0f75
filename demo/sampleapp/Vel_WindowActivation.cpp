#include "Vel_WindowActivation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

bool vel_waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

bool vel_showAndActivate(QWidget* window, int timeoutMs) {
    if (!window)
        return false;
    window->show();
    window->raise();
    // Nothing else gives a window the focus on a bare X server, so ask until it is granted.
    return vel_waitUntil(
        [window] {
            if (QApplication::activeWindow() == window)
                return true;
            window->activateWindow();
            return false;
        },
        timeoutMs);
}
