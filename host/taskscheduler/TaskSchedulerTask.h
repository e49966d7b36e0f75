// A cooperative task of the host scheduler: a name, a ready flag and a body on its own fiber.
#pragma once

#include "TaskSchedulerExport.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class TaskScheduler;

class TASKSCHEDULER_EXPORT TaskSchedulerTask {
public:
    TaskSchedulerTask(const TaskSchedulerTask&) = delete;
    TaskSchedulerTask& operator=(const TaskSchedulerTask&) = delete;

    const std::string& getName() const;

    // Safe from any thread.
    bool isReady() const;

    // Safe from any thread. A task made ready is resumed at a later tick (the GUI thread is woken
    // if it sleeps); a task made not ready stays suspended at its next yield until made ready.
    // Setting a finished task does nothing.
    void setReady(bool ready);

private:
    friend class TaskScheduler;
    struct Fiber;

    TaskSchedulerTask(TaskScheduler* owner, std::string name, std::function<void()> body);
    ~TaskSchedulerTask();

    TaskScheduler* owner_;
    const std::string name_;
    std::atomic<bool> ready_{true};
    std::atomic<bool> retired_{false};
    // Stack-switching state; touched on the GUI thread only.
    std::unique_ptr<Fiber> fiber_;
};
