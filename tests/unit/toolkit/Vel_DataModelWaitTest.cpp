// Waiting for a tree item's Loading model: who waits, how the task is suspended and resumed,
// and the value waiter's handler.
#include "Vel_ToolkitTestSupport.h"
#include "Vel_TreeTestSupport.h"

#include "Vel_DataModelWait.h"

#include "Mv_ConnectionDict.h"
#include "Mv_Utils.h"
#include "Mve_SimpleValue.h"
#include "Rox_LazyTreeWidgetItem.h"
#include "Rox_TreeWidget.h"
#include "Rox_TreeWidgetItem.h"
#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <memory>
#include <vector>

namespace {

// Runs waitForDMConnection inside scheduler tasks and checks whether it waits, how often it yields
// and whether the task is ready meanwhile. Timers change or remove the awaited model while the
// task is suspended. The ValueWaiter tests leave the scheduler out and drive Vel_ValueWaiter by
// changing published models. Whoever gets a model from a publishing helper owns it, so the tests
// keep it in a local for as long as it has to stay published.
std::unique_ptr<Mve_SimpleValue<bool>> publishBool(const QString& name, bool value) {
    auto model = std::make_unique<Mve_SimpleValue<bool>>(value, false);
    model->SetConnectionName(name);
    model->Publish(Mv_ConnectionDict::Singleton());
    return model;
}

// Whether the running task was ready at each yield.
class ReadyAtYields {
public:
    // A false entry means that the task had been suspended before it yielded, a true one that it
    // could be resumed straight away. A yield outside a task adds no entry.
    ReadyAtYields()
        : hook_([this] {
              if (TaskSchedulerTask* task = TaskScheduler::instance()->currentTask())
                  states_.push_back(task->isReady());
          }) {}
    const std::vector<bool>& states() const { return states_; }

private:
    // Declared before the hook, whose callback appends to it: the hook is destroyed first and
    // cannot reach a vector that is gone.
    std::vector<bool> states_;
    Vel_ScopedYieldHook hook_;
};

class DataModelWait : public testing::Test {
protected:
    void SetUp() override {
        tree.setObjectName("Tree");
        item = new Rox_LazyTreeWidgetItem(&tree, {"Seq 1"});
        // The delay leaves a span after startLoading() in which the item is still loading, which
        // the tests need in order to see a wait or an early return.
        item->setLoadDelay(60);
        item->setPendingChildren({"Shot 010"});
        plain = new Rox_TreeWidgetItem(&tree, {"Plain"});
    }

