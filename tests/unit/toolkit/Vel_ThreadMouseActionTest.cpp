// ThreadMouseAction: its fields, the ten actions run on the worker with widgets looked at on
// the GUI thread only, and the task it readies afterwards.
#include "Vel_ThreadedTestSupport.h"
#include "Vel_ToolkitTestSupport.h"

#include "Vel_GuiThread.h"
#include "Vel_ThreadMouseAction.h"

#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

using Vel_Platform::INPUT;
using Action = Vel_Toolkit::ThreadMouseAction;
using Type = Action::TypeMouseAction;

const INPUT kLeftDown = vel_button(0x0002);
const INPUT kLeftUp = vel_button(0x0004);
const INPUT kRightDown = vel_button(0x0008);
const INPUT kRightUp = vel_button(0x0010);

class ThreadMouseActions : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setObjectName("Win");
        button = new QPushButton("Button", window.get());
        button->setObjectName("Button");
        button->setGeometry(10, 10, 80, 30);
        target = new QWidget(window.get());
        target->setObjectName("Target");
        target->setGeometry(150, 100, 60, 40);
        window->setGeometry(300, 200, 300, 200);
        window->show();
        QCursor::setPos(0, 0);
    }
    void TearDown() override { vel_setSlowdownOption(false); }

    QPoint centreOf(QWidget* widget) const { return widget->mapToGlobal(widget->rect().center()); }

    Vel_RecordingSession session;
    Vel_StampedRecorder recorder{session, true};
    std::unique_ptr<QWidget> window;
    QPushButton* button = nullptr;
    QWidget* target = nullptr;
};

TEST_F(ThreadMouseActions, ConstructorsSetWhatTheyAreGivenAndLeaveTheRestAtTheirDefaults) {
    const auto expectDefaults = [](const Action& a, bool name, bool destinationName, bool point,
                                   bool destinationPoint) {
        EXPECT_EQ(a.getWidgetHierarchyName().isNull(), !name);
        EXPECT_EQ(a.getDestinationWidgetHierarchyName().isNull(), !destinationName);
        if (!point) {
            EXPECT_EQ(a.getWidgetPoint(), QPoint(0, 0));
        }
        if (!destinationPoint) {
            EXPECT_EQ(a.getDestinationWidgetPoint(), QPoint(0, 0));
        }
        EXPECT_TRUE(a.getNextTaskToSetReady().isNull());
        EXPECT_EQ(a.getPtOffset(), QPoint(0, 0));
        EXPECT_FALSE(a.isSmoothly());
        EXPECT_EQ(a.parent(), nullptr);
    };
    const Action byName(Action::LeftClickOnName, "Win.Button");
    EXPECT_EQ(byName.getMouseActionType(), Action::LeftClickOnName);
    EXPECT_EQ(byName.getWidgetHierarchyName(), "Win.Button");
    expectDefaults(byName, true, false, false, false);

    const Action byNames(Action::DragAndDropNames, "Win.Button", "Win.Target");
    EXPECT_EQ(byNames.getDestinationWidgetHierarchyName(), "Win.Target");
    expectDefaults(byNames, true, true, false, false);

    const Action atPoint(Action::MouseMoveToPoint, QPoint(3, 4));
    EXPECT_EQ(atPoint.getWidgetPoint(), QPoint(3, 4));
    expectDefaults(atPoint, false, false, true, false);

    const Action betweenPoints(Action::DragAndDropPoints, QPoint(3, 4), QPoint(5, 6));
    EXPECT_EQ(betweenPoints.getMouseActionType(), Action::DragAndDropPoints);
    EXPECT_EQ(betweenPoints.getDestinationWidgetPoint(), QPoint(5, 6));
    expectDefaults(betweenPoints, false, false, true, true);
}

TEST_F(ThreadMouseActions, SettersAndGettersKeepEachField) {
    Action a(Action::MouseMoveToName, "x");
    a.setMouseActionType(static_cast<Type>(42));
    a.setWidgetHierarchyName("A");
    a.setDestinationWidgetHierarchyName("B");
    a.setWidgetPoint({1, 2});
    a.setDestinationWidgetPoint({3, 4});
    a.setNextTaskToSetReady("T");
    a.setPtOffset({-5, 6});
    a.setSmoothly(true);
    EXPECT_EQ(a.getMouseActionType(), static_cast<Type>(42));
    EXPECT_EQ(a.getWidgetHierarchyName(), "A");
    EXPECT_EQ(a.getDestinationWidgetHierarchyName(), "B");
    EXPECT_EQ(a.getWidgetPoint(), QPoint(1, 2));
    EXPECT_EQ(a.getDestinationWidgetPoint(), QPoint(3, 4));
    EXPECT_EQ(a.getNextTaskToSetReady(), "T");
    EXPECT_EQ(a.getPtOffset(), QPoint(-5, 6));
    EXPECT_TRUE(a.isSmoothly());
}

