// Cooperative tasks on Boost.Context fibers, stepped by ticks of the GUI thread's event loop:
// each tick resumes every ready task once, up to its next yield. Where Qt's event dispatcher is
// glib's, the tick is a source of glib's main context that is ready while a tick is wanted, which
// costs no wake-up per tick; elsewhere it is a low-priority posted event.
#include "TaskScheduler.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QtDebug>

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TASKSCHEDULER_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define TASKSCHEDULER_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TASKSCHEDULER_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define TASKSCHEDULER_TSAN 1
#endif
#endif
#if defined(TASKSCHEDULER_GLIB)
#include <glib.h>
#endif
#if defined(TASKSCHEDULER_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(TASKSCHEDULER_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace ctx = boost::context;

namespace {

// Nested event loops (dialogs, menus, drags) run on the task's stack, with painting beneath them.
// The stack is mapped, not committed, so only the pages a task touches cost memory.
constexpr std::size_t kStackSize = std::size_t{4} * 1024 * 1024;

// How long a finished task's memory outlives it, for a worker that found it just before.
constexpr std::chrono::seconds kRetiredGrace{2};

const char* const kUnknownException = "unknown exception";

#if defined(TASKSCHEDULER_GLIB)
// The tick's priority in glib's main context: Qt's own, that of its posted-event, timer, socket
// and window-system sources. Glib dispatches the ready sources of one priority in the order they
// were attached, and Qt attached its sources before this one, so within an iteration the events
// a task posted before yielding are handled before the tick that resumes it. A lower priority
// would starve: a busy application (a 0 ms timer that repaints, a chain of posted events) keeps
// a source of Qt's priority ready in every iteration.
constexpr int kGlibTickPriority = G_PRIORITY_DEFAULT;
#endif

struct StackBounds {
    const void* bottom = nullptr;
    std::size_t size = 0;
};

// AddressSanitizer must be told about every stack switch, or it reports the other stack's frames
// as overflows. Debian's Boost.Context does not do it itself.
void startSwitch(void** fakeStackSave, const StackBounds& to) {
#if defined(TASKSCHEDULER_ASAN)
    __sanitizer_start_switch_fiber(fakeStackSave, to.bottom, to.size);
#else
    (void)fakeStackSave;
    (void)to;
#endif
}

void finishSwitch(void* fakeStack, StackBounds* from) {
#if defined(TASKSCHEDULER_ASAN)
    __sanitizer_finish_switch_fiber(fakeStack, from ? &from->bottom : nullptr,
                                    from ? &from->size : nullptr);
#else
    (void)fakeStack;
    (void)from;
#endif
}

// ThreadSanitizer keeps a shadow stack and a clock per fiber; without being told about the
// switches it mixes the tasks' frames up and reports races that are not there.
void* tsanCurrentFiber() {
#if defined(TASKSCHEDULER_TSAN)
    return __tsan_get_current_fiber();
#else
    return nullptr;
#endif
}

void* tsanCreateFiber() {
#if defined(TASKSCHEDULER_TSAN)
    return __tsan_create_fiber(0);
#else
    return nullptr;
#endif
}

void tsanDestroyFiber(void* fiber) {
#if defined(TASKSCHEDULER_TSAN)
    if (fiber)
        __tsan_destroy_fiber(fiber);
#else
    (void)fiber;
#endif
}

// Called right before the switch.
void tsanSwitchTo(void* fiber) {
#if defined(TASKSCHEDULER_TSAN)
    __tsan_switch_to_fiber(fiber, 0);
#else
    (void)fiber;
#endif
}

QEvent::Type tickEventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A guarded fixed-size stack that tells where it lies, for the sanitizer annotations.
class RecordingStack {
public:
    explicit RecordingStack(StackBounds* place) : place_(place) {}

    ctx::stack_context allocate() {
        ctx::stack_context stack = inner_.allocate();
        place_->size = stack.size;
        place_->bottom = static_cast<const char*>(stack.sp) - stack.size;
        return stack;
    }

    void deallocate(ctx::stack_context& stack) noexcept { inner_.deallocate(stack); }

private:
    ctx::protected_fixedsize_stack inner_{kStackSize};
    StackBounds* place_;
};

// Work that a task hands to the stack that resumed it. Shared: the task may go on, and its
// frame be gone, while the work is still running below a nested event loop.
struct OutsideWork {
    std::function<void()> work;
    int loopLevel = 0;     // the event-loop depth the work started at
    bool released = false; // the task went on from a nested loop before the work returned
};

} // namespace

