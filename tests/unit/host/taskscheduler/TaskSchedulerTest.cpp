// Task scheduler: interleaving, one event-loop round per yield, nested loops, waking from a
// worker, failing tasks, look-ups, and no ticking while idle.
#include <TaskScheduler.h>

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The upper bound of a wait in milliseconds. A wait that succeeds ends as soon as its condition is
// seen to hold, so the value only decides how long a failing test takes.
constexpr int kTimeoutMs = 5000;

// Qt hands out ids that are unique within the process, so EventCounter cannot mistake one of Qt's
// own events, or the other kind, for the one it counts.
const QEvent::Type kPlainEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kChainEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Runs the event loop until done() holds or the time is up; never hangs.
bool waitFor(const std::function<bool()>& done, int timeoutMs = kTimeoutMs) {
    // Asked before any loop is opened, so a condition that already holds costs no event-loop round
    // and lets no task run.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    // The poll wakes the loop every 5 ms by itself. Tests that measure idleness therefore use
    // idleFor() for the measured stretch.
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    deadline.start(timeoutMs);
    loop.exec();
    // The condition is asked afresh instead of noting which timer quit the loop, so one that came
    // true right at the deadline still counts as met.
    return done();
}

// Runs the event loop for a while with nothing else to wake it.
void idleFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the posted events it receives; a chain event posts the next one as it is handled, so
// the chain advances by exactly one link per round of the event loop.
class EventCounter : public QObject {
public:
    int plain = 0;
    int chain = 0;
    // Total number of chain events, the first one included. With 60, events 1 to 59 each post a
    // successor and event 60 posts none.
    int chainLength = 0;

    bool event(QEvent* event) override {
        if (event->type() == kPlainEvent) {
            ++plain;
            return true;
        }
        if (event->type() == kChainEvent) {
            // Qt does not deliver an event posted during a delivery pass within that same pass, so
            // the successor waits for the next round. That makes the chain count a count of
            // rounds.
            if (++chain < chainLength)
                QCoreApplication::postEvent(this, new QEvent(kChainEvent));
            return true;
        }
        return QObject::event(event);
    }
};

// Counts the scheduler's ticks from its making (or the last reset) on, whichever tick is in use.
class TickCounter {
public:
    // The scheduler's own count runs on through the whole process, so only the difference to the
    // noted base says anything about one test.
    int ticks() const { return static_cast<int>(TaskScheduler::instance()->tickCount() - base_); }
    void reset() { base_ = TaskScheduler::instance()->tickCount(); }

private:
    quint64 base_ = TaskScheduler::instance()->tickCount();
};

// A global, because Qt's message handler is a plain function pointer and cannot capture a test's
// local variables.
std::vector<QString> g_warnings;
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        g_warnings.push_back(text);
}

class TaskSchedulerTest : public testing::Test {
protected:
    // One scheduler serves all tests of the process, so tasks, hooks and reporters left behind by
    // one test would reach into the next.
    TaskScheduler* scheduler = TaskScheduler::instance();

    // The reporter and the hook may hold references to locals of the test body, which are gone by
    // now. They are cleared first, because the wait below can still run tasks that yield or throw.
    void TearDown() override {
        scheduler->setExceptionReporter({});
        scheduler->setYieldHook({});
        EXPECT_TRUE(allTasksDone()) << "a task was left behind";
    }

    // Runs the event loop until the scheduler holds no task. A task parked with setReady(false)
    // still counts, so a test must make it ready again before it waits here.
    bool allTasksDone(int timeoutMs = kTimeoutMs) {
        return waitFor([this] { return scheduler->taskCount() == 0; }, timeoutMs);
    }

    // A task that logs its name and a step number, then yields, `steps` times.
    std::function<void()> stepper(std::vector<std::string>& log, const std::string& name,
                                  int steps) {
        // The log is held by reference and must outlive the task, while the name is copied. The
        // yield follows the entry, so the task yields once more after its last entry: 3 steps mean
        // 3 entries and 3 yields.
        return [this, &log, name, steps] {
            for (int step = 0; step < steps; ++step) {
                log.push_back(name + std::to_string(step));
                scheduler->yieldToScheduler();
            }
        };
    }
};

