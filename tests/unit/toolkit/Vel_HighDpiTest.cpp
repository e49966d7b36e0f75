// Pointer input on a scaled screen (CTest runs this with QT_SCALE_FACTOR=2 and with 1.5): widget
// positions are logical pixels, the injected moves are device pixels, the ratio further from the
// screen's corner.
#include "Vel_FailureReason.h"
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

#include <vector>

namespace {

// Two checks share one fixture, which reads the scale from the primary screen and records the
// input sent. The first converts the table's points directly, then moves to each and compares the
// recorded pixel. The second takes the whole route from a widget's name to a click and maps the
// recorded pixel back to the widget's centre. A run exercises only the rows of its own ratio, so
// covering the table takes one run per ratio.
constexpr unsigned kAbsoluteMove = 0xC001;

struct PixelCase {
    qreal ratio;
    QPoint logical;
    QPoint device;
};

// Half pixels round away from zero.
const PixelCase kCases[] = {
    {2.0, {0, 0}, {0, 0}},
    {2.0, {1, 1}, {2, 2}},
    {2.0, {100, 50}, {200, 100}},
    {2.0, {399, 299}, {798, 598}},
    // Off every screen: measured from the primary screen's corner (and refused by a move).
    {2.0, {-5, 700}, {-10, 1400}},
    {1.5, {0, 0}, {0, 0}},
    {1.5, {1, 1}, {2, 2}},
    {1.5, {100, 50}, {150, 75}},
    {1.5, {101, 51}, {152, 77}},
    {1.5, {-5, 700}, {-8, 1050}},
};

class HighDpi : public testing::Test {
protected:
    // A failed assertion here keeps the test body from running. The exact comparison is sound
    // because 2.0 and 1.5 have exact binary forms.
    void SetUp() override {
        ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
        ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        ASSERT_TRUE(ratio == 2.0 || ratio == 1.5) << "run with QT_SCALE_FACTOR=2 or 1.5";
    }

    qreal ratio = 1.0;
    Vel_RecordingSession session;
};

TEST_F(HighDpi, LogicalPointsBecomeDevicePixelsTheRatioFurtherFromTheCorner) {
    int checked = 0;
    for (const PixelCase& c : kCases) {
        if (c.ratio != ratio)
            continue;
        ++checked;
        SCOPED_TRACE(testing::Message() << c.logical.x() << "," << c.logical.y());
        EXPECT_EQ(Vel_ScreenPixels::toDevicePixels(c.logical), c.device);
        session.clear();
        // A negative pixel must be refused before anything is recorded, and the reason names the
        // device pixel: (-5, 700) at 1.5 is reported as (-8, 1050).
        if (c.device.x() < 0) {
            EXPECT_FALSE(Vel_MouseDevice::mouse().move(c.logical));
            EXPECT_TRUE(session.records().empty());
            const QString pixel =
                QStringLiteral("pixel (%1, %2)").arg(c.device.x()).arg(c.device.y());
            EXPECT_TRUE(Vel_Toolkit::lastFailureReason().contains(pixel))
                << Vel_Toolkit::lastFailureReason().toStdString();
            continue;
        }
        EXPECT_TRUE(Vel_MouseDevice::mouse().move(c.logical));
        ASSERT_EQ(session.records().size(), 1u);
        EXPECT_EQ(vel_pixelOfMove(session.records()[0]), c.device);
    }
    // Without this, a ratio matching no row would pass with nothing checked.
    EXPECT_GT(checked, 0);
}

TEST_F(HighDpi, AClickByNameMovesToTheDevicePixelOfTheWidgetsCentre) {
    QWidget window;
    window.setObjectName("Scaled");
    auto* button = new QPushButton("&Apply", &window);
    button->setGeometry(60, 40, 100, 30);
    window.setGeometry(10, 20, 300, 200);
    window.show();
    QCoreApplication::processEvents();
    // The rectangle's centre is (49, 14), so with the window at (10, 20) this is (119, 74): pixel
    // (238, 148) at 2, (179, 111) at 1.5.
    const QPoint centre = button->mapToGlobal(button->rect().center());
    // Set before the click, since the last check reads the cursor position that the recorded move
    // leads to.
    session.moveCursorWithRecords();

    EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("Scaled.'Apply'"));

    const std::vector<Vel_Platform::INPUT> records = session.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].mi.dwFlags, kAbsoluteMove);
    const QPoint pixel = vel_pixelOfMove(records[0]);
    EXPECT_NE(pixel, centre) << "the logical point was sent as it is";
    EXPECT_EQ(vel_logicalOfDevicePixel(pixel), centre) << "the pixel sent is not under the centre";
    EXPECT_EQ(QCursor::pos(), centre) << "the pointer wait saw the cursor arrive";
}

} // namespace
