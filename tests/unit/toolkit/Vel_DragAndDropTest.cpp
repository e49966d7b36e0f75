// Drag and drop on the recording backend: the record sequence, the pauses that let the
// application's drag machinery keep up, the name forms, the slowed walk, and the reason when
// no drop was taken.
#include "Vel_ThreadedTestSupport.h"
#include "Vel_ToolkitTestSupport.h"

#include "Vel_DragAndDrop.h"
#include "Vel_FailureReason.h"

#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace {

using Vel_Platform::INPUT;

// Runs the forms of dragAndDrop on a recording backend and compares what was sent with the list
// that plainDrag builds. The DragAndDrop fixture covers the order, the pauses, the name forms, the
// slowed walk and the calls that stop early. DropOutcomes is a table in which DragMachinery turns
// the records back into Qt drag events for DropTaker widgets, so that someone really takes or
// refuses the drop. DragMachinery must be in place before the drag starts, and the windows must be
// shown before positions are mapped.
const INPUT kPress = vel_button(0x0002);
const INPUT kRelease = vel_button(0x0004);
// Sleeps never end early; the margin only absorbs the clock's granularity.
const long long kMarginMs = 10;

// Leaves the times out, so that the order can be compared as a whole and the pauses apart from it.
std::vector<INPUT> recordsOf(const std::vector<Vel_StampedRecord>& stamped) {
    std::vector<INPUT> records;
    records.reserve(stamped.size());
    for (const Vel_StampedRecord& s : stamped)
        records.push_back(s.record);
    return records;
}

// Six records, numbered 0 to 5: the press is 1, the last move 4 and the release 5. The pause
// checks depend on these positions, and the Escape case on the release being last.
std::vector<INPUT> plainDrag(const QPoint& from, const QPoint& to) {
    return {vel_moveTo(from), kPress, vel_moveTo(to), vel_moveTo(from), vel_moveTo(to), kRelease};
}

class DragAndDrop : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setObjectName("Win");
        source = new QWidget(window.get());
        source->setObjectName("Source");
        source->setGeometry(10, 10, 40, 20);
        target = new QWidget(window.get());
        target->setObjectName("Target");
        target->setGeometry(100, 60, 60, 40);
        hidden = new QWidget(window.get());
        hidden->setObjectName("Hidden");
        hidden->hide();
        window->setGeometry(200, 150, 300, 200);
        window->show();
    }
    // The option lives outside the fixture, so it is turned off here even when a test stopped
    // halfway, or the next drag would be slowed too.
    void TearDown() override { vel_setSlowdownOption(false); }

    // For the target, the rectangle of 60 by 40 has its centre at (29, 19). With the target at
    // (100, 60) in a window at (200, 150) this gives (329, 229) on the screen.
    QPoint centreOf(QWidget* widget) const { return widget->mapToGlobal(widget->rect().center()); }

    Vel_RecordingSession session;
    // Made from the session and so declared after it.
    Vel_StampedRecorder recorder{session, false};
    std::unique_ptr<QWidget> window;
    QWidget* source = nullptr;
    QWidget* target = nullptr;
    QWidget* hidden = nullptr;
};

TEST_F(DragAndDrop, PressAtTheStartThereBackAndThereAgainThenReleaseWithItsPauses) {
    const QPoint from(100, 100), to(300, 200);
    for (bool smoothly : {false, true}) {
        session.clear();
        // A recorder of its own for each round, so that the positions start again at 0.
        const Vel_StampedRecorder stamps(session, false);
        Vel_Toolkit::dragAndDrop(from, to, smoothly);
        // Taken before anything else, so that the time spent on the checks is not counted as part
        // of the final pause.
        const auto end = std::chrono::steady_clock::now();
        const std::vector<Vel_StampedRecord> s = stamps.stamped();
        // Stops the test on a difference, because the lines below index all six records. They
        // check lower limits only, since a busy machine may stretch a pause.
        ASSERT_EQ(recordsOf(s), plainDrag(from, to)) << "smoothly " << smoothly;
        EXPECT_GE(vel_msBetween(s[0], s[1]), 500 - kMarginMs) << "settle on the start";
        EXPECT_GE(vel_msBetween(s[1], s[2]), 200 - kMarginMs) << "held before moving";
        EXPECT_GE(vel_msBetween(s[4], s[5]), 200 - kMarginMs) << "over the target before release";
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(end - s[5].at).count(),
                  500 - kMarginMs)
            << "the drop is given time before the call returns";
    }
}