// The suite runs twice: on Qt's glib dispatcher, and with QT_NO_GLIB set on Qt's own, where the
// scheduler ticks by posted events. Each run must really use the tick it is meant to test.
TEST_F(TaskSchedulerTest, TicksThroughGlibExactlyWhereQtsDispatcherIsGlibs) {
    // Asking by class name needs no private Qt header, and inherits() also accepts a subclass of
    // the glib dispatcher.
    const bool glibDispatcher =
        QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib");
    // An unset variable counts as empty too, so glib is expected unless QT_NO_GLIB has a value.
    EXPECT_EQ(glibDispatcher, qEnvironmentVariableIsEmpty("QT_NO_GLIB"));
    EXPECT_EQ(scheduler->ticksThroughGlib(), glibDispatcher);
}

// A busy application keeps some source of the event loop ready in every round; the ticks must
// go on beside it, and it beside them.
TEST_F(TaskSchedulerTest, AZeroTimerRepaintingWithoutPauseDoesNotStopTheTicks) {
    class Painted : public QWidget {
    public:
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    Painted widget;
    widget.resize(40, 40);
    widget.show();
    QTimer busy;
    int timeouts = 0;
    // A timer at 0 ms is due again in every round, and each timeout asks for a repaint, so the
    // loop never runs out of work while the task yields.
    QObject::connect(&busy, &QTimer::timeout, &widget, [&] {
        ++timeouts;
        widget.update();
    });
    busy.start(0);
    constexpr int kYields = 200;
    int yields = 0;
    int paintsBefore = 0;
    // Both start at -1 so that a task that never reaches its end fails the comparisons below
    // instead of passing on a leftover value.
    int paintsDuring = -1;
    int timeoutsDuring = -1;
    scheduler->addTask("beside-the-timer", [&] {
        paintsBefore = widget.paints;
        const int timeoutsBefore = timeouts;
        // The counter lives outside the task, so if the ticks stop, the failed check shows how
        // many yields were made before that.
        for (; yields < kYields; ++yields)
            scheduler->yieldToScheduler();
        paintsDuring = widget.paints - paintsBefore;
        timeoutsDuring = timeouts - timeoutsBefore;
    });
    EXPECT_TRUE(allTasksDone());
    busy.stop();
    EXPECT_EQ(yields, kYields);
    // Qt merges repaint requests, so one paint per yield cannot be demanded. More than 50 paints
    // over 200 yields is enough to show that neither side starves the other.
    EXPECT_GT(paintsDuring, kYields / 4) << "the application went on painting";
    EXPECT_GT(timeoutsDuring, kYields / 4) << "the application's timer went on firing";
}

// Timers at 0 ms that post nothing, one started right after another fired: glib's dispatcher
// runs timers below their priority after it fired some, and a tick that is always ready must
// still give them their round at each yield, as a posted event does.
TEST_F(TaskSchedulerTest, ZeroTimersThatPostNothingFireAtTheNextYield) {
    constexpr int kTimers = 20;
    std::vector<int> yieldsToFire;
    scheduler->addTask("beside-quiet-timers", [&] {
        // A fresh timer is started only after the one before has fired, so each of the 20 starts
        // right behind a round in which a timer ran.
        for (int t = 0; t < kTimers; ++t) {
            bool fired = false;
            QTimer::singleShot(0, [&fired] { fired = true; });
            int yields = 0;
            // The cap turns a timer that is starved into a wrong number in the list rather than an
            // endless loop.
            while (!fired && yields < 50) {
                scheduler->yieldToScheduler();
                ++yields;
            }
            yieldsToFire.push_back(yields);
        }
    });
    EXPECT_TRUE(allTasksDone());
    // Twenty elements, each 1: the first yield after starting a timer must be the one that fires
    // it.
    EXPECT_EQ(yieldsToFire, std::vector<int>(kTimers, 1));
}

TEST_F(TaskSchedulerTest, TwoTasksInterleaveAtEachYield) {
    std::vector<std::string> log;
    // Adding a task only registers it. The bodies run once the event loop turns, in the order they
    // were added, which is why the log starts with a0 and then b0.
    ASSERT_NE(scheduler->addTask("interleave-a", stepper(log, "a", 3)), nullptr);
    ASSERT_NE(scheduler->addTask("interleave-b", stepper(log, "b", 3)), nullptr);
    EXPECT_EQ(scheduler->taskCount(), 2);
    ASSERT_TRUE(allTasksDone());
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0", "a1", "b1", "a2", "b2"}));
}

TEST_F(TaskSchedulerTest, EachYieldLetsTheEventLoopRunExactlyOneRound) {
    constexpr int kYields = 50;
    // The same body runs once as a task and once straight from the test, since a yield must give
    // the event loop one round in both places.
    for (bool insideTask : {true, false}) {
        EventCounter counter;
        // Ten links more than there are yields, so the chain cannot run out early and hide a
        // surplus round.
        counter.chainLength = kYields + 10;
        std::vector<int> plainAfterYield;
        std::vector<int> chainAfterYield;
        std::vector<bool> yieldResults;
        const quint64 yieldsBefore = scheduler->yieldCallCount();
        auto run = [&] {
            // One chain event starts the count of rounds. A plain event alone would not do: it
            // shows that a yield ran at least one round, while a chain count of 2 after the first
            // yield would expose a second one.
            QCoreApplication::postEvent(&counter, new QEvent(kChainEvent));
            for (int i = 0; i < kYields; ++i) {
                QCoreApplication::postEvent(&counter, new QEvent(kPlainEvent));
                yieldResults.push_back(scheduler->yieldToScheduler());
                plainAfterYield.push_back(counter.plain);
                chainAfterYield.push_back(counter.chain);
            }
        };
        if (insideTask) {
            scheduler->addTask("rounds", run);
            ASSERT_TRUE(allTasksDone());
        } else {
            run();
        }
        // After yield i both counters must read i, which gives 1, 2, 3 and so on up to 50.
        std::vector<int> expected;
        for (int i = 1; i <= kYields; ++i)
            expected.push_back(i);
        EXPECT_EQ(plainAfterYield, expected) << "inside a task: " << insideTask;
        EXPECT_EQ(chainAfterYield, expected) << "inside a task: " << insideTask;
        // The result tells the caller where it was: true when a task was suspended and resumed,
        // false when the yield came from outside a task and only ran the event loop.
        EXPECT_EQ(yieldResults, std::vector<bool>(kYields, insideTask));
        EXPECT_EQ(scheduler->yieldCallCount() - yieldsBefore, static_cast<quint64>(kYields));
    }
}

// A nested loop opened inside a task runs on that task's stack: the other task must go on
// being resumed, and the opener must not be, until its loop returns.
TEST_F(TaskSchedulerTest, TasksRunOnWhileANestedLoopIsOpen) {
    struct Case {
        const char* what;
        bool openedByTask;
        bool menu;
    };
    const Case cases[] = {{"dialog opened by a task", true, false},
                          {"menu opened by a task", true, true},
                          {"dialog opened by host code", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
        QMenu menu;
        menu.addAction("Item");
        QWidget* popup = c.menu ? static_cast<QWidget*>(&menu) : &dialog;
        bool inLoop = false;
        bool loopReturned = false;
        int openerSteps = 0;
        int dialogResult = -1;
        // Everything after exec() waits for the popup to close. openerSteps would exceed 1 if the
        // body were entered a second time.
        auto open = [&] {
            ++openerSteps;
            inLoop = true;
            if (c.menu)
                menu.exec(QPoint(20, 20));
            else
                dialogResult = dialog.exec();
            inLoop = false;
            loopReturned = true;
        };
        // In the host case the dialog opens from a timer callback inside waitFor() below, so its
        // loop lies on the test's own stack and not on a task's.
        if (c.openedByTask)
            scheduler->addTask("opener", open);
        else
            QTimer::singleShot(0, open);

        int stepsWhileOpen = 0;
        bool closerAlwaysCurrent = true;
        // Declared before it is assigned because the body compares the current task with its own
        // handle. That relies on addTask() returning before the body starts.
        TaskSchedulerTask* closer = nullptr;
        closer = scheduler->addTask("closer", [&] {
            // Waits until the popup shows, with a bound so that a popup that never opens ends the
            // task instead of spinning forever.
            for (int i = 0; i < 2000 && !popup->isVisible(); ++i)
                scheduler->yieldToScheduler();
            // Leaves early when the loop returns, so a count of 20 proves that every one of these
            // steps ran while the popup was open.
            for (int i = 0; i < 20 && inLoop; ++i) {
                ++stepsWhileOpen;
                closerAlwaysCurrent = closerAlwaysCurrent && scheduler->currentTask() == closer;
                scheduler->yieldToScheduler();
            }
            // The result 7 is neither Accepted nor Rejected nor the initial -1, so finding it
            // later shows that the closer ended the dialog and nothing else did.
            if (c.menu)
                menu.close();
            else
                dialog.done(7);
        });

        // A loop opened by a task blocks this test body too; if the closer never runs, this
        // timer ends the loop so that the test fails instead of hanging.
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            menu.close();
            dialog.reject();
        });
        rescue.start(kTimeoutMs);
        EXPECT_TRUE(waitFor([&] { return loopReturned && scheduler->taskCount() == 0; }));
        // A single-shot timer is inactive once it has fired, so being active still means that it
        // was not needed.
        EXPECT_TRUE(rescue.isActive()) << "the loop was ended by the rescue timer";
        ASSERT_TRUE(allTasksDone());
        EXPECT_EQ(stepsWhileOpen, 20);
        EXPECT_TRUE(closerAlwaysCurrent);
        EXPECT_EQ(openerSteps, 1);
        if (!c.menu) {
            EXPECT_EQ(dialogResult, 7);
        }
    }
}