struct TypeCase {
    int type;
    // The records expected from the button's centre b, the target's centre t and the points.
    std::function<std::vector<INPUT>(QPoint b, QPoint t, QPoint p, QPoint q)> records;
    unsigned long long yields;
};

std::vector<INPUT> drag(QPoint from, QPoint to) {
    return {vel_moveTo(from), kLeftDown, vel_moveTo(to), vel_moveTo(from), vel_moveTo(to), kLeftUp};
}

TEST_F(ThreadMouseActions, EachTypeRunsItsActionOnTheWorker) {
    const QPoint offset(4, -2), p(40, 50), q(90, 70);
    const std::vector<TypeCase> cases{
        {0, [](QPoint b, QPoint, QPoint, QPoint) { return std::vector<INPUT>{vel_moveTo(b)}; }, 1},
        {1,
         [](QPoint b, QPoint, QPoint, QPoint) {
             return std::vector<INPUT>{vel_moveTo(b), kLeftDown, kLeftUp};
         },
         1 + 101},
        {2,
         [](QPoint b, QPoint, QPoint, QPoint) {
             return std::vector<INPUT>{vel_moveTo(b), kRightDown, kRightUp};
         },
         1 + 101},
        {3, [&](QPoint b, QPoint t, QPoint, QPoint) { return drag(b, t + offset); }, 0},
        {4,
         [](QPoint b, QPoint, QPoint, QPoint) {
             return std::vector<INPUT>{vel_moveTo(b), kLeftDown, kLeftUp, kLeftDown, kLeftUp};
         },
         1 + 101},
        {5, [](QPoint, QPoint, QPoint p, QPoint) { return std::vector<INPUT>{vel_moveTo(p)}; }, 1},
        {6,
         [](QPoint, QPoint, QPoint p, QPoint) {
             return std::vector<INPUT>{vel_moveTo(p), kLeftDown, kLeftUp};
         },
         1 + 101},
        {7,
         [](QPoint, QPoint, QPoint p, QPoint) {
             return std::vector<INPUT>{vel_moveTo(p), kRightDown, kRightUp};
         },
         1 + 101},
        {8, [](QPoint, QPoint, QPoint p, QPoint q) { return drag(p, q); }, 0},
        {9,
         [](QPoint, QPoint, QPoint p, QPoint) {
             return std::vector<INPUT>{vel_moveTo(p), kLeftDown, kLeftUp, kLeftDown, kLeftUp};
         },
         1 + 101},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        session.clear();
        const Vel_StampedRecorder stamps(session, true);
        Action action(static_cast<Type>(c.type), "Win.Button", "Win.Target");
        action.setWidgetPoint(p);
        action.setDestinationWidgetPoint(q);
        action.setPtOffset(offset);
        Vel_YieldCounter yields;
        ASSERT_TRUE(vel_runToEnd(action));
        EXPECT_EQ(session.records(), c.records(centreOf(button), centreOf(target), p, q));
        EXPECT_EQ(yields.count(), c.yields) << "the operation's own waits and settle";
        for (const Vel_StampedRecord& s : stamps.stamped())
            EXPECT_FALSE(s.onGuiThread) << "injected from the worker";
    }
}

