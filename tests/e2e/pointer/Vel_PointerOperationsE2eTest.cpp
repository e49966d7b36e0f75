// The pointer functions in the sample application's automation task, with real XTest events.
#include "Vel_InputTap.h"
#include "Vel_SampleAppTest.h"
#include "Vel_ToolkitTestSupport.h"

#include "Vel_FailureReason.h"
#include "Vel_PointerOperations.h"
#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"

#include "Rox_RevealButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>
#include <memory>

namespace {

constexpr Vel_MouseDevice::MouseButton LeftButton = Vel_MouseDevice::LeftButton;

// Compared with the whole of dwFlags, so a record that carries any further flag fails the walk
// test.
const unsigned kAbsoluteMove = 0xC001;

// Turns a record's absolute coordinates, 65536 units across the primary screen, back into pixels.
// The division truncates: on a screen 1920 wide, dx 32768 gives 960 but 32767 gives 959. The
// product is widened first so that it cannot overflow an int.
QPoint pixelOf(const Vel_Platform::INPUT& record) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    return {static_cast<int>(static_cast<long long>(record.mi.dx) * screen.width() / 65536),
            static_cast<int>(static_cast<long long>(record.mi.dy) * screen.height() / 65536)};
}

// Tests judge a click by window->events(), compared as a whole list, so a click that arrives twice
// or reaches another widget fails as well.
class PointerOperationsE2e : public Vel_SampleAppTest {
protected:
    // Popups can be nested and activePopupWidget() names one at a time, so the loop goes on until
    // none is left; an open popup would take the next test's input.
    void TearDown() override {
        // Close whatever popup a failed step left open.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // In global coordinates, as QCursor::pos() reports them. QRect rounds down: a widget 100 wide
    // has its centre at x 49.
    QPoint centreOf(QWidget* widget) const { return widget->mapToGlobal(widget->rect().center()); }
};

// The quotes ask for the button by its text; its object name, ApplyButton, shows up only in the
// event.
TEST_F(PointerOperationsE2e, LeftClickByQuotedTextFiresTheMnemonicButton) {
    inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("MainWindow.'Apply'")); });
    // The release may reach the application after the click's settle on a busy machine.
    vel_waitUntil([&] { return !window->events().isEmpty(); });
    EXPECT_EQ(window->events(), QStringList{"clicked:ApplyButton"});
}

TEST_F(PointerOperationsE2e, RightClickOpensTheContextMenu) {
    inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::mouseRightClick("MainWindow.ContextArea")); });
    // The press may reach the application after the click's settle on a busy machine.
    vel_waitUntil([&] { return QApplication::activePopupWidget() == window->contextMenu(); });
    // The menu is still open when the test ends; TearDown closes it.
    EXPECT_EQ(QApplication::activePopupWidget(), window->contextMenu());
    EXPECT_EQ(window->events(), QStringList{"contextMenu:ContextArea"});
}

TEST_F(PointerOperationsE2e, DoubleClickOnAListItemStartsItsEditor) {
    QListWidget* list = window->clipList();
    QListWidgetItem* item = list->item(1);
    // visualItemRect() is relative to the viewport, not to the list with its frame, so the
    // viewport does the mapping.
    const QPoint at = list->viewport()->mapToGlobal(list->visualItemRect(item).center());
    inAutomationTask([&] {
        EXPECT_TRUE(
            Vel_Toolkit::mouseDoubleClick(Rox_PointOfInterest(list->viewport(), at), LeftButton));
    });
    // Item views make their editors children of the viewport, so finding a line edit there proves
    // that editing began.
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "no editor opened on the item";
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "Clip B");
}

TEST_F(PointerOperationsE2e, ClickAtAPointClicksWhatIsThere) {
    auto* ok = window->findChild<QPushButton*>("OkButton");
    inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::AMouseClick(centreOf(ok), LeftButton, 1)); });
    // The release may reach the application after the click's settle on a busy machine.
    vel_waitUntil([&] { return !window->events().isEmpty(); });
    EXPECT_EQ(window->events(), QStringList{"clicked:OkButton"});
    // The click leaves the pointer where it was made, at exactly the requested pixel.
    EXPECT_EQ(QCursor::pos(), centreOf(ok));
}