// Everything below the nested loop, the test body included, waits for it to return, so only a
// timer inside the loop can close it.
TEST_F(TaskSchedulerTest, NoTickingWhileTheOnlyReadyTaskHoldsANestedLoop) {
    QDialog dialog;
    TickCounter counter;
    int ticksWhileOpen = -1;
    scheduler->addTask("lonely-opener", [&] {
        // Counted from inside the task, right before the loop opens, so the ticks that started the
        // task are left out.
        const int before = counter.ticks();
        QTimer::singleShot(150, &dialog, &QDialog::accept);
        dialog.exec();
        ticksWhileOpen = counter.ticks() - before;
    });
    ASSERT_TRUE(allTasksDone());
    // Still -1 if the task never came back from exec().
    EXPECT_GE(ticksWhileOpen, 0);
    // A few ticks may already be under way when the loop opens. A scheduler that kept ticking for
    // the 150 ms would go far beyond 3.
    EXPECT_LE(ticksWhileOpen, 3);
}

TEST_F(TaskSchedulerTest, NoTickingWhileNoTaskIsReady) {
    TickCounter counter;
    idleFor(100);
    EXPECT_EQ(counter.ticks(), 0) << "no task at all";

    bool waiting = false;
    bool resumed = false;
    TaskSchedulerTask* sleeper = scheduler->addTask("sleeper", [&] {
        // Clearing the flag does not stop the task: it runs on to its next yield and is then left
        // out until someone sets the flag again.
        scheduler->currentTask()->setReady(false);
        waiting = true;
        scheduler->yieldToScheduler();
        resumed = true;
    });
    // The flag is set shortly before the yield, but this code gets control back only once the task
    // has yielded, so the sleeper is already suspended when the wait ends.
    ASSERT_TRUE(waitFor([&] { return waiting; }));
    // Drops the ticks that were needed to start the sleeper.
    counter.reset();
    idleFor(150);
    // One tick may already have been asked for when the task went to sleep, so a single one is
    // accepted.
    EXPECT_LE(counter.ticks(), 1) << "a task that is not ready";
    EXPECT_FALSE(resumed);
    sleeper->setReady(true);
    EXPECT_TRUE(waitFor([&] { return resumed; }));
}

