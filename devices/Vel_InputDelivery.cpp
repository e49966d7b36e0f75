// Pending-event rounds and settles only handle the events that have reached the application.
// Injected events travel through the X server to the application's own connection; on a loaded
// machine that can take longer than the rounds meant for them, and the application then sees a
// click after the settle that waited for it, or reads a typed key with a keymap that a later
// character has already changed. A mark sent through the server behind those events comes back
// through the application's own event processing only once it has handled them.
#include "Vel_InputDelivery.h"

#include "Vel_InputRecords.h"

#ifndef _WIN32
#include "Vel_QtCompat.h"

#include "TaskScheduler.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

// After Qt's headers: Xlib's macros would clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <cstdint>

namespace Vel_Devices {

#ifndef _WIN32
namespace {

bool onGuiThread() {
    return TaskScheduler::isGuiThread();
}

// Qt's own X connection; null without a GUI application on X.
Display* applicationDisplay() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return application != nullptr ? Vel_QtCompat::nativeX11Display(application) : nullptr;
}

} // namespace
#endif

#ifndef _WIN32
namespace {

// How long awaitInputHandled() waits for its mark at most: an application that does not
// process its events meanwhile (a frozen GUI thread) must not hold the caller.
constexpr int kHandledBoundMs = 2000;
// How long it polls the event loop for the mark before it waits in it.
constexpr int kPollingMs = 2;

// A property change on a window of the application's own connection: the server queues its
// notification behind every event it sent that connection before, and the application's
// event processing meets it after handling them.
class HandledMark : public QAbstractNativeEventFilter {
public:
    explicit HandledMark(Display* display) : display_(display) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        window_ = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly,
                                nullptr, CWEventMask, &attributes);
        atom_ = XInternAtom(display, "_VEL_HANDLED_MARK", False);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    Display* display() const { return display_; }

    // Sets the mark and processes the application's events until it has come back, or the
    // bound has passed.
    void await() {
        const std::uint64_t wanted = ++sent_;
        const unsigned char value = 0;
        XChangeProperty(display_, window_, atom_, XA_INTEGER, 8, PropModeReplace, &value, 1);
        XFlush(display_);
        // The mark usually comes back within a few rounds of the event loop. When it does not,
        // the loop waits for events instead of polling: on a loaded machine the thread that
        // reads the application's connection needs the processor to bring the events in, and
        // a wake-up each round would cost more than the polling. The timer ends the wait at the
        // bound.
        QElapsedTimer polling;
        polling.start();
        QTimer bound;
        bound.setSingleShot(true);
        bound.start(kHandledBoundMs);
        while (seen_ < wanted && bound.isActive()) {
            const bool wait = polling.elapsed() >= kPollingMs;
            TaskScheduler::instance()->runOutsideTask([wait] {
                QCoreApplication::processEvents(wait ? QEventLoop::AllEvents |
                                                           QEventLoop::WaitForMoreEvents
                                                     : QEventLoop::AllEvents);
            });
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message,
                           Vel_QtCompat::NativeEventResult*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window != window_ || notify->atom != atom_)
            return false;
        ++seen_;
        return true;
    }

private:
    Display* display_;
    Window window_ = 0;
    Atom atom_ = 0;
    std::uint64_t sent_ = 0;
    std::uint64_t seen_ = 0;
};

} // namespace
#endif

#ifndef _WIN32
namespace {

// GUI thread only, so no lock: the count of injected records that the application is known to
// have handled (a mark sent after them came back), or whose wait ran out.
std::uint64_t handledThrough = 0;

void awaitHandledOn(Display* display) {
    // One per application display, for the life of the process (GUI thread only).
    static HandledMark* mark = nullptr;
    if (mark == nullptr || mark->display() != display)
        mark = new HandledMark(display);
    // Counted before the mark goes out: what is injected while it travels is not behind it.
    const std::uint64_t injected = Vel_Platform::injectedRecordCount();
    mark->await();
    handledThrough = injected;
}

} // namespace
#endif

void awaitInputHandled() {
#ifndef _WIN32
    if (Display* display = onGuiThread() ? applicationDisplay() : nullptr)
        awaitHandledOn(display);
#endif
}

void awaitInjectedInputHandled() {
#ifndef _WIN32
    if (!onGuiThread() || Vel_Platform::injectedRecordCount() == handledThrough)
        return;
    if (Display* display = applicationDisplay())
        awaitHandledOn(display);
#endif
}

} // namespace Vel_Devices
