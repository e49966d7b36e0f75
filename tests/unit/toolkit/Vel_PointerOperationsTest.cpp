// The pointer functions on the recording backend: their records, settles and pointer waits.
#include "Vel_ToolkitTestSupport.h"

#include "Vel_FailureReason.h"
#include "Vel_PointerOperations.h"
#include "Vel_WidgetAddressing.h"

#include "Rox_RevealButton.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Vel_Platform::INPUT;

constexpr Vel_MouseDevice::MouseButton Left = Vel_MouseDevice::LeftButton;
constexpr Vel_MouseDevice::MouseButton Right = Vel_MouseDevice::RightButton;
const unsigned kMove = 0xC001;

// Absolute coordinates as the device computes them for the 1920 x 1080 recording screen.
INPUT moveRecord(const QPoint& p) {
    const double sx = 65536.0 / 1920, sy = 65536.0 / 1080;
    return vel_mouseRecord(static_cast<int>(p.x() * sx + sx * 0.5),
                           static_cast<int>(p.y() * sy + sy * 0.5), kMove);
}
INPUT button(unsigned flags) {
    return vel_mouseRecord(0, 0, flags);
}

class PointerOperations : public testing::Test {
protected:
    void SetUp() override {
        session.moveCursorWithRecords();
        QCursor::setPos(0, 0);
        window = std::make_unique<QWidget>();
        window->setObjectName("Window");
        auto* layout = new QVBoxLayout(window.get());
        auto* ok = new QPushButton("&OK");
        ok->setObjectName("OkButton");
        reveal = new Rox_RevealButton;
        reveal->setObjectName("Reveal");
        panel = new QWidget;
        reveal->setPanel(panel);
        layout->addWidget(ok);
        layout->addWidget(reveal);
        layout->addWidget(panel);
        window->setGeometry(100, 100, 300, 200);
        window->show();
        okCentre = ok->mapToGlobal(ok->rect().center());
        yields.reset();
    }
    void TearDown() override { vel_setSlowdownOption(false); }

    Vel_RecordingSession session;
    Vel_YieldCounter yields;
    std::unique_ptr<QWidget> window;
    Rox_RevealButton* reveal = nullptr;
    QWidget* panel = nullptr;
    QPoint okCentre;
};

TEST_F(PointerOperations, ClickByNameMovesClicksAndSettlesLong) {
    EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("Window.OkButton"));
    EXPECT_EQ(session.records(),
              (std::vector<INPUT>{moveRecord(okCentre), button(0x0002), button(0x0004)}));
    EXPECT_EQ(yields.count(), 1u + 101u) << "one pointer-wait pass, then the long settle";
}

TEST_F(PointerOperations, ClickCountZeroOnlyMoves) {
    EXPECT_TRUE(Vel_Toolkit::mouseClick("Window.OkButton", Left, 0));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{moveRecord(okCentre)}));
    EXPECT_EQ(yields.count(), 102u);
}

TEST_F(PointerOperations, RightClickAndDoubleClicks) {
    EXPECT_TRUE(Vel_Toolkit::mouseRightClick("Window.OkButton"));
    EXPECT_EQ(session.records(),
              (std::vector<INPUT>{moveRecord(okCentre), button(0x0008), button(0x0010)}));
    session.clear();
    EXPECT_TRUE(Vel_Toolkit::mouseLeftDoubleClick("Window.OkButton"));
    EXPECT_EQ(session.records(),
              (std::vector<INPUT>{moveRecord(okCentre), button(0x0002), button(0x0004),
                                  button(0x0002), button(0x0004)}));
}

TEST_F(PointerOperations, ClickAtAPointTwiceAndItsRereadingSettle) {
    const QPoint at(40, 50);
    EXPECT_TRUE(Vel_Toolkit::AMouseClick(at, Left, 2));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{moveRecord(at), button(0x0002), button(0x0004),
                                                     button(0x0002), button(0x0004)}));
    EXPECT_EQ(yields.count(), 1u + 101u);
}