TEST_F(TaskSchedulerTest, SetReadyFromAWorkerThreadWakesTheWaitingTask) {
    // Declared ahead of the task because the task itself quits it once it has been resumed.
    QEventLoop loop;
    bool waiting = false;
    bool resumed = false;
    scheduler->addTask("waiter", [&] {
        scheduler->currentTask()->setReady(false);
        waiting = true;
        scheduler->yieldToScheduler();
        resumed = true;
        loop.quit();
    });
    ASSERT_TRUE(waitFor([&] { return waiting; }));
    // Gives a task that is wrongly resumed the time to show it before the worker comes in.
    idleFor(50);
    ASSERT_FALSE(resumed) << "resumed although not ready";

    // Written by the worker and read here, hence atomic. Both start with the opposite of what is
    // expected, so a worker that did nothing fails the checks.
    std::atomic<TaskSchedulerTask*> found{nullptr};
    std::atomic<bool> wasReady{true};
    // Only the scheduler's wake-up can end this loop before the deadline: nothing polls.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(kTimeoutMs);
    // A plain thread: Qt's own thread object synchronises in ways ThreadSanitizer cannot see.
    std::thread worker([&] {
        TaskSchedulerTask* task = TaskScheduler::instance()->findTaskByName(std::string("waiter"));
        found = task;
        if (task) {
            wasReady = task->isReady();
            task->setReady(true);
        }
    });
    // The worker may have finished before this loop starts. Its wake-up is not lost, because the
    // task resumes only when this loop turns, and so its quit() cannot come too early.
    loop.exec();
    // The task can end the loop while the worker is still returning from setReady(), so the thread
    // is joined before its results are judged.
    worker.join();
    EXPECT_NE(found.load(), nullptr);
    EXPECT_FALSE(wasReady);
    EXPECT_TRUE(resumed);
}

