#include "Vel_BenchApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

bool vel_benchActivate(QWidget& window, int timeoutMs) {
    window.move(0, 0);
    window.show();
    window.raise();
    QElapsedTimer clock;
    clock.start();
    // No window manager gives a new window the focus: ask until the server grants it.
    while (QApplication::activeWindow() != &window) {
        if (clock.elapsed() > timeoutMs)
            return false;
        window.activateWindow();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

void vel_benchLetSettle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}
