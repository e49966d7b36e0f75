#include "Vel_ToolkitTestSupport.h"

#include "Mv_ConnectionEnvironment.h"
#include "Mv_ConnectionToModel.h"
#include "Mvt_SimpleValue.h"
#include "TaskScheduler.h"

Vel_YieldCounter::Vel_YieldCounter() {
    reset();
}

unsigned long long Vel_YieldCounter::count() const {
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

Vel_Platform::INPUT vel_down(unsigned short virtualKey) {
    return vel_keyRecord(virtualKey, 0);
}
Vel_Platform::INPUT vel_up(unsigned short virtualKey) {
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
