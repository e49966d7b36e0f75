// Pending-event rounds and settles only handle the events that have reached the application.
// Injected events travel through the X server to the application's own connection; on a loaded
// machine that can take longer than the rounds meant for them, and the application then sees a
// click after the settle that waited for it, or reads a typed key with a keymap that a later
// character has already changed. A round trip on the application's connection puts every event
// that the server sent before it in that connection's queue.
#include "Vel_InputDelivery.h"

#include "Vel_InputRecords.h"

#ifndef _WIN32
#include "Vel_QtCompat.h"

#include "TaskScheduler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>

// After Qt's headers: Xlib's macros would clash with Qt's names.
#include <X11/Xlib.h>
#endif

#include <cstdint>

namespace Vel_Devices {

void awaitInjectedInput() {
#ifndef _WIN32
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr || QThread::currentThread() != application->thread())
        return;
    // GUI thread only, so no lock: the count of records already waited for.
    static std::uint64_t awaited = 0;
    const std::uint64_t injected = Vel_Platform::injectedRecordCount();
    if (injected == awaited)
        return;
    awaited = injected;
    if (Display* display = Vel_QtCompat::nativeX11Display(application))
        XSync(display, False);
#endif
}

void takeInDisplayChange() {
#ifndef _WIN32
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr || QThread::currentThread() != application->thread())
        return;
    if (Display* display = Vel_QtCompat::nativeX11Display(application))
        XSync(display, False);
    TaskScheduler::instance()->runOutsideTask(
        [] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
#endif
}

} // namespace Vel_Devices
