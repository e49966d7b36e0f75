// Drags in the sample application run by a ThreadMouseAction while the automation task waits,
// with real XTest events: the drop lands, and the task resumes when the worker is done. Called
// from the task, a drag tells whether its drop was taken.
#include "Vel_InputTap.h"
#include "Vel_WindowActivation.h"

#include "Vel_DragAndDrop.h"
#include "Vel_FailureReason.h"
#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_ThreadMouseAction.h"

#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include <memory>

namespace {

using Action = Vel_Toolkit::ThreadMouseAction;

// Holds the host, the window and two flags that the tests read after a run. The automation body in
// runWhileTheTaskWaits sets one flag and the window's drop event the other. Both start at the
// value the checks reject, so a drop or a resume that never happens cannot pass for a good one.
class ThreadMouseActionE2e : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<Vel_SampleMainWindow>();
        window->move(0, 0);
        ASSERT_TRUE(vel_showAndActivate(window.get()));
        // Samples the task's ready flag at the moment the drop is logged. Once the run is over the
        // worker has readied the task again, and the flag would tell nothing about the drop.
        QObject::connect(
            window.get(), &Vel_SampleMainWindow::eventLogged, [this](const QString& event) {
                if (!event.startsWith("dropped:"))
                    return;
                TaskSchedulerTask* task = TaskScheduler::instance()->findTaskByName("Automation");
                taskReadyAtDrop = task && task->isReady();
            });
    }

    // As a host does: start the action, suspend the automation task, and go on when the
    // worker readies it.
    void runWhileTheTaskWaits(Action& action) {
        action.setNextTaskToSetReady(Vel_SampleHost::kAutomationTaskName);
        const int result = host.runAutomation(
            [&] {
                TaskSchedulerTask* self = TaskScheduler::instance()->currentTask();
                // The task gives up its readiness before the worker starts. Done after start(),
                // this could wipe out the wake-up of a worker that had already finished, leaving
                // the task suspended until the 30000 bound.
                self->setReady(false);
                action.start();
                // Control comes back here after the worker has readied the task. The worker may
                // still be in its last steps then, so the bounded wait that follows lets it end
                // and records whether it did.
                TaskScheduler::instance()->yieldToScheduler();
                actionDoneOnResume = action.wait(2000);
                return 0;
            },
            30000);
        ASSERT_EQ(result, 0) << "the automation task was not resumed";
    }

    // visualItemRect answers in viewport coordinates, so the viewport does the mapping; mapping
    // through the list could shift the point by its frame. The row must exist and be scrolled into
    // view.
    QPoint centreOfItem(QListWidget* list, int row) const {
        return list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center());
    }

    Vel_SampleHost host;
    std::unique_ptr<Vel_SampleMainWindow> window;
    bool taskReadyAtDrop = true;
    bool actionDoneOnResume = false;
};

TEST_F(ThreadMouseActionE2e, ADragByNameLandsItsDropWhileTheTaskWaits) {
    QListWidget* clips = window->clipList();
    const QPoint centre = clips->mapToGlobal(clips->rect().center());
    // itemAt expects viewport coordinates, so the global centre is mapped back. The clip found
    // there is the one the drag by name is expected to take.
    QListWidgetItem* under = clips->itemAt(clips->viewport()->mapFromGlobal(centre));
    ASSERT_NE(under, nullptr) << "the clip list's centre is not on a clip";
    const QString clip = under->text();

    Action action(Action::DragAndDropNames, "MainWindow.ClipList", "MainWindow.BinList");
    runWhileTheTaskWaits(action);

    EXPECT_EQ(window->events(), QStringList{"dropped:" + clip});
    EXPECT_FALSE(taskReadyAtDrop) << "the task ran while the drop landed";
    EXPECT_TRUE(actionDoneOnResume);
    ASSERT_EQ(window->binList()->count(), 1);
    EXPECT_EQ(window->binList()->item(0)->text(), clip);
}

TEST_F(ThreadMouseActionE2e, ADragBetweenPointsLandsItsDropWhileTheTaskWaits) {
    QListWidget* bin = window->binList();
    Action action(Action::DragAndDropPoints, centreOfItem(window->clipList(), 2),
                  bin->mapToGlobal(bin->rect().center()));
    runWhileTheTaskWaits(action);

    EXPECT_EQ(window->events(), QStringList{"dropped:Clip C"});
    EXPECT_FALSE(taskReadyAtDrop);
    EXPECT_TRUE(actionDoneOnResume);
}

TEST_F(ThreadMouseActionE2e, ADragWhoseSourceMatchesNothingSendsNothingAndStillResumesTheTask) {
    // The tap exists before the action starts, so an empty record list covers the whole run. With
    // no drop, taskReadyAtDrop keeps its starting value and is not checked here.
    Vel_InputTap tap;
    Action action(Action::DragAndDropNames, "MainWindow.NoSuchList", "MainWindow.BinList");
    runWhileTheTaskWaits(action);

    EXPECT_TRUE(tap.records().empty());
    EXPECT_TRUE(window->events().isEmpty());
    EXPECT_TRUE(actionDoneOnResume);
}

// Qt's own drag between the lists, refused where the destination takes no drops: the reason
// says so, nothing lands; a drop that lands afterwards clears it.
TEST_F(ThreadMouseActionE2e, FromTheTaskADragOntoAWidgetThatTakesNoDropsLeavesItsReason) {
    struct Refusal {
        const char* destination;
        const char* reason;
    };
    const Refusal refusals[] = {
        {"MainWindow.'Apply'", "no drop: QPushButton \"ApplyButton\" takes no drops"},
        {"MainWindow.ShotTree", "no drop: Rox_TreeWidget \"ShotTree\" takes no drops"},
    };
    // Starts non-empty so that the final emptiness check fails unless the last drag ran and its
    // reason was read.
    QString landed = "not run";
    const int result = host.runAutomation(
        [&] {
            for (const Refusal& refusal : refusals) {
                Vel_Toolkit::dragAndDrop("MainWindow.ClipList", refusal.destination, QPoint(),
                                         false);
                const QString reason = Vel_Toolkit::lastFailureReason();
                EXPECT_NE(reason.indexOf(refusal.reason), -1) << reason.toStdString();
                EXPECT_TRUE(window->events().isEmpty()) << refusal.destination;
            }
            Vel_Toolkit::dragAndDrop("MainWindow.ClipList", "MainWindow.BinList", QPoint(), false);
            landed = Vel_Toolkit::lastFailureReason();
            return 0;
        },
        30000);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(landed.isEmpty()) << landed.toStdString();
    EXPECT_EQ(window->binList()->count(), 1);
}

} // namespace