    Rox_TreeWidget tree;
    Rox_LazyTreeWidgetItem* item = nullptr;
    Rox_TreeWidgetItem* plain = nullptr;
};

TEST_F(DataModelWait, ANullItemIsReportedAndNotWaitedFor) {
    auto name = vel_publishAutomationTaskName("Automation");
    Vel_DebugCapture debug;
    Vel_YieldCounter yields;
    ASSERT_TRUE(vel_runAsTask("Automation", [] { Vel_Toolkit::waitForDMConnection(nullptr); }));
    // One message and no yield show that the call gave up before it reached the wait.
    EXPECT_EQ(debug.messages(), QStringList{"Rox_TreeWidgetItem not valid"});
    EXPECT_EQ(yields.count(), 0u);
}

TEST_F(DataModelWait, AnItemWithoutLoadingModelIsReportedAndNotWaitedFor) {
    auto name = vel_publishAutomationTaskName("Automation");
    Vel_DebugCapture debug;
    Vel_YieldCounter yields;
    ASSERT_TRUE(vel_runAsTask("Automation", [&] { Vel_Toolkit::waitForDMConnection(plain); }));
    EXPECT_EQ(debug.messages(), QStringList{"Tree does not have Loading connection"});
    EXPECT_EQ(yields.count(), 0u);
}

struct CallerCase {
    const char* taskName;  // the caller's task; empty: no task at all
    const char* published; // "AutomationTaskName"; null: not published
};

class DataModelWaitCallers : public DataModelWait,
                             public testing::WithParamInterface<CallerCase> {};

TEST_P(DataModelWaitCallers, OnlyTheAutomationTaskWaits) {
    const CallerCase& c = GetParam();
    // Declared outside the condition so that the name, if there is one, stays published until the
    // test ends.
    std::unique_ptr<Mve_SimpleValue<QString>> name;
    if (c.published)
        name = vel_publishAutomationTaskName(c.published);
    // The load has to be under way, or isLoading() at the end could not show that the call came
    // back before it finished.
    item->startLoading();
    ASSERT_TRUE(item->isLoading());
    Vel_DebugCapture debug;
    Vel_YieldCounter yields;
    bool stayedReady = false;
    const auto call = [&] {
        Vel_Toolkit::waitForDMConnection(item);
        TaskSchedulerTask* current = TaskScheduler::instance()->currentTask();
        // Without a current task there is nothing that could have been suspended, so that case
        // counts as ready.
        stayedReady = !current || current->isReady();
    };
    if (*c.taskName)
        ASSERT_TRUE(vel_runAsTask(c.taskName, call));
    else
        call();
    EXPECT_EQ(yields.count(), 0u) << "it returned without yielding";
    EXPECT_TRUE(stayedReady);
    EXPECT_TRUE(item->isLoading()) << "it did not wait for the load";
    EXPECT_TRUE(debug.messages().isEmpty());
}

// The test looks at the pointer and not at the text, so only the nullptr row leaves the task name
// unpublished.
INSTANTIATE_TEST_SUITE_P(Callers, DataModelWaitCallers,
                         testing::Values(CallerCase{"Other", "Automation"},
                                         CallerCase{"Automation", ""},
                                         CallerCase{"Automation", nullptr},
                                         CallerCase{"", "Automation"}));

TEST_F(DataModelWait, AModelAlreadyFalseLeavesTheTaskReadyForItsOneYield) {
    auto name = vel_publishAutomationTaskName("Automation");
    ASSERT_FALSE(item->isLoading());
    Vel_YieldCounter yields;
    ReadyAtYields ready;
    ASSERT_TRUE(vel_runAsTask("Automation", [&] { Vel_Toolkit::waitForDMConnection(item); }));
    // A single yield is made even with nothing to wait for, and the task is ready during it, so
    // the scheduler can go straight on.
    EXPECT_EQ(yields.count(), 1u);
    EXPECT_EQ(ready.states(), std::vector<bool>{true});
}

TEST_F(DataModelWait, ALoadingItemSuspendsTheTaskUntilItsChildrenHaveArrived) {
    auto name = vel_publishAutomationTaskName("Automation");
    item->startLoading();
    Vel_YieldCounter yields;
    ReadyAtYields ready;
    bool loadedOnReturn = false;
    ASSERT_TRUE(vel_runAsTask("Automation", [&] {
        Vel_Toolkit::waitForDMConnection(item);
        // Read inside the task at the moment the wait returns. Read after the task had ended, it
        // could not tell whether the children had arrived in time.
        loadedOnReturn = item->isLoaded() && item->child(0)->text(0) == "Shot 010";
    }));
    EXPECT_TRUE(loadedOnReturn);
    EXPECT_EQ(yields.count(), 1u) << "suspended, not polling";
    EXPECT_EQ(ready.states(), std::vector<bool>{false});
}

TEST_F(DataModelWait, OtherChangesOfTheModelDoNotResumeTheTask) {
    auto name = vel_publishAutomationTaskName("Automation");
    // The plain item has no Loading model, so the test publishes one under the name built from its
    // identifier and controls every change itself.
    const QString loading =
        Mv_Utils::Mv_MakeLegalConnectionIdentifier(plain->getIdentifier()) + ".Loading";
    auto model = publishBool(loading, true);
    std::vector<bool> readyDuringWait;
    TaskSchedulerTask* task = nullptr;
    const auto sample = [&] { readyDuringWait.push_back(task && task->isReady()); };
    // The timers interleave changes and samples: read-only at 20 ms, sample at 40, the same value
    // again at 50, sample at 60, false at 80. Both samples must find the task suspended, and only
    // the last change may end the wait.
    QTimer::singleShot(20, [&] { model->setReadOnly(true); });
    QTimer::singleShot(40, sample);
    QTimer::singleShot(50, [&] { model->setValue(true); }); // equal: nothing is sent
    QTimer::singleShot(60, sample);
    QTimer::singleShot(80, [&] { model->setValue(false); });
    bool falseOnReturn = false;
    ASSERT_TRUE(vel_runAsTask("Automation", [&] {
        task = TaskScheduler::instance()->currentTask();
        Vel_Toolkit::waitForDMConnection(plain);
        falseOnReturn = !model->value();
    }));
    EXPECT_TRUE(falseOnReturn);
    EXPECT_EQ(readyDuringWait, (std::vector<bool>{false, false}));
}

TEST_F(DataModelWait, ALoadingModelThatGoesAwayEndsTheWait) {
    auto name = vel_publishAutomationTaskName("Automation");
    item->startLoading();
    // The Loading model goes with its item while the task is suspended on it, so the value false
    // never arrives and the disappearance itself has to resume the task.
    QTimer::singleShot(20, [&] { delete item; });
    ASSERT_TRUE(vel_runAsTask(
        "Automation", [&] { Vel_Toolkit::waitForDMConnection(item); }, 3000))
        << "the task stayed suspended";
    // The item was deleted by the timer, so the fixture's pointer must not be used any more.
    item = nullptr;
}

// The waiter and the shared dispatcher's default handler, without a task.
TEST(ValueWaiter, TheCallableRunsWhenANotificationFindsTheAwaitedValue) {
    auto model = publishBool("WaiterTest.Loading", true);
    int calls = 0;
    Vel_Toolkit::Detail::Vel_ValueWaiter waiter([&] { ++calls; }, false, "WaiterTest.Loading");
    EXPECT_FALSE(waiter.isValueReached());
    // Changes the model but not its value, which is still true, so the waiter is notified and has
    // to find that false has not come.
    model->setReadOnly(true);
    EXPECT_EQ(calls, 0) << "another value: nothing";
    model->setValue(false);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(waiter.isValueReached());
    // The value is still false from the step before, so this unrelated change runs the callable
    // again and the count goes from 1 to 2. A callable must therefore bear being run more than
    // once.
    model->setReadOnly(false);
    EXPECT_EQ(calls, 2) << "any change re-checks the value";
    model->setValue(true);
    EXPECT_EQ(calls, 2);
}

TEST(ValueWaiter, EachWaiterHearsOnlyItsOwnModel) {
    auto first = publishBool("WaiterFirst.Loading", true);
    auto second = publishBool("WaiterSecond.Loading", true);
    int firstCalls = 0, secondCalls = 0;
    Vel_Toolkit::Detail::Vel_ValueWaiter a([&] { ++firstCalls; }, false, "WaiterFirst.Loading");
    Vel_Toolkit::Detail::Vel_ValueWaiter b([&] { ++secondCalls; }, false, "WaiterSecond.Loading");
    // Only the second model changes, so a count on the first waiter would mean that notifications
    // were mixed up between the two.
    second->setValue(false);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
}

TEST(ValueWaiter, NoModelOrNoCallableIsHarmless) {
    Vel_Toolkit::Detail::Vel_ValueWaiter unconnected([] {}, false, "WaiterNobody.Loading");
    EXPECT_FALSE(unconnected.isValueReached());
    EXPECT_FALSE(unconnected.listener().isConnectedToModel());
    auto model = publishBool("WaiterEmpty.Loading", true);
    // The callable is left empty. The change to false below reaches the awaited value and must get
    // by without calling it.
    Vel_Toolkit::Detail::Vel_ValueWaiter empty({}, false, "WaiterEmpty.Loading");
    model->setValue(false);
    EXPECT_TRUE(empty.isValueReached());
    EXPECT_TRUE(Vel_Toolkit::Detail::valueWaiterDispatcher().hasHandler());
}

TEST(ValueWaiter, AModelThatGoesAwayRunsTheCallable) {
    auto model = publishBool("WaiterGone.Loading", true);
    int calls = 0;
    Vel_Toolkit::Detail::Vel_ValueWaiter waiter([&] { ++calls; }, false, "WaiterGone.Loading");
    // The callable runs although false never came, so whoever it wakes has to ask isValueReached()
    // to tell the two endings apart.
    model.reset();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(waiter.isValueReached());
}

} // namespace
