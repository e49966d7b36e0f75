// Refusing each record in turn of every pointer operation that sends more than one record.
#include "Vel_FaultTable.h"

#include "Vel_MouseDevice.h"
#include "Vel_PointerOperations.h"
#include "Vel_WidgetAddressing.h"

#include "Rox_RevealButton.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr Vel_MouseDevice::MouseButton Left = Vel_MouseDevice::LeftButton;
constexpr Vel_MouseDevice::MouseButton Middle = Vel_MouseDevice::MiddleButton;
constexpr Vel_MouseDevice::MouseButton Right = Vel_MouseDevice::RightButton;

// Where the slowed moves start: five 10-pixel steps away from the OK button (then the move).
const QPoint kWalkOffset(-35, 42);

Rox_PointOfInterest okButton() {
    return Vel_Toolkit::find("Window.OkButton", nullptr);
}

QPoint okCentre() {
    return okButton().getScreenCoordinates();
}

class PointerFaults : public testing::TestWithParam<Vel_FaultCase> {
protected:
    static void SetUpTestSuite() {
        window = new QWidget;
        window->setObjectName("Window");
        auto* layout = new QVBoxLayout(window);
        auto* ok = new QPushButton("&OK");
        ok->setObjectName("OkButton");
        auto* reveal = new Rox_RevealButton;
        reveal->setObjectName("Reveal");
        auto* panel = new QWidget;
        reveal->setPanel(panel);
        layout->addWidget(ok);
        layout->addWidget(reveal);
        layout->addWidget(panel);
        window->setGeometry(300, 300, 300, 200);
        window->show();
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    void SetUp() override { session.moveCursorWithRecords(); }
    void TearDown() override { vel_setSlowdownOption(false); }

    static QWidget* window;
    Vel_RecordingSession session;
};

QWidget* PointerFaults::window = nullptr;

const std::vector<Vel_FaultCase> kPointerCases = {
    {"mouseLeftClickByName", [] { return Vel_Toolkit::mouseLeftClick("Window.OkButton"); }, 3},
    {"mouseClickByNameRightTwice",
     [] { return Vel_Toolkit::mouseClick("Window.OkButton", Right, 2); }, 5},
    {"mouseClickOfAPointOfInterestMiddle",
     [] { return Vel_Toolkit::mouseClick(okButton(), Middle, 1); }, 3},
    {"AMouseClickTwice", [] { return Vel_Toolkit::AMouseClick(QPoint(40, 50), Left, 2); }, 5},
    {"mouseLeftDoubleClickByName",
     [] { return Vel_Toolkit::mouseLeftDoubleClick("Window.OkButton"); }, 5},
    {"mouseDoubleClickOfAPointOfInterestRight",
     [] { return Vel_Toolkit::mouseDoubleClick(okButton(), Right); }, 5},
    {"mousePress", [] { return Vel_Toolkit::mousePress(okButton(), Left); }, 2},
    {"revealWidget", [] { return Vel_Toolkit::revealWidget("Window.Reveal"); }, 3},
    // 65 pixels across and 20 down: seven steps, the last one onto the end point.
    {"deviceWalk",
     [] {
         return Vel_MouseDevice::mouse().walk(
             QPoint(100, 100), QPoint(165, 80), [] { QCoreApplication::processEvents(); }, true);
     },
     7},
};

TEST_P(PointerFaults, EveryRefusedRecordEndsTheSequenceWithItsReport) {
    vel_checkEveryRefusal(session, GetParam(), [] { QCursor::setPos(0, 0); });
}

INSTANTIATE_TEST_SUITE_P(Table, PointerFaults, testing::ValuesIn(kPointerCases),
                         Vel_FaultCaseName());

// With the slowdown option the pointer walks before the move; the walk's steps are paced and
// their result is not used, so a refused step ends the walk and the final move still goes out.
const std::vector<Vel_FaultCase> kSlowedCases = {
    {"mouseMoveByName", [] { return Vel_Toolkit::mouseMove(QString("Window.OkButton")); }, 6,
     Vel_AfterRefusal::StopsWalkThenMoves, true},
    {"AMouseMove", [] { return Vel_Toolkit::AMouseMove(okCentre()); }, 6,
     Vel_AfterRefusal::StopsWalkThenMoves, true},
};

class SlowedPointerFaults : public PointerFaults {};

TEST_P(SlowedPointerFaults, ARefusedWalkStepEndsTheWalkAndTheMoveStillLands) {
    vel_setSlowdownOption(true);
    vel_checkEveryRefusal(session, GetParam(), [] { QCursor::setPos(okCentre() + kWalkOffset); });
}

INSTANTIATE_TEST_SUITE_P(Table, SlowedPointerFaults, testing::ValuesIn(kSlowedCases),
                         Vel_FaultCaseName());

} // namespace
