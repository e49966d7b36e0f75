#include "Vel_GuiThread.h"

#include "Vel_FailureReason.h"
#include "Vel_WidgetAddressing.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
#define VEL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VEL_TSAN 1
#endif
#endif
#if defined(VEL_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// Qt orders a posted event before its delivery, but inside a library that race checkers cannot
// see into; these tell them.
void releaseTo(void* address) {
#if defined(VEL_TSAN)
    __tsan_release(address);
#else
    Q_UNUSED(address);
#endif
}

void acquireFrom(void* address) {
#if defined(VEL_TSAN)
    __tsan_acquire(address);
#else
    Q_UNUSED(address);
#endif
}

// The worker waits here until its call has run on the GUI thread.
class Completion {
public:
    void markDone() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        doneChanged_.notify_all();
    }
    void waitUntilDone() {
        std::unique_lock<std::mutex> lock(mutex_);
        doneChanged_.wait(lock, [this] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool done_ = false;
};

// One call for the GUI thread. Qt deletes it after delivery, or undelivered when its receiver
// goes away; either way the waiting worker is let go, so it never waits for ever.
class GuiCallEvent : public QEvent {
public:
    GuiCallEvent(const std::function<void()>& work, std::shared_ptr<Completion> completion)
        : QEvent(eventType()), work_(work), completion_(std::move(completion)) {}
    ~GuiCallEvent() override { completion_->markDone(); }

    static QEvent::Type eventType() {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    void run() const {
        // Nothing may escape into the GUI thread's event loop.
        try {
            work_();
        } catch (...) {
        }
    }

private:
    const std::function<void()>& work_;
    std::shared_ptr<Completion> completion_;
};

class GuiCallServer : public QObject {
protected:
    bool event(QEvent* event) override {
        acquireFrom(event); // before the first look at it; a no-op for events of others
        if (event->type() != GuiCallEvent::eventType())
            return QObject::event(event);
        static_cast<GuiCallEvent*>(event)->run();
        return true;
    }
};

// Lives on the GUI thread until the process ends: a worker may call at any time.
QObject* callServer() {
    static QObject* const server = [] {
        auto* created = new GuiCallServer;
        created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    return server;
}

} // namespace

namespace Vel_Toolkit {
namespace Detail {

bool isGuiThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

void runOnGuiThread(const std::function<void()>& work) {
    if (!work)
        return;
    if (isGuiThread()) {
        work();
        return;
    }
    auto completion = std::make_shared<Completion>();
    auto* call = new GuiCallEvent(work, completion);
    QObject* server = callServer();
    releaseTo(call);
    QCoreApplication::postEvent(server, call);
    completion->waitUntilDone();
}

Rox_PointOfInterest findOnGuiThread(const QString& name, QWidget* start) {
    Rox_PointOfInterest found;
    QString whyNot;
    // The reason is the caller's, not that of whatever task the GUI thread is running.
    runOnGuiThread([&] { found = findTarget(name, start, &whyNot); });
    if (found.getWidget())
        clearFailureReason();
    else
        fail("find", name, whyNot);
    return found;
}

QPoint cursorPositionOnGuiThread() {
    QPoint position;
    runOnGuiThread([&] { position = QCursor::pos(); });
    return position;
}

void serveWorkerCalls() {
    if (QCoreApplication::instance() && isGuiThread())
        QCoreApplication::sendPostedEvents(callServer(), GuiCallEvent::eventType());
}

} // namespace Detail
} // namespace Vel_Toolkit