struct TaskSchedulerTask::Fiber {
    std::function<void()> body;
    ctx::fiber suspended; // the task while it waits; empty while it runs and once it ended
    ctx::fiber resumer;   // whoever resumed it, while it runs
    StackBounds stack;    // its own stack
    StackBounds resumerStack;
    void* tsanFiber = nullptr;
    void* tsanResumer = nullptr;
    bool started = false;
    bool onStack = false;                    // between being resumed and yielding back
    std::shared_ptr<OutsideWork> handedOver; // to be run by the resumer, once the task is out
    std::shared_ptr<OutsideWork> holding;    // running, and the task waits for it
    bool finished = false;
    bool failed = false;
    std::string failure;
};

class TaskScheduler::Private {
public:
    Private();

    enum TickKind { Undecided = 0, PostedEventTick, GlibTick };
    TickKind decideTick();
    void arm();
    void tick();
    bool yieldInTask(TaskSchedulerTask* task);
    void callYieldHook();
    // Either overload, compared as the caller gave it (a std::string may hold a NUL).
    template <class Name> TaskSchedulerTask* find(const Name& name) const;

    mutable std::mutex mutex;
    std::vector<TaskSchedulerTask*> tasks; // unfinished, oldest first; under mutex
    ExceptionReporter reporter;            // under mutex
    std::function<void()> yieldHook;       // under mutex
    std::atomic<bool> hasYieldHook{false};
    std::atomic<quint64> yieldCount{0};
    std::atomic<bool> tickPosted{false};
    std::atomic<bool> tickWanted{false}; // the glib tick's level
    std::atomic<quint64> tickCount{0};
    std::atomic<int> tickKind{0}; // a TickKind, decided once an event dispatcher exists

    // GUI thread only.
    TaskSchedulerTask* current = nullptr;

private:
    class Ticker : public QObject {
    public:
        explicit Ticker(Private* owner) : owner_(owner) {}
        bool event(QEvent* event) override {
            if (event->type() != tickEventType())
                return QObject::event(event);
            owner_->tick();
            return true;
        }

    private:
        Private* owner_;
    };

    struct Retired {
        TaskSchedulerTask* task;
        std::chrono::steady_clock::time_point since;
    };

#if defined(TASKSCHEDULER_GLIB)
    struct TickSource {
        GSource source;
        Private* owner;
    };
    static gboolean tickSourcePrepare(GSource* source, gint* timeout);
    static gboolean tickSourceCheck(GSource* source);
    static gboolean tickSourceDispatch(GSource* source, GSourceFunc, gpointer);
    GMainContext* glibContext_ = nullptr;
#endif
    std::mutex tickKindMutex_;

    static bool isResumable(const TaskSchedulerTask* task);
    static int loopLevel();
    void runHandedOver(TaskSchedulerTask* task);
    void switchInto(TaskSchedulerTask* task);
    static ctx::fiber runBody(TaskSchedulerTask* task, ctx::fiber&& resumer);
    bool anyResumable() const;
    std::vector<TaskSchedulerTask*> snapshot() const;
    void resume(TaskSchedulerTask* task);
    bool start(TaskSchedulerTask* task);
    void retire(TaskSchedulerTask* task);
    void report(const std::string& task, const std::string& what);
    void purgeRetired();

    std::unique_ptr<Ticker> ticker_;
    // GUI thread only.
    std::vector<Retired> retired_;
    int tickDepth_ = 0;          // unfinished ticks, including those on suspended stacks
    int outsideWorkRunning_ = 0; // ticks go on meanwhile: the work may enter a nested loop
};

// ---- TaskSchedulerTask ----

TaskSchedulerTask::TaskSchedulerTask(TaskScheduler* owner, std::string name,
                                     std::function<void()> body)
    : owner_(owner), name_(std::move(name)), fiber_(std::make_unique<Fiber>()) {
    fiber_->body = std::move(body);
}

TaskSchedulerTask::~TaskSchedulerTask() = default;

const std::string& TaskSchedulerTask::getName() const {
    return name_;
}

bool TaskSchedulerTask::isReady() const {
    return ready_.load();
}

void TaskSchedulerTask::setReady(bool ready) {
    if (retired_.load())
        return;
    const bool wasReady = ready_.exchange(ready);
    if (ready && !wasReady)
        owner_->d_->arm();
}

// ---- TaskScheduler::Private ----

TaskScheduler::Private::Private() : ticker_(std::make_unique<Ticker>(this)) {
    // Ticks must be delivered on the GUI thread, whichever thread asked first.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && ticker_->thread() != app->thread())
        ticker_->moveToThread(app->thread());
}

