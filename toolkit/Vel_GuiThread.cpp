#include "Vel_GuiThread.h"

#include "Vel_FailureReason.h"
#include "Vel_WidgetAddressing.h"

#include "TaskScheduler.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <exception>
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

// How long a call from another thread waits for the GUI thread to take it up. Enough for a
// GUI thread busy with a nested loop or a slow handler; a GUI thread blocked for longer (a
// plain wait on the caller) would otherwise hold the caller for ever.
constexpr int kGuiCallBoundMs = 10000;

// Runs `work`, reporting instead of passing on what it throws; true when it returned, else
// `thrown` says what it threw.
bool runReporting(const std::function<void()>& work, QString& thrown) {
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        thrown = QString::fromUtf8(error.what());
    } catch (...) {
        thrown = QStringLiteral("an exception that is no std::exception");
    }
    qWarning("Vel_Toolkit: a call run on the GUI thread threw \"%s\"; it gives its failure value",
             qUtf8Printable(thrown));
    return false;
}

// One call between its caller and the GUI thread. The work belongs to the caller's stack: it
// is run only while the caller still waits, which the state, under the lock, decides.
class GuiCall {
public:
    enum class State { Pending, Running, Done, Cancelled };

    explicit GuiCall(const std::function<void()>& work) : work_(&work) {}

    // On the GUI thread, when the call is delivered (or dropped undelivered: run == false).
    void runIfStillWanted(bool run) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (state_ != State::Pending)
                return; // given up by its caller, or run already
            state_ = run ? State::Running : State::Done;
        }
        QString thrown;
        const bool returned = run && runReporting(*work_, thrown);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            state_ = State::Done;
            returned_ = returned;
            thrown_ = thrown;
        }
        stateChanged_.notify_all();
    }

    // On the caller's thread: true when the work ran and returned within the bound (or, once
    // started, however long it then took: a running call is waited for, never left behind
    // with the caller's stack gone).
    // What the work threw, once done; empty when it did not throw.
    QString thrown() {
        std::lock_guard<std::mutex> lock(mutex_);
        return thrown_;
    }

    bool waitUntilDone(int boundMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        const bool settled = stateChanged_.wait_for(lock, std::chrono::milliseconds(boundMs),
                                                    [this] { return state_ != State::Pending; });
        if (!settled) {
            state_ = State::Cancelled;
            return false;
        }
        stateChanged_.wait(lock, [this] { return state_ == State::Done; });
        return returned_;
    }

private:
    std::mutex mutex_;
    std::condition_variable stateChanged_;
    State state_ = State::Pending;
    bool returned_ = false;
    QString thrown_;
    const std::function<void()>* work_;
};

// Carries a call to the GUI thread. Qt deletes it after delivery, or undelivered when its
// receiver goes away; either way the waiting caller is let go.
class GuiCallEvent : public QEvent {
public:
    explicit GuiCallEvent(std::shared_ptr<GuiCall> call)
        : QEvent(eventType()), call_(std::move(call)) {}
    ~GuiCallEvent() override { call_->runIfStillWanted(false); }

    static QEvent::Type eventType() {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    void run() const { call_->runIfStillWanted(true); }

private:
    std::shared_ptr<GuiCall> call_;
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
    return TaskScheduler::isGuiThread();
}

bool runOnGuiThread(const std::function<void()>& work) {
    return runOnGuiThread(work, kGuiCallBoundMs);
}

bool runOnGuiThread(const std::function<void()>& work, int boundMs) {
    if (!work)
        return false;
    QString thrown;
    // Without an application there is no GUI thread to carry the call to.
    if (!QCoreApplication::instance() || isGuiThread()) {
        if (runReporting(work, thrown))
            return true;
        return fail("runOnGuiThread", QStringLiteral("the call threw ") + quoted(thrown));
    }
    auto call = std::make_shared<GuiCall>(work);
    auto* event = new GuiCallEvent(call);
    QObject* server = callServer();
    releaseTo(event);
    QCoreApplication::postEvent(server, event);
    if (call->waitUntilDone(boundMs))
        return true;
    thrown = call->thrown();
    if (!thrown.isEmpty())
        return fail("runOnGuiThread", QStringLiteral("the call threw ") + quoted(thrown));
    qWarning("Vel_Toolkit: a call to the GUI thread was given up after %d ms: the GUI thread did "
             "not take it up",
             boundMs);
    return fail("runOnGuiThread",
                QStringLiteral("the GUI thread did not take the call up within ") +
                    QString::number(boundMs) + QStringLiteral(" ms"));
}

Rox_PointOfInterest findOnGuiThread(const QString& name, QWidget* start) {
    return findOnGuiThread(name, start, nullptr);
}

Rox_PointOfInterest findOnGuiThread(const QString& name, QWidget* start, ItemOnGuiThread* named) {
    Rox_PointOfInterest found;
    QString whyNot;
    // The reason is the caller's, not that of whatever task the GUI thread is running.
    runOnGuiThread([&] {
        found = findPointerTargetAndItem(name, start, &whyNot, named ? &named->item : nullptr);
        if (named && named->item.valid())
            named->text = Rox_ItemNodes::itemText(named->item);
    });
    if (found.getWidget())
        clearFailureReason();
    else
        fail("find", name, whyNot);
    return found;
}

ItemOnGuiThread::~ItemOnGuiThread() {
    if (item.kind != Rox_ItemNodes::Kind::None && !isGuiThread())
        runOnGuiThread([this] { item = Rox_ItemNodes::Item(); });
}

const ItemOnGuiThread* ItemOnGuiThread::itemOrNull() const {
    return item.kind == Rox_ItemNodes::Kind::None || item.kind == Rox_ItemNodes::Kind::ComboEntry
               ? nullptr
               : this;
}

QPoint cursorPositionOnGuiThread() {
    QPoint position;
    runOnGuiThread([&] { position = QCursor::pos(); });
    return position;
}

void raceCheckerRelease(void* address) {
    releaseTo(address);
}

void raceCheckerAcquire(void* address) {
    acquireFrom(address);
}

void serveWorkerCalls() {
    if (QCoreApplication::instance() && isGuiThread())
        QCoreApplication::sendPostedEvents(callServer(), GuiCallEvent::eventType());
}

} // namespace Detail
} // namespace Vel_Toolkit