TEST_F(DragAndDrop, NameFormsStartAtTheSourceAndEndAtTheDestinationPlusOffset) {
    const QPoint start = centreOf(source);
    Vel_Toolkit::dragAndDrop("Win.Source", "Win.Target", QPoint(5, -3), false);
    EXPECT_EQ(session.records(), plainDrag(start, centreOf(target) + QPoint(5, -3)));
    session.clear();
    // With a source name and a point, the point is an offset from the centre of the source and not
    // a position on the screen.
    Vel_Toolkit::dragAndDrop("Win.Source", QPoint(40, 7), false);
    EXPECT_EQ(session.records(), plainDrag(start, start + QPoint(40, 7)));
    session.clear();
    Vel_Toolkit::dragAndDropSmoothly("Win.Source", "Win.Target");
    EXPECT_EQ(session.records(), plainDrag(start, centreOf(target)));
}

// From the testing task the drag is made by a worker while the task sleeps, so the application
// runs all along (a real drag's own loop included), and the events are the same.
TEST_F(DragAndDrop, FromATaskAWorkerDragsWhileTheApplicationRuns) {
    const QPoint start = centreOf(source);
    const QPoint end = centreOf(target) + QPoint(5, -3);
    int rounds = 0;
    // Ticks only while this thread processes events, so its count shows whether the application
    // kept running during the drag.
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++rounds; });
    heartbeat.start(20);
    bool done = false;
    // Starts with a text, so that the empty reason expected later can only come from the call and
    // not from the initial value.
    QString reasonAfterDrag = "not read";
    QString reasonOfMiss;
    TaskScheduler::instance()->addTask("drag-from-task", [&] {
        Vel_Toolkit::dragAndDrop("Win.Source", "Win.Target", QPoint(5, -3), false);
        reasonAfterDrag = Vel_Toolkit::lastFailureReason();
        // The worker's reason is the task's.
        Vel_Toolkit::dragAndDrop("Win.Nothing", "Win.Target", QPoint(), false);
        reasonOfMiss = Vel_Toolkit::lastFailureReason();
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(done);
    // The second call found no source and added nothing, so the list is that of the first drag
    // alone.
    EXPECT_EQ(session.records(), plainDrag(start, end));
    // The drag takes about two seconds of pauses: the timer ran through them.
    EXPECT_GT(rounds, 40);
    EXPECT_TRUE(reasonAfterDrag.isEmpty()) << reasonAfterDrag.toStdString();
    EXPECT_NE(reasonOfMiss.indexOf("the source"), -1) << reasonOfMiss.toStdString();
}

// The drop point off the destination: Escape cancels the drag before the button goes up.
TEST_F(DragAndDrop, ADropOffItsDestinationIsCancelledWithEscapeBeforeTheRelease) {
    const QPoint start = centreOf(source);
    // With the target's centre at y 229 the drop point is at 309, past the target's lower edge at
    // 250 but above the window's at 350.
    const QPoint off = centreOf(target) + QPoint(0, 80); // below the target, still on the window
    Vel_Toolkit::dragAndDrop("Win.Source", "Win.Target", QPoint(0, 80), false);
    std::vector<INPUT> expected = plainDrag(start, off);
    // end() - 1 is the place of the release, so the two Escape records go between the last move
    // and the release and make eight in all.
    expected.insert(expected.end() - 1, {vel_down(0x1B), vel_up(0x1B)});
    EXPECT_EQ(session.records(), expected);
}

TEST_F(DragAndDrop, NoDragStartsWhereTheSourceIsCovered) {
    session.backend().simulateCoveredByForeignWindow(true);
    Vel_Toolkit::dragAndDrop("Win.Source", "Win.Target", QPoint(), false);
    // The pointer has moved before the source is found covered, so that one record stays. With no
    // press sent there is no button to release either.
    EXPECT_EQ(session.records(), (std::vector<INPUT>{vel_moveTo(centreOf(source))}))
        << "the move to the start, no press, no release";
    session.clear();
    // The point form is not checked.
    Vel_Toolkit::dragAndDrop(centreOf(source), centreOf(target), false);
    EXPECT_EQ(session.records(), plainDrag(centreOf(source), centreOf(target)));
}

TEST_F(DragAndDrop, ANameThatFindsNoVisibleWidgetSendsNothing) {
    Vel_Toolkit::dragAndDrop("Win.Nothing", "Win.Target", QPoint(), false);
    // The source is good and only the destination is missing. Even the move to the start must be
    // left out, so both names have to be settled before anything is sent.
    Vel_Toolkit::dragAndDrop("Win.Source", "Win.Nothing", QPoint(), false);
    Vel_Toolkit::dragAndDrop("Win.Hidden", "Win.Target", QPoint(), false);
    Vel_Toolkit::dragAndDrop("Win.Source", "Win.Hidden", QPoint(), false);
    Vel_Toolkit::dragAndDrop("Win.Nothing", QPoint(5, 5), false);
    Vel_Toolkit::dragAndDrop("", QPoint(5, 5), false);
    Vel_Toolkit::dragAndDropSmoothly("Win.Nothing", "Win.Target");
    // Checked once for all the calls above, since each of them must leave the list empty.
    EXPECT_TRUE(session.records().empty());
}

TEST_F(DragAndDrop, WithSlowdownThePointerWalksToTheStartAndOnToTheEndInPacedSteps) {
    vel_setSlowdownOption(true);
    // From (70, 95) the first step goes to (80, 100): x moves its full 10 pixels, while y is only
    // 5 away and arrives at once. On the way to (135, 112) x takes 10, 10, 10 and 5, and y takes
    // 10 and 2.
    QCursor::setPos(70, 95);
    const QPoint from(100, 100), to(135, 112);
    Vel_Toolkit::dragAndDrop(from, to, false);
    const std::vector<Vel_StampedRecord> s = recorder.stamped();
    // From the cursor to the start, then from the start to the end, each step at most 10 pixels
    // per axis; no return to the start.
    const std::vector<INPUT> expected{vel_moveTo({80, 100}),
                                      vel_moveTo({90, 100}),
                                      vel_moveTo({100, 100}),
                                      kPress,
                                      vel_moveTo({110, 110}),
                                      vel_moveTo({120, 112}),
                                      vel_moveTo({130, 112}),
                                      vel_moveTo({135, 112}),
                                      kRelease};
    ASSERT_EQ(recordsOf(s), expected);
    // These are the steps that follow another step of the same walk. The press at 3 and the first
    // step after it at 4 have longer pauses of their own, checked below.
    for (size_t i : {1u, 2u, 5u, 6u, 7u})
        EXPECT_GE(vel_msBetween(s[i - 1], s[i]), 30 - kMarginMs) << "step " << i;
    // The 30 ms after the last step and the 500 ms of settling add up to 530. The 230 before the
    // release is made of 30 and 200 in the same way.
    EXPECT_GE(vel_msBetween(s[2], s[3]), 530 - kMarginMs) << "step pause and settle on the start";
    EXPECT_GE(vel_msBetween(s[3], s[4]), 200 - kMarginMs);
    EXPECT_GE(vel_msBetween(s[7], s[8]), 230 - kMarginMs);
}

TEST_F(DragAndDrop, AWalkAlongAnyPathKeepsItsStepsSmall) {
    vel_setSlowdownOption(true);
    QCursor::setPos(140, 20);
    // The first walk goes right and down and the second left and down, so x is stepped in both
    // directions.
    const QPoint from(150, 40), to(95, 61);
    Vel_Toolkit::dragAndDrop(from, to, false);
    // The cursor's starting position opens the path, so that the first step is measured like the
    // others.
    std::vector<QPoint> path{QPoint(140, 20)};
    for (const INPUT& record : session.records()) {
        if (vel_isMove(record))
            path.push_back(vel_pixelOf(record));
    }
    // Keeps the loop from passing on a path that is too short: the 55 pixels from 150 to 95 alone
    // need six steps of at most 10.
    ASSERT_GT(path.size(), 6u);
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i - 1] == from)
            continue; // the press happens here; the second walk starts from the same point
        EXPECT_LE(std::abs(path[i].x() - path[i - 1].x()), 10) << "step " << i;
        EXPECT_LE(std::abs(path[i].y() - path[i - 1].y()), 10) << "step " << i;
    }
    EXPECT_EQ(path.back(), to);
}