TaskScheduler::Private::TickKind TaskScheduler::Private::decideTick() {
    const int known = tickKind.load();
    if (known != Undecided)
        return static_cast<TickKind>(known);
    std::lock_guard<std::mutex> lock(tickKindMutex_);
    if (tickKind.load() != Undecided)
        return static_cast<TickKind>(tickKind.load());
    const QCoreApplication* app = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher =
        app ? QAbstractEventDispatcher::instance(app->thread()) : nullptr;
    if (!dispatcher)
        return PostedEventTick; // for now: posted events wait for the loop that comes
    TickKind kind = PostedEventTick;
#if defined(TASKSCHEDULER_GLIB)
    // Qt runs the application thread's loop on glib's default context.
    if (dispatcher->inherits("QEventDispatcherGlib")) {
        static GSourceFuncs funcs = {tickSourcePrepare, tickSourceCheck, tickSourceDispatch,
                                     nullptr,           nullptr,         nullptr};
        GSource* source = g_source_new(&funcs, sizeof(TickSource));
        reinterpret_cast<TickSource*>(source)->owner = this;
        g_source_set_priority(source, kGlibTickPriority);
        // Ticks go on in nested loops, which run inside a tick's dispatch.
        g_source_set_can_recurse(source, TRUE);
        g_source_set_name(source, "TaskScheduler tick");
        glibContext_ = g_main_context_default();
        g_source_attach(source, glibContext_);
        g_source_unref(source); // the context holds it for the life of the process
        kind = GlibTick;
    }
#endif
    tickKind.store(kind);
    return kind;
}

#if defined(TASKSCHEDULER_GLIB)
gboolean TaskScheduler::Private::tickSourcePrepare(GSource* source, gint* timeout) {
    // While no tick is wanted the poll may wait for ever: whoever wants one next wakes the
    // context, or is the GUI thread itself, which asks again before the next poll.
    *timeout = -1;
    return reinterpret_cast<TickSource*>(source)->owner->tickWanted.load();
}

gboolean TaskScheduler::Private::tickSourceCheck(GSource* source) {
    return reinterpret_cast<TickSource*>(source)->owner->tickWanted.load();
}

gboolean TaskScheduler::Private::tickSourceDispatch(GSource* source, GSourceFunc, gpointer) {
    reinterpret_cast<TickSource*>(source)->owner->tick();
    return G_SOURCE_CONTINUE;
}
#endif

void TaskScheduler::Private::arm() {
    if (decideTick() == GlibTick) {
#if defined(TASKSCHEDULER_GLIB)
        // On the GUI thread the loop is not waiting: its next iteration asks the source. Any
        // other thread must wake it.
        if (!tickWanted.exchange(true) && !TaskScheduler::isGuiThread())
            g_main_context_wakeup(glibContext_);
#endif
        return;
    }
    // Low priority: the events a task posted before yielding are handled before it resumes.
    if (!tickPosted.exchange(true))
        QCoreApplication::postEvent(ticker_.get(), new QEvent(tickEventType()),
                                    Qt::LowEventPriority);
}

void TaskScheduler::Private::tick() {
    tickPosted.store(false);
    tickWanted.store(false);
    tickCount.fetch_add(1);
    if (tickDepth_ == 0)
        purgeRetired();
    ++tickDepth_;
    // Re-armed before the tasks run, so that ticks go on inside a nested loop one of them opens.
    if (anyResumable() || outsideWorkRunning_ > 0)
        arm();
    for (TaskSchedulerTask* task : snapshot()) {
        if (!isResumable(task))
            continue;
        if (std::shared_ptr<OutsideWork> holding = std::move(task->fiber_->holding))
            holding->released = true;
        resume(task);
    }
    --tickDepth_;
    // A task that was on the stack during a nested tick may be resumable now.
    if (anyResumable() || outsideWorkRunning_ > 0)
        arm();
}

int TaskScheduler::Private::loopLevel() {
    return QThread::currentThread()->loopLevel();
}

// A task waiting for its outside work is resumable once that work has entered an event loop
// of its own: the loop is running its rounds, and this tick is one of them.
bool TaskScheduler::Private::isResumable(const TaskSchedulerTask* task) {
    const TaskSchedulerTask::Fiber& fiber = *task->fiber_;
    if (task->retired_.load() || !task->ready_.load() || fiber.onStack)
        return false;
    return !fiber.holding || loopLevel() > fiber.holding->loopLevel;
}

bool TaskScheduler::Private::anyResumable() const {
    std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(tasks.begin(), tasks.end(), isResumable);
}

std::vector<TaskSchedulerTask*> TaskScheduler::Private::snapshot() const {
    std::lock_guard<std::mutex> lock(mutex);
    return tasks;
}

