// Test main: the host's application object for every test binary; on a real display a failing
// test leaves a screenshot of the screen in $VEL_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include "Rox_Application.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace {

class ScreenshotOnFailure : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override {
        if (!info.result()->Failed() || QGuiApplication::platformName() != "xcb")
            return;
        QString dir = qEnvironmentVariable("VEL_SCREENSHOT_DIR", "e2e-screenshots");
        QDir().mkpath(dir);
        QString test = QString("%1.%2").arg(info.test_suite_name(), info.name());
        QString file = dir + "/" + test.replace('/', '_') + ".png";
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(file);
        fprintf(stderr, "screenshot of the failure: %s\n", qPrintable(file));
    }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Rox_Application app(argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ScreenshotOnFailure);
    return RUN_ALL_TESTS();
}
