#include "Vel_AutomationDrags.h"

#include "Vel_ThreadMouseAction.h"

#include "TaskScheduler.h"

#include <atomic>

namespace {

using Vel_Toolkit::ThreadMouseAction;

// Readies the waiting task itself once the action is over: the scheduler task to ready is
// known here, and a flag set before the wake-up lets the waiter tell a real end from any other.
class DragAction : public ThreadMouseAction {
public:
    DragAction(TypeMouseAction type, const QString& name, const QString& destination)
        : ThreadMouseAction(type, name, destination) {}
    DragAction(TypeMouseAction type, const QPoint& from, const QPoint& to)
        : ThreadMouseAction(type, from, to) {}

    void runAndWait() {
        task_ = TaskScheduler::instance()->currentTask();
        start();
        if (!task_)
            return; // Outside a task the destructor waits, serving the worker's look-ups.
        while (!done_.load()) {
            task_->setReady(false);
            if (done_.load())
                break;
            TaskScheduler::instance()->yieldToScheduler();
        }
        task_->setReady(true);
        wait();
    }

protected:
    void run() override {
        ThreadMouseAction::run();
        done_.store(true);
        if (task_)
            task_->setReady(true);
    }

private:
    TaskSchedulerTask* task_ = nullptr;
    std::atomic<bool> done_{false};
};

} // namespace

namespace Vel_Automation {

void dragPoints(const QPoint& from, const QPoint& to, bool smoothly) {
    DragAction action(ThreadMouseAction::DragAndDropPoints, from, to);
    action.setSmoothly(smoothly);
    action.runAndWait();
}

void dragNames(const QString& name, const QString& destinationName, const QPoint& offset,
               bool smoothly) {
    DragAction action(ThreadMouseAction::DragAndDropNames, name, destinationName);
    action.setPtOffset(offset);
    action.setSmoothly(smoothly);
    action.runAndWait();
}

void dragNameByOffset(const QString& name, const QPoint& offset, bool smoothly) {
    // From the centre of `name` to the centre of `name` plus the offset: the same drag.
    dragNames(name, name, offset, smoothly);
}

void dragNamesSmoothly(const QString& name, const QString& destinationName) {
    dragNames(name, destinationName, QPoint(), true);
}

} // namespace Vel_Automation