bool TaskScheduler::Private::start(TaskSchedulerTask* task) {
    TaskSchedulerTask::Fiber& fiber = *task->fiber_;
    fiber.started = true;
    try {
        fiber.suspended =
            ctx::fiber(std::allocator_arg, RecordingStack(&fiber.stack),
                       [task](ctx::fiber&& resumer) { return runBody(task, std::move(resumer)); });
        fiber.tsanFiber = tsanCreateFiber();
        return true;
    } catch (const std::exception& error) {
        fiber.failure = error.what();
    } catch (...) {
        fiber.failure = kUnknownException;
    }
    fiber.failed = true;
    fiber.finished = true;
    return false;
}

void TaskScheduler::Private::switchInto(TaskSchedulerTask* task) {
    TaskSchedulerTask::Fiber& fiber = *task->fiber_;
    TaskSchedulerTask* const previous = current;
    current = task;
    fiber.onStack = true;
    void* fakeStack = nullptr;
    fiber.tsanResumer = tsanCurrentFiber();
    startSwitch(&fakeStack, fiber.stack);
    tsanSwitchTo(fiber.tsanFiber);
    fiber.suspended = std::move(fiber.suspended).resume();
    finishSwitch(fakeStack, nullptr);
    fiber.onStack = false;
    current = previous;
}

void TaskScheduler::Private::resume(TaskSchedulerTask* task) {
    TaskSchedulerTask::Fiber& fiber = *task->fiber_;
    if (fiber.started || start(task)) {
        switchInto(task);
        runHandedOver(task);
    }
    if (fiber.finished && !task->retired_.load())
        retire(task);
}

// Runs the work the task handed over each time it switches out with some, here on the
// resumer's stack, and switches back into the task when the work returned, unless a tick of a
// nested loop that the work entered has let the task go on already. The task object outlives
// this frame: it is freed only by a tick at depth 0, and this frame is inside a tick.
void TaskScheduler::Private::runHandedOver(TaskSchedulerTask* task) {
    TaskSchedulerTask::Fiber& fiber = *task->fiber_;
    while (!fiber.finished && fiber.handedOver) {
        const std::shared_ptr<OutsideWork> work = std::move(fiber.handedOver);
        work->loopLevel = loopLevel();
        fiber.holding = work;
        ++outsideWorkRunning_;
        arm();
        try {
            work->work();
        } catch (const std::exception& error) {
            report(task->name_, std::string("outside work threw: ") + error.what());
        } catch (...) {
            report(task->name_, std::string("outside work threw: ") + kUnknownException);
        }
        --outsideWorkRunning_;
        if (work->released || task->retired_.load() || fiber.finished)
            return;
        fiber.holding.reset();
        switchInto(task);
    }
}

ctx::fiber TaskScheduler::Private::runBody(TaskSchedulerTask* task, ctx::fiber&& resumer) {
    TaskSchedulerTask::Fiber& fiber = *task->fiber_;
    fiber.resumer = std::move(resumer);
    finishSwitch(nullptr, &fiber.resumerStack);
    try {
        fiber.body();
    } catch (const ctx::detail::forced_unwind&) {
        throw; // Boost.Context unwinds a destroyed fiber's stack with it
    } catch (const std::exception& error) {
        fiber.failed = true;
        fiber.failure = error.what();
    } catch (...) {
        fiber.failed = true;
        fiber.failure = kUnknownException;
    }
    fiber.finished = true;
    startSwitch(nullptr, fiber.resumerStack); // null: this stack is going away
    tsanSwitchTo(fiber.tsanResumer);
    return std::move(fiber.resumer);
}

bool TaskScheduler::Private::yieldInTask(TaskSchedulerTask* task) {
    TaskSchedulerTask::Fiber& fiber = *task->fiber_;
    void* fakeStack = nullptr;
    startSwitch(&fakeStack, fiber.resumerStack);
    tsanSwitchTo(fiber.tsanResumer);
    fiber.resumer = std::move(fiber.resumer).resume();
    // The next resumer may be another stack than the last (a nested loop of another task).
    finishSwitch(fakeStack, &fiber.resumerStack);
    return true;
}

void TaskScheduler::Private::retire(TaskSchedulerTask* task) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        tasks.erase(std::remove(tasks.begin(), tasks.end(), task), tasks.end());
    }
    task->retired_.store(true);
    task->ready_.store(false);
    TaskSchedulerTask::Fiber& fiber = *task->fiber_;
    // The captures go now; the task object only after the grace period.
    fiber.body = nullptr;
    tsanDestroyFiber(fiber.tsanFiber);
    fiber.tsanFiber = nullptr;
    retired_.push_back({task, std::chrono::steady_clock::now()});
    if (fiber.failed)
        report(task->name_, fiber.failure);
}