// The X server would clamp a point beyond the screen to its edge and the click would land
// there: such a click or move fails with the point in its reason, and nothing is sent.
TEST_F(PointerOperationsE2e, AClickOrMoveToAPointOnNoScreenSendsNothing) {
    auto* ok = window->findChild<QPushButton*>("OkButton");
    const QPoint start = centreOf(ok);
    inAutomationTask([&] { ASSERT_TRUE(Vel_Toolkit::AMouseMove(start)); });
    // The tap is made only after the pointer has arrived, so this first move is not among its
    // records.
    ASSERT_TRUE(vel_waitUntil([&] { return QCursor::pos() == start; }));
    Vel_InputTap tap;
    // Only x is off the screen here, which shows that one bad coordinate is enough for a refusal.
    const QPoint beyond(100000, start.y());
    const QPoint before(-5000, 40);
    QString clickReason;
    QString moveReason;
    inAutomationTask([&] {
        EXPECT_FALSE(Vel_Toolkit::AMouseClick(beyond, LeftButton, 1));
        // Copied at once, because the failing move below sets a reason of its own.
        clickReason = Vel_Toolkit::lastFailureReason();
        EXPECT_FALSE(Vel_Toolkit::AMouseMove(before));
        moveReason = Vel_Toolkit::lastFailureReason();
    });
    EXPECT_TRUE(tap.records().empty());
    EXPECT_TRUE(clickReason.contains(QStringLiteral("(100000, %1)").arg(start.y())))
        << clickReason.toStdString();
    EXPECT_TRUE(moveReason.contains("(-5000, 40)")) << moveReason.toStdString();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The reason also names the last valid pixel: (1919, 1079) on a screen of 1920 by 1080.
    EXPECT_TRUE(moveReason.contains(
        QStringLiteral("(%1, %2)").arg(screen.width() - 1).arg(screen.height() - 1)))
        << moveReason.toStdString();
    // Lets anything already queued be delivered first, so that a stray click would show in the
    // checks below.
    QApplication::processEvents();
    EXPECT_EQ(QCursor::pos(), start);
    EXPECT_TRUE(window->events().isEmpty());
}

TEST_F(PointerOperationsE2e, RevealShowsTheHiddenPanelOnceAndThenLeavesItAlone) {
    ASSERT_FALSE(window->detailsPanel()->isVisible());
    Vel_InputTap tap;
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::revealWidget("MainWindow.RevealButton"));
        EXPECT_TRUE(window->detailsPanel()->isVisible());
        // Drops the records of the first reveal, so whatever the tap holds afterwards comes from
        // the second.
        tap.clear();
        EXPECT_TRUE(Vel_Toolkit::revealWidget("MainWindow.RevealButton"));
    });
    EXPECT_TRUE(tap.records().empty()) << "the second reveal sent events";
    EXPECT_TRUE(window->detailsPanel()->isVisible());
    // A single entry: the second call neither hid the panel nor showed it again.
    EXPECT_EQ(window->events(), QStringList{"revealed:DetailsPanel"});
}

TEST_F(PointerOperationsE2e, AClickOnANameThatMatchesNothingSendsNothing) {
    Vel_InputTap tap;
    inAutomationTask([&] {
        EXPECT_FALSE(Vel_Toolkit::mouseLeftClick("MainWindow.NoSuchWidget"));
        // This name does match a widget, so the refusal comes from its type and not from the
        // lookup.
        EXPECT_FALSE(Vel_Toolkit::revealWidget("MainWindow.ApplyButton")) << "not a reveal button";
    });
    EXPECT_TRUE(tap.records().empty());
    EXPECT_TRUE(window->events().isEmpty());
}

TEST_F(PointerOperationsE2e, WithTheSlowdownOptionTheMoveWalksInSmallSteps) {
    auto* apply = window->findChild<QPushButton*>("ApplyButton");
    QCursor::setPos(700, 650);
    // The walk is measured from this point, so the pointer must be there before the move begins.
    ASSERT_TRUE(vel_waitUntil([] { return QCursor::pos() == QPoint(700, 650); }));
    Vel_InputTap tap;
    vel_setSlowdownOption(true);
    inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::mouseMove("MainWindow.ApplyButton")); });
    // Switched off again before the first assertion that can leave the test, so the option does
    // not slow the tests that follow.
    vel_setSlowdownOption(false);

    // The path begins at the starting point, so the first step is measured like the others.
    std::vector<QPoint> path{QPoint(700, 650)};
    for (const Vel_Platform::INPUT& record : tap.records()) {
        ASSERT_EQ(record.mi.dwFlags, kAbsoluteMove);
        path.push_back(pixelOf(record));
    }
    // The start counts as one point, so at least three recorded moves are needed.
    ASSERT_GT(path.size(), 3u) << "the pointer jumped instead of walking";
    for (size_t i = 1; i < path.size(); ++i) {
        // The limit holds for each axis separately: from (700, 650) a step to (690, 640) passes,
        // one to (689, 640) does not.
        EXPECT_LE(std::abs(path[i].x() - path[i - 1].x()), 10) << "step " << i;
        EXPECT_LE(std::abs(path[i].y() - path[i - 1].y()), 10) << "step " << i;
    }
    // Checked twice: the last record must aim at the centre, and the real pointer must have ended
    // there.
    EXPECT_EQ(path.back(), centreOf(apply));
    EXPECT_EQ(QCursor::pos(), centreOf(apply));
}

} // namespace