TEST_F(DragAndDrop, SmoothlyOnTheGuiThreadProcessesEventsBetweenTheSlowedSteps) {
    vel_setSlowdownOption(true);
    const QPoint from(100, 100), to(130, 100);
    for (bool smoothly : {true, false}) {
        // The pointer already stands on the start, so there is no walk before the press. The 30
        // pixels to the end take three steps, which makes five records with the press and the
        // release.
        QCursor::setPos(from);
        session.clear();
        size_t recordsWhenHandled = 0;
        bool handled = false;
        // A timer of 0 fires as soon as events are processed, so the count it stores tells how far
        // the drag had come: 2 stands for the press and the first step.
        QTimer::singleShot(0, [&] {
            handled = true;
            recordsWhenHandled = session.records().size();
        });
        Vel_Toolkit::dragAndDrop(from, to, smoothly);
        const size_t total = session.records().size();
        ASSERT_EQ(total, 5u) << "press, three steps, release";
        if (smoothly) {
            ASSERT_TRUE(handled) << "no events were processed during the walk";
            EXPECT_EQ(recordsWhenHandled, 2u) << "handled after the first step of the drag";
        } else {
            EXPECT_FALSE(handled) << "events were processed without smoothly";
        }
        // In the round without smoothly the timer is still waiting. It has to fire here, while the
        // locals it refers to exist, and not in the next round or after the test.
        QCoreApplication::processEvents();
    }
}

