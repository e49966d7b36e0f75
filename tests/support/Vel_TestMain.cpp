// Test main: the host's application object for every test binary; on a real display a failing
// test leaves a screenshot of the screen in $VEL_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include "Rox_Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

namespace {

// The screen at a test's first failed assertion, while its windows still exist (they are gone
// by the test's end, with the fixture); at the end only when no assertion could take it (one
// on another thread).
class ScreenshotOnFailure : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& info) override {
        taken_ = false;
        // Named here: gtest holds its lock while it reports a failed assertion.
        test_ = QString("%1.%2").arg(info.test_suite_name(), info.name()).replace('/', '_');
    }

    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (result.failed() && !taken_ && QCoreApplication::instance() != nullptr &&
            QThread::currentThread() == QCoreApplication::instance()->thread())
            take();
    }

    void OnTestEnd(const testing::TestInfo& info) override {
        if (info.result()->Failed() && !taken_)
            take();
    }

    void take() {
        if (QGuiApplication::platformName() != "xcb")
            return;
        taken_ = true;
        QString dir = qEnvironmentVariable("VEL_SCREENSHOT_DIR", "e2e-screenshots");
        QDir().mkpath(dir);
        QString file = dir + "/" + test_ + ".png";
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(file);
        fprintf(stderr, "screenshot of the failure: %s\n", qPrintable(file));
    }

    bool taken_ = false;
    QString test_;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Rox_Application app(argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ScreenshotOnFailure);
    return RUN_ALL_TESTS();
}