TEST_F(TaskSchedulerTest, ATaskThatThrowsIsReportedAndRemoved) {
    struct Case {
        // yieldsFirst sets how often the task is suspended before it throws: 0 throws in its first
        // run, 3 after three resumptions. A thrown int carries no text, so a fixed one is expected
        // for it.
        const char* name;
        std::function<void()> thrower;
        int yieldsFirst;
        std::string what;
    };
    const Case cases[] = {
        {"throws-at-once", [] { throw std::runtime_error("boom"); }, 0, "boom"},
        {"throws-later", [] { throw std::logic_error("late"); }, 3, "late"},
        {"throws-no-exception", [] { throw 42; }, 1, "unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> reports;
        // Set anew for each case because it refers to that case's own list of reports.
        scheduler->setExceptionReporter([&](const std::string& task, const std::string& what) {
            reports.emplace_back(task, what);
        });
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        std::vector<std::string> log;
        bool reachedAfterThrow = false;
        scheduler->addTask(c.name, [&] {
            for (int i = 0; i < c.yieldsFirst; ++i)
                scheduler->yieldToScheduler();
            c.thrower();
            reachedAfterThrow = true;
        });
        scheduler->addTask("bystander", stepper(log, "s", 6));
        // The result is kept so that Qt's former message handler is back in place before an ASSERT
        // can leave the function.
        const bool done = allTasksDone();
        qInstallMessageHandler(previous);
        ASSERT_TRUE(done);
        EXPECT_FALSE(reachedAfterThrow);
        EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{{c.name, c.what}}));
        // One failing task gives exactly one warning. Any other Qt warning during the wait would
        // be counted here as well.
        ASSERT_EQ(g_warnings.size(), 1u);
        EXPECT_TRUE(g_warnings[0].contains(c.name));
        EXPECT_TRUE(g_warnings[0].contains(QString::fromStdString(c.what)));
        EXPECT_EQ(scheduler->findTaskByName(c.name), nullptr);
        // Six steps outlast the longest case, which throws after three yields, so the bystander is
        // still under way when its neighbour fails.
        EXPECT_EQ(log.size(), 6u) << "the other task runs to its end";
    }
}

