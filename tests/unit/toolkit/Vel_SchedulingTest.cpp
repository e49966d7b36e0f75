// Resuming the automation task named by "AutomationTaskName".
#include "Vel_ToolkitTestSupport.h"

#include "Vel_Scheduling.h"

#include "Mv_ConnectionDict.h"
#include "Mve_SimpleValue.h"
#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace {

// A task that yields until told to finish.
class ParkedTask {
public:
    explicit ParkedTask(const std::string& name) {
        task_ = TaskScheduler::instance()->addTask(name, [this] {
            while (!finish_)
                TaskScheduler::instance()->yieldToScheduler();
        });
    }
    ~ParkedTask() {
        finish_ = true;
        task_->setReady(true);
        QElapsedTimer clock;
        clock.start();
        while (TaskScheduler::instance()->taskCount() > 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
    }
    TaskSchedulerTask* task() const { return task_; }

private:
    TaskSchedulerTask* task_ = nullptr;
    bool finish_ = false;
};

std::unique_ptr<Mve_SimpleValue<QString>> publishAutomationTaskName(const QString& name) {
    auto model = std::make_unique<Mve_SimpleValue<QString>>(name, false);
    model->SetConnectionName("AutomationTaskName");
    model->Publish(Mv_ConnectionDict::Singleton());
    return model;
}

TEST(ResumeTestingTask, ReadiesTheNamedWaitingTask) {
    ParkedTask parked("automation");
    auto name = publishAutomationTaskName("automation");
    parked.task()->setReady(false);
    Vel_YieldCounter yields;
    Vel_Toolkit::resumeTestingTask();
    EXPECT_TRUE(parked.task()->isReady());
    EXPECT_EQ(yields.count(), 0u) << "it does not yield";
}

TEST(ResumeTestingTask, LeavesTasksAloneWhenTheNameDoesNotLeadToAWaitingTask) {
    ParkedTask parked("automation");
    parked.task()->setReady(false);
    // Unpublished, empty, and naming another task.
    Vel_Toolkit::resumeTestingTask();
    EXPECT_FALSE(parked.task()->isReady()) << "name unpublished";
    for (const char* name : {"", "someone else"}) {
        auto model = publishAutomationTaskName(name);
        Vel_Toolkit::resumeTestingTask();
        EXPECT_FALSE(parked.task()->isReady()) << "name '" << name << "'";
    }
}

TEST(ResumeTestingTask, AReadyTaskStaysReady) {
    ParkedTask parked("automation");
    auto name = publishAutomationTaskName("automation");
    ASSERT_TRUE(parked.task()->isReady());
    Vel_Toolkit::resumeTestingTask();
    EXPECT_TRUE(parked.task()->isReady());
}

// Outside Latin-1 (and with a Latin-1 letter beside it): the name is looked up as it was given.
TEST(ResumeTestingTask, FindsATaskWhoseNameIsOutsideLatin1) {
    const QString name = QString::fromUtf8("Prüfung-Тест-試験");
    ParkedTask parked(name.toUtf8().toStdString());
    ParkedTask latin1Namesake(name.toLatin1().toStdString()); // what a Latin-1 look-up finds
    auto published = publishAutomationTaskName(name);
    parked.task()->setReady(false);
    latin1Namesake.task()->setReady(false);
    Vel_Toolkit::resumeTestingTask();
    EXPECT_TRUE(parked.task()->isReady());
    EXPECT_FALSE(latin1Namesake.task()->isReady());
}

} // namespace
