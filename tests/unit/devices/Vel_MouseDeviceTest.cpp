// Mouse device: button records, the pixel-to-absolute conversion, walks and the reports.
#include <Vel_FailureReason.h>
#include <Vel_MouseDevice.h>

#include <Vel_RecordingSession.h>

#include <QCoreApplication>
#include <QPoint>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vel_Platform::INPUT;

constexpr unsigned kAbsoluteMove = 0xC001;

const Vel_AssertReport kPressInvalid{
    "0 && \"Vel_MouseDevice::press - Did not pass a valid mouse button to press!\"",
    "Vel_MouseDevice", 68};
const Vel_AssertReport kPressFailed{"0 && \"Vel_MouseDevice::press - Failed to send mouse input!\"",
                                    "Vel_MouseDevice", 80};
const Vel_AssertReport kReleaseInvalid{
    "0 && \"Vel_MouseDevice::release - Did not pass a valid mouse button to release!\"",
    "Vel_MouseDevice", 156};
const Vel_AssertReport kReleaseFailed{
    "0 && \"Vel_MouseDevice::release - Failed to send mouse input!\"", "Vel_MouseDevice", 168};
const Vel_AssertReport kMoveFailed{"0 && \"Vel_MouseDevice::move - Failed to send mouse input!\"",
                                   "Vel_MouseDevice", 249};

Vel_MouseDevice::MouseButton button(int value) {
    return static_cast<Vel_MouseDevice::MouseButton>(value);
}

class MouseDevice : public testing::Test {
protected:
    // What `move` sends for each of `points`, one after another.
    std::vector<INPUT> movesTo(const std::vector<QPoint>& points) {
        session.clear();
        for (const QPoint& point : points)
            EXPECT_TRUE(mouse.move(point));
        std::vector<INPUT> sent = session.records();
        session.clear();
        return sent;
    }

    Vel_RecordingSession session;
    Vel_MouseDevice& mouse = Vel_MouseDevice::mouse();
};

TEST_F(MouseDevice, IsOneObject) {
    EXPECT_EQ(&Vel_MouseDevice::mouse(), &mouse);
}

TEST_F(MouseDevice, ButtonsMapToTheirDownAndUpFlags) {
    struct Case {
        int value;
        unsigned down;
        unsigned up;
    };
    const Case cases[] = {{1, 0x0002, 0x0004}, {2, 0x0020, 0x0040}, {3, 0x0008, 0x0010}};
    EXPECT_EQ(Vel_MouseDevice::LeftButton, 1);
    EXPECT_EQ(Vel_MouseDevice::MiddleButton, 2);
    EXPECT_EQ(Vel_MouseDevice::RightButton, 3);
    for (const Case& c : cases) {
        session.clear();
        EXPECT_TRUE(mouse.press(button(c.value)));
        EXPECT_TRUE(mouse.release(button(c.value)));
        EXPECT_EQ(session.records(),
                  (std::vector<INPUT>{vel_mouseRecord(0, 0, c.down), vel_mouseRecord(0, 0, c.up)}))
            << "button " << c.value;
        EXPECT_TRUE(session.reports().empty());
    }
}

TEST_F(MouseDevice, InvalidButtonsSendNothingAndAreReported) {
    for (int value : {0, 4, -1}) {
        session.clear();
        EXPECT_FALSE(mouse.press(button(value)));
        EXPECT_FALSE(mouse.release(button(value)));
        EXPECT_EQ(session.backend().offeredCount(), 0) << "button " << value;
        EXPECT_EQ(session.reports(),
                  (std::vector<Vel_AssertReport>{kPressInvalid, kReleaseInvalid}))
            << "button " << value;
    }
}

TEST_F(MouseDevice, RefusedInputIsReportedAndFails) {
    session.backend().refuseAll(true);
    EXPECT_FALSE(mouse.press(Vel_MouseDevice::LeftButton));
    EXPECT_FALSE(mouse.release(Vel_MouseDevice::RightButton));
    EXPECT_FALSE(mouse.move(QPoint(5, 5)));
    EXPECT_EQ(session.backend().offeredCount(), 3);
    EXPECT_EQ(session.reports(),
              (std::vector<Vel_AssertReport>{kPressFailed, kReleaseFailed, kMoveFailed}));
}

