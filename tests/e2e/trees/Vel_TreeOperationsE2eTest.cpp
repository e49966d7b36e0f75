// Opening nodes of the sample application's shot tree, whose levels load their children later,
// from the automation task with real XTest clicks.
#include "Vel_InputTap.h"
#include "Vel_SampleAppTest.h"

#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_TreeOperations.h"

#include "Rox_LazyTreeWidgetItem.h"
#include "Rox_TreeWidget.h"
#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

const char* const kTree = "MainWindow.ShotTree";

QStringList childTexts(QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// What the GUI thread sees every few milliseconds while the scenario runs.
struct Sample {
    int loading; // which level is loading: 0 none, else its depth
    bool taskReady;
    quint64 yields;
};

class TreeOperationsE2e : public Vel_SampleAppTest {
protected:
    Rox_TreeWidgetItem* item(const QStringList& path) const {
        return window->shotTree()->findItemByPath(path);
    }
    int loadingLevel() const {
        for (const QStringList& path :
             {QStringList{"Shots", "Seq 1"}, QStringList{"Shots", "Seq 1", "Shot 010"}}) {
            if (auto* lazy = dynamic_cast<Rox_LazyTreeWidgetItem*>(item(path));
                lazy && lazy->isLoading())
                return path.size();
        }
        return 0;
    }
};

TEST_F(TreeOperationsE2e, OpeningAlongAPathWaitsForEachLazyLevelWithoutBusyWaiting) {
    std::vector<Sample> samples;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        TaskSchedulerTask* task = TaskScheduler::instance()->findTaskByName("Automation");
        samples.push_back(
            {loadingLevel(), task && task->isReady(), TaskScheduler::instance()->yieldCallCount()});
    });
    sampler.start(10);
    bool result = false;
    QStringList shotChildrenOnReturn;
    quint64 yieldsDuringCall = 0;
    inAutomationTask([&] {
        const quint64 before = TaskScheduler::instance()->yieldCallCount();
        result = Vel_Toolkit::openEachNodeInTreeHierarchy(kTree, "Shots.Seq 1.Shot 010");
        yieldsDuringCall = TaskScheduler::instance()->yieldCallCount() - before;
        shotChildrenOnReturn = childTexts(item({"Shots", "Seq 1", "Shot 010"}));
    });
    sampler.stop();

    EXPECT_TRUE(result);
    EXPECT_EQ(shotChildrenOnReturn, (QStringList{"plate", "comp"}))
        << "returned before the deepest level's children arrived";
    EXPECT_EQ(window->events(),
              (QStringList{"expanded:Shots", "expanded:Seq 1", "expanded:Shot 010"}));

    // While a level loads, the task is suspended: not ready, and nobody yields. (Between two
    // samples one level may end and the next begin; only samples of one load are compared.)
    int suspendedSamples = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (!samples[i].loading || samples[i].taskReady)
            continue;
        ++suspendedSamples;
        if (i > 0 && samples[i - 1].loading == samples[i].loading && !samples[i - 1].taskReady) {
            // One at most: when the click came late, the wait for the node to open wakes once
            // more as the load begins.
            EXPECT_LE(samples[i].yields - samples[i - 1].yields, 1u) << "yields while suspended";
        }
    }
    RecordProperty("suspendedSamples", suspendedSamples);
    RecordProperty("yieldsDuringCall", static_cast<int>(yieldsDuringCall));
    const int loadMs = 2 * Vel_SampleMainWindow::kTreeLoadDelayMs;
    EXPECT_GE(suspendedSamples, loadMs / 10 / 3) << "the task was seldom seen suspended";
    // Three clicks with their pointer waits and settles, and one yield per wait: a busy wait
    // over the loads would take thousands.
    EXPECT_LT(yieldsDuringCall, 3u * (101u + 50u) + 3u);
}

TEST_F(TreeOperationsE2e, AnOpenNodeOrANodeWithoutChildrenIsLeftAloneWithoutAClick) {
    inAutomationTask([&] {
        ASSERT_TRUE(Vel_Toolkit::openEachNodeInTreeHierarchy(kTree, "Shots.Seq 1.Shot 010"));
    });
    window->clearEvents();
    Vel_InputTap tap;
    bool open = false, leaf = false;
    inAutomationTask([&] {
        open = Vel_Toolkit::openTreeNode(kTree, "Shots.Seq 1");
        leaf = Vel_Toolkit::openTreeNode(kTree, "Shots.Seq 1.Shot 010.plate");
    });
    EXPECT_TRUE(open);
    EXPECT_TRUE(leaf);
    EXPECT_TRUE(tap.records().empty()) << "a click was sent";
    EXPECT_TRUE(window->events().isEmpty());
}

TEST_F(TreeOperationsE2e, AWidgetThatIsNotAHostTreeOrANodeThatIsNotThereGivesFalse) {
    Vel_InputTap tap;
    bool list = true, missing = true;
    inAutomationTask([&] {
        list = Vel_Toolkit::openTreeNode("MainWindow.ClipList", "Clip A");
        missing = Vel_Toolkit::openTreeNode(kTree, "Shots.Seq 9");
    });
    EXPECT_FALSE(list);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(tap.records().empty());
    EXPECT_TRUE(window->events().isEmpty());
}

} // namespace
