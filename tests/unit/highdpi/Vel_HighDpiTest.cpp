// Pointer input on a screen scaled by 2 (CTest runs this with QT_SCALE_FACTOR=2): widget
// positions are logical pixels, the injected moves are device pixels, twice as far from the
// screen's corner.
#include "Vel_RecordingSession.h"

#include "Vel_MouseDevice.h"
#include "Vel_PointerOperations.h"
#include "Vel_ScreenPixels.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <memory>

namespace {

// Follows global logical points to the device pixels found in injected mouse moves, first through
// the bare conversion and the mouse device, then through a click addressed by widget name. Both
// tests read their results from the fixture's recording session, and neither body runs unless the
// primary screen reports a ratio of 2.
constexpr unsigned kAbsoluteMove = 0xC001;

class HighDpi : public testing::Test {
protected:
    void SetUp() override {
        // The screen must be known to exist before the next line asks for its ratio. A fatal
        // failure here also keeps the test body from running.
        ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0)
            << "run with QT_SCALE_FACTOR=2";
    }

    Vel_RecordingSession session;
};

TEST_F(HighDpi, LogicalPointsBecomeDevicePixelsTwiceAsFarFromTheCorner) {
    const struct {
        QPoint logical;
        QPoint device;
    } cases[] = {
        {{0, 0}, {0, 0}},
        {{1, 1}, {2, 2}},
        {{100, 50}, {200, 100}},
        {{399, 299}, {798, 598}},
        // Off every screen: measured from the primary screen's corner.
        {{-5, 700}, {-10, 1400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.logical.x() << "," << c.logical.y());
        EXPECT_EQ(Vel_ScreenPixels::toDevicePixels(c.logical), c.device);
        // Emptied for each case, so that record 0 below is this case's move and not an earlier
        // one.
        session.clear();
        EXPECT_TRUE(Vel_MouseDevice::mouse().move(c.logical));
        ASSERT_EQ(session.records().size(), 1u);
        // For (-5, 700) only the conversion and the record count are checked, as its device x is
        // -10.
        if (c.device.x() >= 0) {
            EXPECT_EQ(vel_pixelOfMove(session.records()[0]), c.device);
        }
    }
}

TEST_F(HighDpi, AClickByNameMovesToTheDevicePixelOfTheWidgetsCentre) {
    QWidget window;
    window.setObjectName("Scaled");
    auto* button = new QPushButton("&Apply", &window);
    button->setGeometry(60, 40, 100, 30);
    window.setGeometry(10, 20, 300, 200);
    window.show();
    QCoreApplication::processEvents();
    // Taken after the window is shown, when its place is settled. The button's own centre is (49,
    // 14), because QRect halves 0 + 99 and 0 + 29, which is (109, 54) inside the window.
    const QPoint centre = button->mapToGlobal(button->rect().center());
    session.moveCursorWithRecords();

    EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("Scaled.'Apply'"));

    const std::vector<Vel_Platform::INPUT> records = session.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].mi.dwFlags, kAbsoluteMove);
    EXPECT_EQ(vel_pixelOfMove(records[0]), centre * 2);
    EXPECT_EQ(QCursor::pos(), centre) << "the pointer wait saw the cursor arrive";
}

} // namespace