TEST_F(MouseDevice, MoveSendsTheCentreOfThePixelTruncated) {
    struct Case {
        int width;
        int height;
        QPoint pixel;
        int dx;
        int dy;
    };
    const Case cases[] = {
        {1920, 1080, QPoint(0, 0), 17, 30},
        {1920, 1080, QPoint(1919, 1079), 65518, 65505},
        {1920, 1080, QPoint(960, 540), 32785, 32798},
        {800, 600, QPoint(799, 0), 65495, 54},
    };
    for (const Case& c : cases) {
        session.clear();
        session.backend().setScreenSize(c.width, c.height);
        EXPECT_TRUE(mouse.move(c.pixel));
        EXPECT_EQ(session.records(),
                  (std::vector<INPUT>{vel_mouseRecord(c.dx, c.dy, kAbsoluteMove)}))
            << c.width << "x" << c.height << " pixel " << c.pixel.x() << "," << c.pixel.y();
    }
}

// The window system would clamp a point off the screens to their edge: such a move, or a walk
// to such a point, sends nothing and fails with a reason that names the point and the screens.
TEST_F(MouseDevice, MovesToAPointOnNoScreenSendNothing) {
    struct Case {
        int width;
        int height;
        QPoint point;
    };
    const Case cases[] = {
        {1920, 1080, QPoint(-1, 0)},      {1920, 1080, QPoint(0, -1)},
        {1920, 1080, QPoint(1920, 0)},    {1920, 1080, QPoint(0, 1080)},
        {1920, 1080, QPoint(100000, 75)}, {1920, 1080, QPoint(INT_MAX, INT_MIN)},
        {800, 600, QPoint(800, 599)},
    };
    for (const Case& c : cases) {
        session.clear();
        session.backend().setScreenSize(c.width, c.height);
        const std::string where =
            "(" + std::to_string(c.point.x()) + ", " + std::to_string(c.point.y()) + ")";
        const std::string screens = "the screens span (0, 0) to (" + std::to_string(c.width - 1) +
                                    ", " + std::to_string(c.height - 1) + ")";
        EXPECT_FALSE(mouse.move(c.point)) << where;
        const std::string moveReason = Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_NE(moveReason.find("Vel_MouseDevice::move"), std::string::npos) << moveReason;
        EXPECT_NE(moveReason.find("no screen holds the point " + where), std::string::npos)
            << moveReason;
        EXPECT_NE(moveReason.find(screens), std::string::npos) << moveReason;
        int calls = 0;
        EXPECT_FALSE(mouse.walk(
            QPoint(10, 10), c.point, [&] { ++calls; }, true))
            << where;
        EXPECT_NE(Vel_Toolkit::lastFailureReason().toStdString().find("Vel_MouseDevice::walk"),
                  std::string::npos);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(session.backend().offeredCount(), 0) << where;
        EXPECT_TRUE(session.reports().empty()) << "not a refusal of the input service";
    }
}

TEST_F(MouseDevice, MoveReadsTheScreenSizeAfreshEachTime) {
    EXPECT_TRUE(mouse.move(QPoint(0, 0)));
    session.backend().setScreenSize(1024, 768);
    EXPECT_TRUE(mouse.move(QPoint(0, 0)));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{vel_mouseRecord(17, 30, kAbsoluteMove),
                                                     vel_mouseRecord(32, 42, kAbsoluteMove)}));
}

TEST_F(MouseDevice, MoveWithAnUnknownScreenSizeSendsTheOrigin) {
    session.backend().setScreenSize(0, 0);
    EXPECT_TRUE(mouse.move(QPoint(300, 200)));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{vel_mouseRecord(0, 0, kAbsoluteMove)}));
}