// A widget whose answers to a drag the test chooses.
class DropTaker : public QWidget {
public:
    using QWidget::QWidget;
    bool takesTheDrag = true; // accepts the drag's enter and moves
    bool takesTheDrop = true;
    int drops = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { answer(event, takesTheDrag); }
    void dragMoveEvent(QDragMoveEvent* event) override { answer(event, takesTheDrag); }
    void dropEvent(QDropEvent* event) override {
        // Counted before the answer, so a refused drop counts as well. The table expects 1 for a
        // target that was given the drop and refused it.
        ++drops;
        answer(event, takesTheDrop);
    }

private:
    // Enter and move events derive from QDropEvent, so one helper serves all three. A refusal has
    // to be said with ignore(), because a move may arrive already accepted.
    static void answer(QDropEvent* event, bool yes) {
        if (yes)
            event->acceptProposedAction();
        else
            event->ignore();
    }
};

// Stands in for Qt's drag machinery on the recording backend, as it serves a drag over one of
// the application's own windows: once the button is down, each move gives the window under the
// pointer an enter (the first time) and a move, the move taken in advance when the last one
// was; the release gives it the drop when the last move was taken, else a leave.
class DragMachinery {
public:
    // The observer keeps a pointer to this object, which must therefore stay alive and in place
    // for as long as records are sent.
    DragMachinery(Vel_RecordingSession& session, QWidget* window) : window_(window) {
        mime_.setText("clip");
        session.backend().setObserver(
            [this](const INPUT& record, bool accepted) { onRecord(record, accepted); });
    }

private:
    void onRecord(const INPUT& record, bool accepted) {
        // The drags of these cases are made on the GUI thread, where Qt delivers its events.
        if (!accepted || QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        if (record == kPress) {
            pressed_ = true;
        } else if (record == kRelease) {
            // A press released without a move in between has entered no window, so it ends with
            // neither a drop nor a leave.
            if (entered_)
                end();
            pressed_ = false;
        } else if (pressed_ && vel_isMove(record)) {
            // The records hold screen positions, while the events sent below need positions within
            // the window.
            move(window_->mapFromGlobal(vel_pixelOf(record)));
        }
    }

    void move(const QPoint& at) {
        // The events go to the native window and not to a widget, so that Qt itself picks the
        // widget under the point that accepts drops. The handle exists once the window has been
        // shown.
        QWindow* window = window_->windowHandle();
        if (!entered_) {
            entered_ = true;
            QDragEnterEvent enter(at, Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &enter);
            // The answer to the enter is the starting value for the first move, which follows in
            // the same call.
            taken_ = enter.isAccepted();
        }
        QDragMoveEvent moved(at, Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
        // Passes the last answer on as the default, so a widget that leaves a move unanswered
        // keeps it.
        if (taken_)
            moved.accept();
        QCoreApplication::sendEvent(window, &moved);
        taken_ = moved.isAccepted();
        // Kept for the drop, since the release record is compared as a constant and holds no
        // position.
        at_ = at;
    }

    void end() {
        QWindow* window = window_->windowHandle();
        if (taken_) {
            QDropEvent drop(at_, Qt::CopyAction, &mime_, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &drop);
        } else {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
        }
        entered_ = false;
    }

    QWidget* window_;
    // The events hold only a pointer to this data, so it lives as long as the machinery and not
    // just for one event.
    QMimeData mime_;
    bool pressed_ = false;
    bool entered_ = false;
    bool taken_ = false;
    QPoint at_;
};

enum class Form { TwoNames, NameAndOffset, Points };

struct DropCase {
    const char* name;
    Form form;
    bool drags; // the application makes a drag of the press and the moves
    bool targetTakesDrops;
    bool targetTakesTheDrag;
    bool targetTakesTheDrop;
    bool windowTakesDrops; // the destination's window, which Qt gives a drop the target refuses
    const char* reason;    // a piece of the reason; empty for a drag that went through
    int targetDrops;       // drop events the target was given
};

// GoogleTest finds this through the argument's namespace and prints the row's name in its messages
// instead of the bytes of the struct.
void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.name;
}

// Rows that drag nothing leave DragMachinery out, so the same records give no drag events; a
// reason is expected for this only when the destination was named and takes drops. A named
// destination has to take the drop itself, so a drop taken by the window around it gives a reason.
// With an offset no destination is named, and the window taking the drop counts as success.
const DropCase kDropCases[] = {
    {"TakenByTheDestination", Form::TwoNames, true, true, true, true, false, "", 1},
    {"DestinationTakesNoDrops", Form::TwoNames, true, false, true, true, false,
     "no drop: QWidget \"Target\" takes no drops", 0},
    {"DestinationRefusesTheDrag", Form::TwoNames, true, true, false, true, false,
     "no drop: QWidget \"Target\" did not accept the drag", 0},
    {"DestinationRefusesTheDrop", Form::TwoNames, true, true, true, false, false,
     "no drop: QWidget \"Target\" refused the drop", 1},
    {"TakenByTheWindowAroundTheDestination", Form::TwoNames, true, false, true, true, true,
     "the drop was taken by QWidget \"Win\", not by QWidget \"Target\"", 0},
    {"NoDragMadeWhereNoDropIsTaken", Form::TwoNames, false, false, true, true, false, "", 0},
    {"NoDragMadeWhereTheDestinationTakesDrops", Form::TwoNames, false, true, true, true, false,
     "no drag started: QWidget \"Target\" takes drops", 0},
    {"ByOffsetTakenWherever", Form::NameAndOffset, true, false, true, true, true, "", 0},
    {"ByOffsetNothingTookIt", Form::NameAndOffset, true, false, true, true, false,
     "no drop: nothing took the drag", 0},
    {"PointsTaken", Form::Points, true, true, true, true, false, "", 1},
    {"PointsDropRefused", Form::Points, true, true, true, false, false,
     "no drop: QWidget \"Target\" refused the drop", 1},
    {"PointsNoDragMade", Form::Points, false, true, true, true, false, "", 0},
};

class DropOutcomes : public testing::TestWithParam<DropCase> {
protected:
    void SetUp() override {
        // The window is a DropTaker too, because Qt offers a drag to the parent when the target
        // does not accept drops.
        window = std::make_unique<DropTaker>();
        window->setObjectName("Win");
        source = new QWidget(window.get());
        source->setObjectName("Source");
        source->setGeometry(10, 10, 40, 20);
        target = new DropTaker(window.get());
        target->setObjectName("Target");
        target->setGeometry(100, 60, 60, 40);
        window->setGeometry(200, 150, 300, 200);
        window->show();
    }

