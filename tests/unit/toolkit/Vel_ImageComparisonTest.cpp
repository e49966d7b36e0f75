// compareWidgetImage: a widget's grab against an approved PNG, with a per-channel tolerance.
#include <Vel_FailureReason.h>
#include <Vel_ImageComparison.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

// Grabs a widget of one solid colour, saves it as the approved PNG in a temporary folder, then
// compares freshly made widgets with it by name. Since a swatch is uniform, a colour change
// touches all its pixels, which makes the expected counts exact. Only one swatch is alive during a
// comparison, so the name "Swatch" leads to the intended widget.
constexpr int kWidth = 40;
constexpr int kHeight = 20;

// A plain filled widget: no text, so no font can change its pixels.
std::unique_ptr<QWidget> swatch(const QColor& colour, int width = kWidth) {
    auto widget = std::make_unique<QWidget>();
    widget->setObjectName("Swatch");
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setFixedSize(width, kHeight);
    widget->show();
    return widget;
}

class ImageComparison : public ::testing::Test {
protected:
    QTemporaryDir folder_;
    // Initialised from folder_, so it must stay declared after it.
    QString approved_ = folder_.filePath("swatch.png");

    // The widget is destroyed on return, leaving only the file, so it cannot answer to the name in
    // the later comparison.
    void approve(const QColor& colour) {
        auto widget = swatch(colour);
        ASSERT_TRUE(widget->grab().save(approved_, "PNG"));
    }
};

TEST_F(ImageComparison, TheApprovedGrabPassesAndAChangeBeyondTheTolerancePassesNot) {
    approve(QColor(100, 100, 100));
    struct Case {
        QColor colour;
        int tolerance;
        bool same;
    };
    // The tolerance is inclusive and applies to each channel: red 103 against 100 fails at 2 and
    // passes at 3, and blue 90 against 100 fails at 9 though the other channels match.
    for (const Case& c :
         {Case{QColor(100, 100, 100), 0, true}, Case{QColor(103, 100, 100), 2, false},
          Case{QColor(103, 100, 100), 3, true}, Case{QColor(100, 100, 90), 9, false}}) {
        auto widget = swatch(c.colour);
        EXPECT_EQ(Vel_Toolkit::compareWidgetImage("Swatch", approved_, c.tolerance), c.same)
            << c.colour.name().toStdString() << " tolerance " << c.tolerance;
        const QString reason = Vel_Toolkit::lastFailureReason();
        if (c.same) {
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        } else {
            // 40 x 20 gives the 800 pixels, all of them different, so the first is the top left
            // one.
            EXPECT_TRUE(
                reason.startsWith("compareWidgetImage(\"Swatch\"): 800 of 800 pixels differ"))
                << reason.toStdString();
            EXPECT_TRUE(reason.contains("the first at (0, 0)")) << reason.toStdString();
        }
    }
}

// The colour always equals the approved one, so each row fails only for its own cause: an absent
// file, a grab one pixel too wide, an unknown name, or a tolerance just outside either end of the
// range.
TEST_F(ImageComparison, EachFailureSaysWhy) {
    approve(QColor(10, 20, 30));
    struct Case {
        const char* name;
        QString path;
        int width;
        int tolerance;
        const char* because;
    };
    const QString missing = folder_.filePath("none.png");
    for (const Case& c : {Case{"Swatch", missing, kWidth, 0, "cannot be read as a PNG"},
                          Case{"Swatch", approved_, kWidth + 1, 0, "the grab is 41x20"},
                          Case{"NoSuchWidget", approved_, kWidth, 0, "NoSuchWidget"},
                          Case{"Swatch", approved_, kWidth, 256, "not in 0..255"},
                          Case{"Swatch", approved_, kWidth, -1, "not in 0..255"}}) {
        auto widget = swatch(QColor(10, 20, 30), c.width);
        EXPECT_FALSE(Vel_Toolkit::compareWidgetImage(c.name, c.path, c.tolerance)) << c.because;
        EXPECT_TRUE(Vel_Toolkit::lastFailureReason().contains(c.because))
            << Vel_Toolkit::lastFailureReason().toStdString();
    }
}

} // namespace