TEST_F(ThreadMouseActions, TheWorkerLooksNamesUpOnTheGuiThread) {
    for (Type type : {Action::LeftClickOnName, Action::DragAndDropNames}) {
        session.clear();
        // The cursor follows the moves, else each pointer wait runs all its passes, each a
        // call to the GUI thread: a minute under load.
        const Vel_StampedRecorder follows(session, true);
        Action action(type, "Win.Button", "Win.Target");
        action.start();
        // The GUI thread serves nothing for a while: the worker waits for its look-up.
        QThread::msleep(300);
        EXPECT_TRUE(session.records().empty()) << "type " << type << " found the widget itself";
        action.wait(100);
        EXPECT_TRUE(session.records().empty());
        QElapsedTimer clock;
        clock.start();
        while (!action.isFinished() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(session.records().front(), vel_moveTo(centreOf(button))) << "type " << type;
    }
}

TEST_F(ThreadMouseActions, AnyOtherTypeRunsNoActionButStillReadiesTheTask) {
    for (int type : {10, -1, 1000}) {
        Vel_ParkedTask next("NextAfterNothing");
        next.task()->setReady(false);
        Action action(static_cast<Type>(type), "Win.Button", "Win.Target");
        action.setWidgetPoint({40, 50});
        action.setNextTaskToSetReady("NextAfterNothing");
        ASSERT_TRUE(vel_runToEnd(action));
        EXPECT_TRUE(session.records().empty()) << "type " << type;
        EXPECT_TRUE(next.task()->isReady()) << "type " << type;
    }
}

TEST_F(ThreadMouseActions, OnlyANamedTaskThatIsNotReadyIsReadied) {
    // A task whose name is empty: an empty or null next-task name must not find it.
    Vel_ParkedTask unnamed("");
    Vel_ParkedTask next("NextTask");
    struct Case {
        QString name;
        bool nextWasReady;
        bool nextReadyAfter;
    };
    for (const Case& c :
         {Case{QString(), false, false}, Case{"", false, false}, Case{"Unknown", false, false},
          Case{"NextTask", false, true}, Case{"NextTask", true, true}}) {
        unnamed.task()->setReady(false);
        next.task()->setReady(c.nextWasReady);
        Action action(static_cast<Type>(10), QPoint());
        action.setNextTaskToSetReady(c.name);
        ASSERT_TRUE(vel_runToEnd(action));
        EXPECT_FALSE(unnamed.task()->isReady()) << "'" << c.name.toStdString() << "'";
        EXPECT_EQ(next.task()->isReady(), c.nextReadyAfter) << "'" << c.name.toStdString() << "'";
    }
}

TEST_F(ThreadMouseActions, TheWaitingTaskResumesOnlyOnceTheActionIsDone) {
    size_t recordsOnResume = 0;
    std::vector<bool> readyAtRecords;
    std::unique_ptr<Action> action;
    auto done = std::make_shared<bool>(false);
    TaskSchedulerTask* waiter = TaskScheduler::instance()->addTask("Waiter", [&, done] {
        TaskSchedulerTask* self = TaskScheduler::instance()->currentTask();
        session.backend().setObserver([&, self](const INPUT& record, bool accepted) {
            readyAtRecords.push_back(self->isReady());
            // The cursor follows, else the pointer wait runs all its passes: too long under load.
            if (accepted && vel_isMove(record)) {
                const QPoint pixel = vel_pixelOf(record);
                Vel_Toolkit::Detail::runOnGuiThread([pixel] { QCursor::setPos(pixel); });
            }
        });
        action = std::make_unique<Action>(Action::LeftDoubleClickAtPoint, QPoint(40, 50));
        action->setNextTaskToSetReady("Waiter");
        self->setReady(false);
        action->start();
        TaskScheduler::instance()->yieldToScheduler();
        recordsOnResume = session.records().size();
        *done = true;
    });
    ASSERT_NE(waiter, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (!*done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_TRUE(*done) << "the task was not resumed";
    EXPECT_EQ(recordsOnResume, 5u);
    EXPECT_EQ(readyAtRecords, std::vector<bool>(5, false)) << "the task ran during the action";
    action.reset();
}

TEST_F(ThreadMouseActions, DestroyingARunningActionWaitsForItAndServesItsLookUps) {
    auto action = std::make_unique<Action>(Action::DragAndDropNames, "Win.Button", "Win.Target");
    action->start();
    action.reset(); // on the GUI thread, while the worker needs it for the look-ups
    EXPECT_EQ(session.records(), drag(centreOf(button), centreOf(target)));
}

TEST_F(ThreadMouseActions, ASlowedDragOnTheWorkerWalksFromTheCursorReadOnTheGuiThread) {
    vel_setSlowdownOption(true);
    QCursor::setPos(30, 50);
    Action action(Action::DragAndDropPoints, QPoint(40, 50), QPoint(55, 50));
    ASSERT_TRUE(vel_runToEnd(action));
    EXPECT_EQ(session.records(),
              (std::vector<INPUT>{vel_moveTo({40, 50}), kLeftDown, vel_moveTo({50, 50}),
                                  vel_moveTo({55, 50}), kLeftUp}));
}

} // namespace