TEST_F(TaskSchedulerTest, FindTaskByNameBothOverloads) {
    std::vector<TaskSchedulerTask*> tasks;
    for (const char* name : {"finder", "finder", "finder-other"}) {
        // Each task parks itself after its first run, which keeps all three alive and findable
        // during the look-ups.
        tasks.push_back(scheduler->addTask(name, [this] {
            scheduler->currentTask()->setReady(false);
            scheduler->yieldToScheduler();
        }));
    }
    // The tasks first run in the order they were added, so once the last one is parked the two
    // before it are parked too.
    ASSERT_TRUE(waitFor([&] { return !tasks[2]->isReady(); }));

    EXPECT_EQ(scheduler->findTaskByName("finder"), tasks[0]) << "the oldest of that name";
    EXPECT_EQ(scheduler->findTaskByName(std::string("finder")), tasks[0]);
    EXPECT_EQ(scheduler->findTaskByName("finder-other"), tasks[2]);
    EXPECT_EQ(tasks[2]->getName(), "finder-other");
    EXPECT_EQ(scheduler->findTaskByName(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(scheduler->findTaskByName(""), nullptr);
    EXPECT_EQ(scheduler->findTaskByName(std::string()), nullptr);
    // The whole name must match; a prefix of it finds nothing.
    EXPECT_EQ(scheduler->findTaskByName("find"), nullptr);
    // The length of 8 takes in the embedded null and the x behind it. Comparing only up to the
    // null would wrongly find "finder".
    EXPECT_EQ(scheduler->findTaskByName(std::string("finder\0x", 8)), nullptr);

    TaskSchedulerTask* fromWorker = nullptr;
    // The thread is joined in the same statement, so a plain pointer is enough to carry its answer
    // out.
    std::thread([&] {
        fromWorker = scheduler->findTaskByName(std::string("finder-other"));
    }).join();
    EXPECT_EQ(fromWorker, tasks[2]);

    // Only the oldest is released. The count drops from 3 to 2, and the name must then lead to the
    // second task.
    tasks[0]->setReady(true);
    ASSERT_TRUE(waitFor([&] { return scheduler->taskCount() == 2; }));
    EXPECT_EQ(scheduler->findTaskByName("finder"), tasks[1]) << "the finished one is gone";
    tasks[1]->setReady(true);
    tasks[2]->setReady(true);
    ASSERT_TRUE(allTasksDone());
    EXPECT_EQ(scheduler->findTaskByName("finder"), nullptr);
    EXPECT_EQ(scheduler->findTaskByName(std::string("finder-other")), nullptr);
}

TEST_F(TaskSchedulerTest, CurrentTaskIsTheRunningTaskOnlyInsideIt) {
    EXPECT_EQ(scheduler->currentTask(), nullptr);
    TaskSchedulerTask* self = nullptr;
    std::vector<TaskSchedulerTask*> seen;
    TaskSchedulerTask* seenByWorker = nullptr;
    bool workerAsked = false;
    TaskSchedulerTask* seenInOther = nullptr;
    self = scheduler->addTask("current", [&] {
        seen.push_back(scheduler->currentTask());
        scheduler->yieldToScheduler();
        seen.push_back(scheduler->currentTask());
        // The thread is started and joined while the task is running, so the answer must depend on
        // the calling thread and not only on whether some task is active.
        std::thread([&] {
            seenByWorker = scheduler->currentTask();
            workerAsked = true;
        }).join();
    });
    TaskSchedulerTask* other = nullptr;
    other = scheduler->addTask("current-other", [&] { seenInOther = scheduler->currentTask(); });
    ASSERT_TRUE(allTasksDone());
    EXPECT_EQ(seen, (std::vector<TaskSchedulerTask*>{self, self}));
    EXPECT_EQ(seenInOther, other);
    // Null is both the initial value and the expected answer, so this flag proves that the worker
    // really asked.
    EXPECT_TRUE(workerAsked);
    EXPECT_EQ(seenByWorker, nullptr);
    EXPECT_EQ(scheduler->currentTask(), nullptr);
}

TEST_F(TaskSchedulerTest, YieldOutsideATaskLeavesTheTasksAlone) {
    std::vector<std::thread::id> hookThreads;
    std::mutex hookMutex;
    // The hook runs on whichever thread yields, the worker included, so the list is guarded by a
    // mutex.
    scheduler->setYieldHook([&] {
        std::lock_guard<std::mutex> lock(hookMutex);
        hookThreads.push_back(std::this_thread::get_id());
    });
    bool waiting = false;
    int steps = 0;
    TaskSchedulerTask* sleeper = scheduler->addTask("outside", [&] {
        scheduler->currentTask()->setReady(false);
        waiting = true;
        scheduler->yieldToScheduler();
        ++steps;
    });
    ASSERT_TRUE(waitFor([&] { return waiting; }));
    // The sleeper's own yield has already called the hook once; only the two yields that follow
    // are to be compared.
    hookThreads.clear();
    const quint64 before = scheduler->yieldCallCount();

    // A yield from the test body runs the event loop but must neither resume the parked task nor
    // make it ready.
    EXPECT_FALSE(scheduler->yieldToScheduler());
    bool workerResult = true;
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        workerResult = scheduler->yieldToScheduler();
    });
    worker.join();

    EXPECT_FALSE(workerResult);
    // Two calls, one from here and one from the worker; a yield on a foreign thread is counted
    // too.
    EXPECT_EQ(scheduler->yieldCallCount() - before, 2u);
    EXPECT_EQ(hookThreads, (std::vector<std::thread::id>{std::this_thread::get_id(), workerId}));
    EXPECT_EQ(scheduler->currentTask(), nullptr);
    EXPECT_FALSE(sleeper->isReady());
    EXPECT_EQ(scheduler->taskCount(), 1);
    EXPECT_EQ(steps, 0);
    sleeper->setReady(true);
    ASSERT_TRUE(allTasksDone());
    EXPECT_EQ(steps, 1);
}

