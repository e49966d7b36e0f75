/*
 * Helpers that measure scheduler yields and event loop rounds, swap the yield hook for a scope,
 * and build expected record lists. The counters read a running total or a self-renewing event, so
 * they disturb the measured code little. Record builders go through vel_keyRecord, which makes
 * their results comparable with recorded input.
 */
#include "Vel_ToolkitTestSupport.h"

#include "Mv_ConnectionEnvironment.h"
#include "Mv_ConnectionToModel.h"
#include "Mvt_SimpleValue.h"
#include "TaskScheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

Vel_YieldCounter::Vel_YieldCounter() {
    reset();
}

unsigned long long Vel_YieldCounter::count() const {
    // The scheduler's total is never reset; only the difference from the stored start is reported.
    return TaskScheduler::instance()->yieldCallCount() - start_;
}

void Vel_YieldCounter::reset() {
    start_ = TaskScheduler::instance()->yieldCallCount();
}

void vel_setSlowdownOption(bool on) {
    Mv_ConnectionToModel<Mvt_SimpleValue<bool>> driver;
    driver.SetConnectionName("Vel_TestOptions.slowdownTests");
    driver.connect(Mv_ConnectionEnvironment::blankEnvironment());
    driver.SendMessageToModel(Mvt_SimpleValue<bool>::MsgSet(on), true);
}

Vel_ScopedYieldHook::Vel_ScopedYieldHook(std::function<void()> hook)
    : previous_(TaskScheduler::instance()->setYieldHook(std::move(hook))) {}

Vel_ScopedYieldHook::~Vel_ScopedYieldHook() {
    TaskScheduler::instance()->setYieldHook(std::move(previous_));
}

class Vel_EventRoundCounter::Receiver : public QObject {
public:
    static QEvent::Type type() {
        // Registered once, because each call to registerEventType reserves another number.
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }
    void post() { QCoreApplication::postEvent(this, new QEvent(type())); }
    int rounds = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() != type())
            return QObject::event(event);
        ++rounds;
        // Posting queues the next event instead of delivering it at once, so the chain goes on
        // with later rounds and does not recurse.
        post();
        return true;
    }
};

Vel_EventRoundCounter::Vel_EventRoundCounter() : receiver_(new Receiver) {
    // Whatever was pending goes first, so that the count starts from a quiet queue.
    QCoreApplication::processEvents();
    // Starts the chain; without this first event the count would stay 0.
    receiver_->post();
}

Vel_EventRoundCounter::~Vel_EventRoundCounter() {
    delete receiver_; // removes its pending event too
}

int Vel_EventRoundCounter::count() const {
    return receiver_->rounds;
}

Vel_Platform::INPUT vel_down(unsigned short virtualKey) {
    return vel_keyRecord(virtualKey, 0);
}
Vel_Platform::INPUT vel_up(unsigned short virtualKey) {
    // Flag 2 is key up; 0 in vel_down is a plain press.
    return vel_keyRecord(virtualKey, 2);
}

std::vector<Vel_Platform::INPUT> vel_tap(unsigned short virtualKey) {
    return {vel_down(virtualKey), vel_up(virtualKey)};
}

std::vector<Vel_Platform::INPUT>
vel_join(const std::vector<std::vector<Vel_Platform::INPUT>>& parts) {
    std::vector<Vel_Platform::INPUT> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

QString vel_printableAsciiMixedCase() {
    QString text;
    // Stopping at 0x7E keeps c from overflowing where char is signed.
    for (char c = 0x20; c <= 0x7E; ++c)
        text += QChar(c);
    for (char c = 'a'; c <= 'z'; ++c)
        text += QChar((c - 'a') % 2 ? c : c - 'a' + 'A');
    return text;
}
