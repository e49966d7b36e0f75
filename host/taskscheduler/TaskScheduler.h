// The host's cooperative task scheduler: tasks run on fibers on the GUI thread, one step per
// event-loop round, each step ending at the task's next yieldToScheduler(). The rounds are ticks
// of the GUI thread's event loop: a glib source where Qt's dispatcher is glib's, a low-priority
// posted event elsewhere; either way a task resumes only after the events it posted before
// yielding were handled, ticks go on in nested loops, and nothing ticks while no task is ready.
#pragma once

#include "TaskSchedulerExport.h"
#include "TaskSchedulerTask.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <string>

class TASKSCHEDULER_EXPORT TaskScheduler {
public:
    using ExceptionReporter = std::function<void(const std::string& task, const std::string& what)>;

    // Created on first use and never destroyed, so tasks and workers never outlive it.
    static TaskScheduler* instance();

    // True on the thread of the application object; false without one (there is no GUI thread
    // yet). Any thread.
    static bool isGuiThread();

    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // The task is ready at once and first runs at the next tick of the GUI thread's event loop.
    // Any thread. Null when body is empty. Names need not be unique.
    TaskSchedulerTask* addTask(const std::string& name, std::function<void()> body);

    // The oldest unfinished task of that name, or null. Any thread. A found task stays valid for
    // a grace period after it finishes, so a worker may still call setReady on it.
    TaskSchedulerTask* findTaskByName(const char* name);
    TaskSchedulerTask* findTaskByName(const std::string& name);

    // The task whose fiber is running; null outside any task and on every other thread.
    TaskSchedulerTask* currentTask() const;

    // Inside a task: suspends it until a later tick resumes it (true). Outside any task it leaves
    // the tasks alone (false): on the GUI thread it processes one round of pending events, on any
    // other thread it gives up the time slice.
    bool yieldToScheduler();

    // Inside a task on the GUI thread: suspends the task and runs `work` on the stack that resumed
    // it, so that application code started by `work` (a handler, a modal dialog's loop) never runs
    // on the task's stack. The task goes on when `work` returned, or earlier, as soon as a nested
    // event loop entered by `work` is running its rounds; the rest of `work` then finishes on the
    // stack below that loop. This is not a yield: no yield is counted and the yield hook is not
    // called. Elsewhere it simply calls `work`. An exception escaping `work` is reported and goes
    // no further.
    void runOutsideTask(const std::function<void()>& work);

    // Unfinished tasks.
    int taskCount() const;

    // Told about every exception that escapes a task body, after the task has been removed.
    void setExceptionReporter(ExceptionReporter reporter);

    // Test support: ticks so far (a tick resumes every ready task once).
    quint64 tickCount() const;
    // Whether ticks come from a source of glib's main context (Qt's event dispatcher is glib's)
    // rather than from posted events. Known once the application's event dispatcher exists.
    bool ticksThroughGlib() const;
    // Test support: every call of yieldToScheduler, on any thread.
    quint64 yieldCallCount() const;
    // Test support: called at the start of every yieldToScheduler call, on the calling thread.
    // Returns the previous hook.
    std::function<void()> setYieldHook(std::function<void()> hook);

private:
    friend class TaskSchedulerTask;
    class Private;

    TaskScheduler();
    ~TaskScheduler();

    std::unique_ptr<Private> d_;
};