    QPoint centreOf(QWidget* widget) const { return widget->mapToGlobal(widget->rect().center()); }

    Vel_RecordingSession session;
    std::unique_ptr<DropTaker> window;
    QWidget* source = nullptr;
    DropTaker* target = nullptr;
};

TEST_P(DropOutcomes, TheReasonSaysWhyNoDropWasTakenAndTheEventsStayTheSame) {
    const DropCase& c = GetParam();
    // setAcceptDrops decides whether Qt considers a widget at all, while takesTheDrag and
    // takesTheDrop are the answers it gives when it is asked. The two lead to different reasons.
    window->setAcceptDrops(c.windowTakesDrops);
    target->setAcceptDrops(c.targetTakesDrops);
    target->takesTheDrag = c.targetTakesTheDrag;
    target->takesTheDrop = c.targetTakesTheDrop;
    // Declared outside the condition so that it stays alive while the drag below is sent.
    std::unique_ptr<DragMachinery> machinery;
    if (c.drags)
        machinery = std::make_unique<DragMachinery>(session, window.get());
    const QPoint from = centreOf(source), to = centreOf(target);
    // A success clears what an earlier call left.
    Vel_Toolkit::Detail::setFailureReason("an earlier failure");

    switch (c.form) {
    case Form::TwoNames:
        Vel_Toolkit::dragAndDrop("Win.Source", "Win.Target", QPoint(), false);
        break;
    case Form::NameAndOffset:
        // The difference of the two centres is the offset from the source, so all three forms drag
        // between the same points and can share one expected list.
        Vel_Toolkit::dragAndDrop("Win.Source", to - from, false);
        break;
    case Form::Points:
        Vel_Toolkit::dragAndDrop(from, to, false);
        break;
    }

    const QString reason = Vel_Toolkit::lastFailureReason();
    if (*c.reason == '\0') {
        EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
    } else {
        // The reason opens with the call, and the two forms that name their source put that name
        // in it.
        EXPECT_TRUE(reason.startsWith(c.form == Form::Points ? "dragAndDrop: "
                                                             : "dragAndDrop(\"Win.Source\"): "))
            << reason.toStdString();
        EXPECT_NE(reason.indexOf(c.reason), -1) << reason.toStdString();
    }
    EXPECT_EQ(session.records(), plainDrag(from, to)) << "a refused drop sends what any drag does";
    EXPECT_EQ(target->drops, c.targetDrops) << "each drop is given to its widget once";
}

INSTANTIATE_TEST_SUITE_P(Table, DropOutcomes, testing::ValuesIn(kDropCases),
                         [](const testing::TestParamInfo<DropCase>& info) {
                             // The name becomes part of the test's name, so a new row needs a
                             // unique one made of letters and digits only.
                             return std::string(info.param.name);
                         });

} // namespace