TEST_F(MouseDevice, WalkStepsTenPixelsPerAxisAndLandsOnTheTarget) {
    struct Case {
        QPoint from;
        QPoint to;
        std::vector<QPoint> path;
    };
    const Case cases[] = {
        {QPoint(100, 100), QPoint(125, 93), {QPoint(110, 93), QPoint(120, 93), QPoint(125, 93)}},
        {QPoint(100, 100), QPoint(110, 100), {QPoint(110, 100)}},
        {QPoint(100, 100), QPoint(100, 90), {QPoint(100, 90)}},
        {QPoint(0, 0),
         QPoint(35, 12),
         {QPoint(10, 10), QPoint(20, 12), QPoint(30, 12), QPoint(35, 12)}},
        {QPoint(50, 50), QPoint(20, 45), {QPoint(40, 45), QPoint(30, 45), QPoint(20, 45)}},
        {QPoint(105, 105), QPoint(85, 125), {QPoint(95, 115), QPoint(85, 125)}},
        {QPoint(0, 0), QPoint(11, 0), {QPoint(10, 0), QPoint(11, 0)}},
    };
    for (const Case& c : cases) {
        const std::vector<INPUT> expected = movesTo(c.path);
        int calls = 0;
        EXPECT_TRUE(mouse.walk(
            c.from, c.to, [&] { ++calls; }, false));
        EXPECT_EQ(session.records(), expected)
            << "walk " << c.from.x() << "," << c.from.y() << " -> " << c.to.x() << "," << c.to.y();
        EXPECT_EQ(calls, static_cast<int>(c.path.size()));
    }
}

TEST_F(MouseDevice, WalkOfZeroLengthSendsNothing) {
    int calls = 0;
    EXPECT_TRUE(mouse.walk(
        QPoint(100, 100), QPoint(100, 100), [&] { ++calls; }, true));
    EXPECT_EQ(session.backend().offeredCount(), 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(MouseDevice, WalkWithoutACallableStillWalks) {
    const std::vector<INPUT> expected = movesTo({QPoint(10, 0), QPoint(15, 0)});
    EXPECT_TRUE(mouse.walk(QPoint(0, 0), QPoint(15, 0), boost::function<void()>(), false));
    EXPECT_EQ(session.records(), expected);
}

TEST_F(MouseDevice, WalkStopsAtTheFirstRefusedStepAfterItsCallable) {
    for (int refused : {1, 2}) {
        session.clear();
        session.backend().refuseRecord(refused);
        int calls = 0;
        EXPECT_FALSE(mouse.walk(
            QPoint(0, 0), QPoint(50, 0), [&] { ++calls; }, false));
        EXPECT_EQ(calls, refused);
        EXPECT_EQ(session.backend().offeredCount(), refused);
        EXPECT_EQ(session.records().size(), static_cast<size_t>(refused - 1));
        EXPECT_EQ(session.reports(), (std::vector<Vel_AssertReport>{kMoveFailed}));
    }
}

TEST_F(MouseDevice, WalkProcessesPendingEventsBeforeEachCallableOnlyWhenAsked) {
    for (bool processEvents : {false, true}) {
        bool delivered = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { delivered = true; }, Qt::QueuedConnection);
        std::vector<bool> seenAtStep;
        EXPECT_TRUE(mouse.walk(
            QPoint(0, 0), QPoint(20, 0), [&] { seenAtStep.push_back(delivered); }, processEvents));
        EXPECT_EQ(seenAtStep, std::vector<bool>(2, processEvents))
            << "processEvents " << processEvents;
        QCoreApplication::processEvents();
        EXPECT_TRUE(delivered);
    }
}

// The device's copy of the callable is gone before walk returns, on both exits: the use count
// is read inside the same full expression as the call.
TEST_F(MouseDevice, WalkDestroysItsCopyOfTheCallableBeforeReturning) {
    auto token = std::make_shared<int>(0);
    const boost::function<void()> callable = [token] {};
    ASSERT_EQ(token.use_count(), 2);
    EXPECT_EQ((mouse.walk(QPoint(0, 0), QPoint(30, 0), callable, false), token.use_count()), 2);
    session.backend().refuseAll(true);
    EXPECT_EQ((mouse.walk(QPoint(0, 0), QPoint(30, 0), callable, false), token.use_count()), 2);
}

} // namespace