void TaskScheduler::Private::report(const std::string& task, const std::string& what) {
    qWarning("TaskScheduler: task \"%s\" ended by an exception: %s", task.c_str(), what.c_str());
    ExceptionReporter copy;
    {
        std::lock_guard<std::mutex> lock(mutex);
        copy = reporter;
    }
    if (!copy)
        return;
    try {
        copy(task, what);
    } catch (...) {
        qWarning("TaskScheduler: the exception reporter threw");
    }
}

void TaskScheduler::Private::purgeRetired() {
    const auto now = std::chrono::steady_clock::now();
    auto expired = std::partition(retired_.begin(), retired_.end(), [now](const Retired& entry) {
        return now - entry.since < kRetiredGrace;
    });
    for (auto it = expired; it != retired_.end(); ++it)
        delete it->task;
    retired_.erase(expired, retired_.end());
}

void TaskScheduler::Private::callYieldHook() {
    if (!hasYieldHook.load())
        return;
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(mutex);
        hook = yieldHook;
    }
    if (!hook)
        return;
    try {
        hook();
    } catch (...) {
        qWarning("TaskScheduler: the yield hook threw");
    }
}

template <class Name> TaskSchedulerTask* TaskScheduler::Private::find(const Name& name) const {
    std::lock_guard<std::mutex> lock(mutex);
    for (TaskSchedulerTask* task : tasks) {
        if (task->name_ == name)
            return task;
    }
    return nullptr;
}

// ---- TaskScheduler ----

bool TaskScheduler::isGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

TaskScheduler* TaskScheduler::instance() {
    static TaskScheduler* const scheduler = new TaskScheduler;
    return scheduler;
}

TaskScheduler::TaskScheduler() : d_(std::make_unique<Private>()) {}

TaskScheduler::~TaskScheduler() = default;

TaskSchedulerTask* TaskScheduler::addTask(const std::string& name, std::function<void()> body) {
    if (!body)
        return nullptr;
    TaskSchedulerTask* task = nullptr;
    try {
        task = new TaskSchedulerTask(this, name, std::move(body));
        std::lock_guard<std::mutex> lock(d_->mutex);
        d_->tasks.push_back(task);
    } catch (...) {
        delete task;
        return nullptr;
    }
    d_->arm();
    return task;
}

TaskSchedulerTask* TaskScheduler::findTaskByName(const char* name) {
    return name ? d_->find(name) : nullptr;
}

TaskSchedulerTask* TaskScheduler::findTaskByName(const std::string& name) {
    return d_->find(name);
}

TaskSchedulerTask* TaskScheduler::currentTask() const {
    return TaskScheduler::isGuiThread() ? d_->current : nullptr;
}

bool TaskScheduler::yieldToScheduler() {
    d_->yieldCount.fetch_add(1);
    d_->callYieldHook();
    if (!TaskScheduler::isGuiThread()) {
        std::this_thread::yield();
        return false;
    }
    if (TaskSchedulerTask* task = d_->current)
        return d_->yieldInTask(task);
    QCoreApplication::processEvents();
    return false;
}

void TaskScheduler::runOutsideTask(const std::function<void()>& work) {
    if (!work)
        return;
    TaskSchedulerTask* task = TaskScheduler::isGuiThread() ? d_->current : nullptr;
    if (!task) {
        try {
            work();
        } catch (const std::exception& error) {
            qWarning("TaskScheduler: work threw: %s", error.what());
        } catch (...) {
            qWarning("TaskScheduler: work threw: %s", kUnknownException);
        }
        return;
    }
    auto handed = std::make_shared<OutsideWork>();
    handed->work = work;
    task->fiber_->handedOver = std::move(handed);
    d_->yieldInTask(task);
}

int TaskScheduler::taskCount() const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return static_cast<int>(d_->tasks.size());
}

void TaskScheduler::setExceptionReporter(ExceptionReporter reporter) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    d_->reporter = std::move(reporter);
}

quint64 TaskScheduler::tickCount() const {
    return d_->tickCount.load();
}

bool TaskScheduler::ticksThroughGlib() const {
    return d_->decideTick() == Private::GlibTick;
}

quint64 TaskScheduler::yieldCallCount() const {
    return d_->yieldCount.load();
}

std::function<void()> TaskScheduler::setYieldHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    std::function<void()> previous = std::move(d_->yieldHook);
    d_->yieldHook = std::move(hook);
    d_->hasYieldHook.store(static_cast<bool>(d_->yieldHook));
    return previous;
}