// A point on no screen: nothing sent, no pointer wait, a reason with the point and the screens.
// (The window system would clamp the point and the click would land on the edge.)
TEST_F(PointerOperations, PointsOnNoScreenAreRefusedWithNothingSent) {
    struct Case {
        QPoint point;
        bool click;
        const char* where;
    };
    const Case cases[] = {{QPoint(100000, 75), true, "(100000, 75)"},
                          {QPoint(-5000, 40), false, "(-5000, 40)"},
                          {QPoint(1920, 1079), true, "(1920, 1079)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        yields.reset();
        const bool result =
            c.click ? Vel_Toolkit::AMouseClick(c.point, Left, 1) : Vel_Toolkit::AMouseMove(c.point);
        EXPECT_FALSE(result);
        const std::string reason = Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_NE(reason.find(c.click ? "AMouseClick" : "AMouseMove"), std::string::npos) << reason;
        EXPECT_NE(reason.find(std::string("no screen holds the point ") + c.where),
                  std::string::npos)
            << reason;
        EXPECT_NE(reason.find("the screens span (0, 0) to (1919, 1079)"), std::string::npos)
            << reason;
        EXPECT_EQ(session.backend().offeredCount(), 0);
        // A click still settles after its refusal, as any click does; the move waits for nothing.
        EXPECT_EQ(yields.count(), c.click ? 101u : 0u);
    }
}

// A named target whose point lies beyond the screens: refused the same way, without a pointer
// wait or a walk (slowdown on), before its click's settle.
TEST_F(PointerOperations, ANamedTargetOnNoScreenIsRefusedWithoutAWait) {
    session.backend().setScreenSize(okCentre.x(), 1080);
    vel_setSlowdownOption(true);
    EXPECT_FALSE(Vel_Toolkit::mouseMove(QString("Window.OkButton")));
    const std::string reason = Vel_Toolkit::lastFailureReason().toStdString();
    EXPECT_NE(reason.find("mouseMove(\"Window.OkButton\")"), std::string::npos) << reason;
    EXPECT_NE(reason.find("no screen holds the point"), std::string::npos) << reason;
    EXPECT_EQ(yields.count(), 0u);
    EXPECT_FALSE(Vel_Toolkit::mouseLeftClick("Window.OkButton"));
    EXPECT_EQ(session.backend().offeredCount(), 0);
}

// An application pairs a press with the last one of the same button when it comes within the
// double-click interval and the pointer has not been further than the double-click distance from
// that press since: a press next to it at another place leaves the place first, and comes back.
TEST_F(PointerOperations, APressNextToTheLastOneAtAnotherPlaceLeavesThatPlaceFirst) {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(60000); // what happens in between takes no part
    const int away = hints->mouseDoubleClickDistance() + 1;
    const QPoint first(40, 50);
    const QPoint next = first + QPoint(away - 1, 0);
    const QPoint far(240, 350);
    EXPECT_TRUE(Vel_Toolkit::AMouseClick(first, Left, 1));
    session.clear();
    EXPECT_TRUE(Vel_Toolkit::AMouseClick(next, Left, 1));
    EXPECT_EQ(session.records(),
              (std::vector<INPUT>{moveRecord(next), moveRecord(next + QPoint(away, 0)),
                                  moveRecord(next), button(0x0002), button(0x0004)}));
    // The same place again (a double click's second half), far away, another button: no detour.
    session.clear();
    EXPECT_TRUE(Vel_Toolkit::AMouseClick(next, Left, 1));
    EXPECT_TRUE(Vel_Toolkit::AMouseClick(far, Left, 1));
    EXPECT_TRUE(Vel_Toolkit::AMouseClick(far + QPoint(1, 1), Right, 1));
    EXPECT_EQ(session.records(),
              (std::vector<INPUT>{moveRecord(next), button(0x0002), button(0x0004), moveRecord(far),
                                  button(0x0002), button(0x0004), moveRecord(far + QPoint(1, 1)),
                                  button(0x0008), button(0x0010)}));
    hints->setMouseDoubleClickInterval(interval);
}

TEST_F(PointerOperations, MissingTargets) {
    // A name that matches nothing: nothing sent, no settle.
    EXPECT_FALSE(Vel_Toolkit::mouseLeftClick("Window.Nothing"));
    EXPECT_FALSE(Vel_Toolkit::mouseLeftDoubleClick("Window.Nothing"));
    EXPECT_FALSE(Vel_Toolkit::mouseMove(QString("Window.Nothing")));
    EXPECT_EQ(yields.count(), 0u);
    // An empty point of interest: a click still settles, a double-click does not.
    EXPECT_FALSE(Vel_Toolkit::mouseClick(Rox_PointOfInterest(), Left, 1));
    EXPECT_EQ(yields.count(), 101u);
    EXPECT_FALSE(Vel_Toolkit::mouseDoubleClick(Rox_PointOfInterest(), Left));
    EXPECT_FALSE(Vel_Toolkit::mousePress(Rox_PointOfInterest(), Left));
    EXPECT_EQ(yields.count(), 101u);
    EXPECT_TRUE(session.records().empty());
}

TEST_F(PointerOperations, HiddenWidgetsAreNotTargets) {
    window->findChild<QPushButton*>("OkButton")->hide();
    EXPECT_FALSE(Vel_Toolkit::mouseLeftClick("Window.OkButton"));
    EXPECT_TRUE(session.records().empty());
}

TEST_F(PointerOperations, PressLeavesTheButtonDownWithoutSettling) {
    EXPECT_TRUE(Vel_Toolkit::mousePress(Vel_Toolkit::find("Window.OkButton", nullptr), Right));
    EXPECT_TRUE(Vel_Toolkit::mouseRelease(Right));
    EXPECT_EQ(session.records(),
              (std::vector<INPUT>{moveRecord(okCentre), button(0x0008), button(0x0010)}));
    EXPECT_EQ(yields.count(), 1u) << "only the pointer wait";
}

TEST_F(PointerOperations, ARefusedMoveSendsNoButtonEvent) {
    session.backend().refuseRecord(1);
    EXPECT_FALSE(Vel_Toolkit::mouseLeftClick("Window.OkButton"));
    EXPECT_TRUE(session.records().empty());
    EXPECT_EQ(session.backend().offeredCount(), 1);
    ASSERT_EQ(session.reports().size(), 1u);
    EXPECT_EQ(session.reports()[0].line, 249);
}

TEST_F(PointerOperations, PointerWaitGivesUpAfterItsBoundWhenTheCursorNeverArrives) {
    session.backend().setObserver({});
    EXPECT_TRUE(Vel_Toolkit::mouseMove(QString("Window.OkButton")));
    EXPECT_EQ(yields.count(), 10000u);
    yields.reset();
    EXPECT_TRUE(Vel_Toolkit::AMouseMove(QPoint(5, 5)));
    EXPECT_EQ(yields.count(), 2000u);
}

TEST_F(PointerOperations, RevealClicksOnlyAHiddenPanelsButton) {
    EXPECT_TRUE(Vel_Toolkit::revealWidget("Window.Reveal"));
    EXPECT_EQ(session.records().size(), 3u) << "move, press, release";
    reveal->setChecked(true);
    session.clear();
    EXPECT_TRUE(Vel_Toolkit::revealWidget("Window.Reveal"));
    EXPECT_TRUE(session.records().empty());
    EXPECT_FALSE(Vel_Toolkit::revealWidget("Window.OkButton"));
    EXPECT_FALSE(Vel_Toolkit::revealWidget("Window.Nothing"));
    EXPECT_TRUE(session.records().empty());
}

TEST_F(PointerOperations, WithTheSlowdownOptionTheMoveWalksFirst) {
    vel_setSlowdownOption(true);
    QCursor::setPos(0, 0);
    EXPECT_TRUE(Vel_Toolkit::mouseMove(QString("Window.OkButton")));
    const std::vector<INPUT> records = session.records();
    ASSERT_GE(records.size(), 3u);
    QPoint previous(0, 0);
    for (size_t i = 0; i + 1 < records.size(); ++i) {
        const QPoint step(static_cast<int>(records[i].mi.dx * 1920LL / 65536),
                          static_cast<int>(records[i].mi.dy * 1080LL / 65536));
        EXPECT_LE(std::abs(step.x() - previous.x()), 10) << "step " << i;
        EXPECT_LE(std::abs(step.y() - previous.y()), 10) << "step " << i;
        previous = step;
    }
    EXPECT_EQ(records.back(), moveRecord(okCentre)) << "the final move lands on the target";
    const unsigned long long steps = records.size() - 1;
    EXPECT_EQ(yields.count(), steps * 2000 + 10000) << "2000 per step, then every wait pass";
}

// Right before each press: another application's window on top, or a widget of ours other
// than the target at the point, means no press and false; the move and the settles stay.
TEST_F(PointerOperations, NoPressWhereAnotherWindowCoversTheTarget) {
    session.backend().simulateCoveredByForeignWindow(true);
    EXPECT_FALSE(Vel_Toolkit::mouseLeftClick("Window.OkButton"));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{moveRecord(okCentre)}));
    EXPECT_EQ(yields.count(), 1u + 101u) << "the pointer wait and the long settle, as before";
    EXPECT_TRUE(Vel_Toolkit::lastFailureReason().contains("of another application"))
        << Vel_Toolkit::lastFailureReason().toStdString();
    session.clear();
    EXPECT_FALSE(Vel_Toolkit::mouseLeftDoubleClick("Window.OkButton"));
    EXPECT_FALSE(Vel_Toolkit::mousePress(Vel_Toolkit::find("Window.OkButton", nullptr), Left));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{moveRecord(okCentre), moveRecord(okCentre)}));

    // The forms that take a screen point click it as they always did.
    session.clear();
    EXPECT_TRUE(Vel_Toolkit::AMouseClick(okCentre, Left, 1));
    EXPECT_EQ(session.records(),
              (std::vector<INPUT>{moveRecord(okCentre), button(0x0002), button(0x0004)}));
}

TEST_F(PointerOperations, NoPressWhereAnotherWidgetOfOursLiesOverThePoint) {
    auto* over = new QWidget(window.get());
    over->setObjectName("Over");
    auto* ok = window->findChild<QPushButton*>("OkButton");
    over->setGeometry(ok->geometry());
    over->show();
    over->raise();
    EXPECT_FALSE(Vel_Toolkit::mouseLeftClick("Window.OkButton"));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{moveRecord(okCentre)}));
    EXPECT_TRUE(Vel_Toolkit::lastFailureReason().contains("QWidget \"Over\""))
        << Vel_Toolkit::lastFailureReason().toStdString();
    // A point on a child of the target is on the target.
    over->setParent(ok);
    over->setGeometry(ok->rect());
    over->show();
    session.clear();
    EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("Window.OkButton"));
    EXPECT_EQ(session.records(),
              (std::vector<INPUT>{moveRecord(okCentre), button(0x0002), button(0x0004)}));
}

} // namespace