TEST_F(TaskSchedulerTest, YieldHookCountsEveryYieldAndReturnsThePreviousHook) {
    int first = 0;
    int second = 0;
    // No hook is set at this point because TearDown() clears it after each test, so the returned
    // function is empty.
    EXPECT_FALSE(scheduler->setYieldHook([&] { ++first; }));
    std::vector<std::string> log;
    scheduler->addTask("hooked", stepper(log, "h", 4));
    ASSERT_TRUE(allTasksDone());
    EXPECT_EQ(first, 4);
    std::function<void()> previous = scheduler->setYieldHook([&] { ++second; });
    ASSERT_TRUE(previous);
    // The returned hook is still callable after being replaced, and calling it by hand raises the
    // count from 4 to 5.
    previous();
    EXPECT_EQ(first, 5);
    scheduler->setYieldHook([] { throw std::runtime_error("hook"); });
    EXPECT_FALSE(scheduler->yieldToScheduler()) << "a throwing hook stays inside";
    // The second hook was itself replaced before any yield took place.
    EXPECT_EQ(second, 0);
}

TEST_F(TaskSchedulerTest, AddTaskRefusesAnEmptyBody) {
    // Calling an empty std::function would throw, so it is turned away when added: the result is
    // null and nothing is registered.
    EXPECT_EQ(scheduler->addTask("empty", std::function<void()>()), nullptr);
    EXPECT_EQ(scheduler->taskCount(), 0);
    EXPECT_EQ(scheduler->findTaskByName("empty"), nullptr);
}

TEST_F(TaskSchedulerTest, AFinishedTaskIsNotRunAgainWhenMadeReady) {
    int runs = 0;
    TaskSchedulerTask* task = scheduler->addTask("once", [&] { ++runs; });
    ASSERT_TRUE(allTasksDone());
    // The handle stays usable after the task has ended, and it reads as not ready.
    EXPECT_FALSE(task->isReady());
    // A worker may still hold the task it found just before the end.
    task->setReady(true);
    idleFor(20);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(task->getName(), "once");
}

TEST_F(TaskSchedulerTest, TasksAddedByATaskRunAtTheNextTick) {
    std::vector<std::string> log;
    // A new task lines up behind its parent. The first tick runs only the parent; the next one
    // resumes the parent first and then starts the child.
    scheduler->addTask("parent", [&] {
        log.push_back("parent");
        scheduler->addTask("child", [&] { log.push_back("child"); });
        log.push_back("parent-after-add");
        scheduler->yieldToScheduler();
        log.push_back("parent-resumed");
    });
    ASSERT_TRUE(allTasksDone());
    EXPECT_EQ(log,
              (std::vector<std::string>{"parent", "parent-after-add", "parent-resumed", "child"}));
}

} // namespace

// Work handed out of a task runs on another stack: the task is not current there, and no yield
// is counted for the switch.
TEST_F(TaskSchedulerTest, WorkRunOutsideTheTaskIsNotOnItsStackAndIsNoYield) {
    std::vector<std::string> log;
    // A marker that is never dereferenced. As null is the expected answer, starting from another
    // value proves that the work really wrote it; yieldsAcross starts at 1 for the same reason.
    TaskSchedulerTask* seenInWork = reinterpret_cast<TaskSchedulerTask*>(1);
    quint64 yieldsAcross = 1;
    int hookCalls = 0;
    scheduler->setYieldHook([&] { ++hookCalls; });
    scheduler->addTask("outside-work", [&] {
        log.push_back("before");
        const quint64 yieldsBefore = scheduler->yieldCallCount();
        // The task stands still while this work runs and goes on when the call returns, which
        // gives the order before, work, after.
        scheduler->runOutsideTask([&] {
            seenInWork = scheduler->currentTask();
            log.push_back("work");
        });
        yieldsAcross = scheduler->yieldCallCount() - yieldsBefore;
        log.push_back("after");
    });
    ASSERT_TRUE(allTasksDone());
    EXPECT_EQ(log, (std::vector<std::string>{"before", "work", "after"}));
    EXPECT_EQ(seenInWork, nullptr);
    EXPECT_EQ(yieldsAcross, 0u);
    EXPECT_EQ(hookCalls, 0);
}

