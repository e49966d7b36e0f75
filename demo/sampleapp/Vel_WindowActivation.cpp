#include "Vel_WindowActivation.h"

#include "Vel_InputBackend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRect>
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

namespace {

bool windowSystemFocusIsOn(QWidget* window) {
    const std::shared_ptr<Vel_Platform::Vel_InputBackend> backend = Vel_Platform::inputBackend();
    const Vel_Platform::NativeWindow focus =
        backend ? backend->keyboardFocusWindow() : Vel_Platform::kUnknownWindow;
    return focus == Vel_Platform::kUnknownWindow ||
           focus == static_cast<Vel_Platform::NativeWindow>(window->winId());
}

} // namespace

bool vel_showAndActivate(QWidget* window, int timeoutMs) {
    if (!window)
        return false;
    window->show();
    window->raise();
    // Nothing else gives a window the focus on a bare X server, so ask until it is granted. Qt
    // may call a window active while the window system's focus is elsewhere (a window manager
    // that has just given it to its own window as another closed): keys would be lost, so the
    // window system's answer counts too where it can tell.
    return vel_waitUntil(
        [window] {
            if (QApplication::activeWindow() == window && windowSystemFocusIsOn(window))
                return true;
            window->activateWindow();
            return false;
        },
        timeoutMs);
}

bool vel_waitUntilPlaced(QWidget* window, int quietMs, int timeoutMs) {
    if (!window)
        return false;
    QRect last = window->frameGeometry();
    QElapsedTimer still;
    still.start();
    return vel_waitUntil(
        [&] {
            const QRect now = window->frameGeometry();
            if (now != last) {
                last = now;
                still.restart();
            }
            return still.elapsed() >= quietMs;
        },
        timeoutMs);
}