// Outside any task the work simply runs, at once, and an exception stays inside.
TEST_F(TaskSchedulerTest, WorkRunOutsideWithoutATaskRunsAtOnce) {
    bool ran = false;
    // Nothing has turned the event loop when the flag is checked, so the work must have run within
    // the call.
    scheduler->runOutsideTask([&] { ran = true; });
    EXPECT_TRUE(ran);
    scheduler->runOutsideTask([] { throw std::runtime_error("work failed"); });
    bool taskGoesOn = false;
    scheduler->addTask("outside-throw", [&] {
        // The same from within a task: the exception must not cross into the task's stack, or the
        // line after it would not be reached.
        scheduler->runOutsideTask([] { throw std::runtime_error("work failed"); });
        taskGoesOn = true;
    });
    ASSERT_TRUE(allTasksDone());
    EXPECT_TRUE(taskGoesOn);
}

// The handed-out work opens a modal loop (a dialog, a menu): the task goes on while it is open,
// closes it, and the rest of the work finishes afterwards, below the loop.
TEST_F(TaskSchedulerTest, ANestedLoopInWorkRunOutsideLetsTheTaskGoOn) {
    for (bool useMenu : {false, true}) {
        SCOPED_TRACE(useMenu ? "menu" : "dialog");
        QDialog dialog;
        QMenu menu;
        menu.addAction("Item");
        QWidget* popup = useMenu ? static_cast<QWidget*>(&menu) : &dialog;
        bool workReturned = false;
        bool sawOpen = false;
        // Starts as true, so only a call that came back with the work still unfinished can make it
        // false.
        bool workReturnedBeforeClose = true;
        bool sawReturn = false;
        scheduler->addTask("opens-a-loop", [&] {
            scheduler->runOutsideTask([&] {
                if (useMenu)
                    menu.exec(QPoint(20, 20));
                else
                    dialog.exec();
                workReturned = true;
            });
            // Back here while the loop is open, as a person would be.
            workReturnedBeforeClose = workReturned;
            for (int i = 0; i < 2000 && !popup->isVisible(); ++i)
                scheduler->yieldToScheduler();
            sawOpen = popup->isVisible();
            popup->close();
            // Closing the popup only asks its loop to end. The yields let the work below return
            // from exec() and set the flag.
            for (int i = 0; i < 2000 && !workReturned; ++i)
                scheduler->yieldToScheduler();
            sawReturn = workReturned;
        });
        ASSERT_TRUE(allTasksDone());
        EXPECT_FALSE(workReturnedBeforeClose);
        EXPECT_TRUE(sawOpen);
        EXPECT_TRUE(sawReturn);
    }
}

// A task that went on from a loop may hand out more work, which runs above that loop; the loop
// and the first work still end in order.
TEST_F(TaskSchedulerTest, WorkRunOutsideFromInsideANestedLoopRunsAboveIt) {
    QDialog dialog;
    std::vector<std::string> log;
    scheduler->addTask("nested-work", [&] {
        scheduler->runOutsideTask([&] {
            dialog.exec();
            log.push_back("dialog returned");
        });
        for (int i = 0; i < 2000 && !dialog.isVisible(); ++i)
            scheduler->yieldToScheduler();
        // The dialog's loop is still waiting underneath while this work runs. reject() hides the
        // dialog and tells the loop to quit, but exec() cannot return before this work has, so
        // "task on" is logged ahead of "dialog returned".
        scheduler->runOutsideTask([&] {
            log.push_back(dialog.isVisible() ? "second work, dialog open" : "second work");
            dialog.reject();
        });
        log.push_back("task on");
        // The third entry is the one written after exec() returned. Yielding until it appears lets
        // the first work finish before the task ends.
        for (int i = 0; i < 2000 && log.size() < 3; ++i)
            scheduler->yieldToScheduler();
    });
    ASSERT_TRUE(allTasksDone());
    EXPECT_EQ(log,
              (std::vector<std::string>{"second work, dialog open", "task on", "dialog returned"}));
}
