// Calls carried to the GUI thread: what they throw is reported, a GUI thread that never takes
// them up lets them go at their bound without ever running them later, one that has started
// is waited for; and the slowdown option written while a threaded drag reads it.
#include "Vel_ThreadedTestSupport.h"
#include "Vel_ToolkitTestSupport.h"

#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_Scheduling.h"
#include "Vel_ThreadMouseAction.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Collects the Qt warnings while alive.
class WarningCollector {
public:
    WarningCollector() : previous_(qInstallMessageHandler(&WarningCollector::handle)) {}
    ~WarningCollector() { qInstallMessageHandler(previous_); }
    static QStringList warnings() {
        std::lock_guard<std::mutex> lock(mutex());
        return collected();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg)
            return;
        std::lock_guard<std::mutex> lock(mutex());
        collected() << text;
    }
    static std::mutex& mutex() {
        static std::mutex instance;
        return instance;
    }
    static QStringList& collected() {
        static QStringList list;
        return list;
    }
    QtMessageHandler previous_;
};

// Runs `body` on a plain thread while the GUI thread serves calls; its end is waited for.
void onAPlainThread(const std::function<void()>& body) {
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        body();
        finished = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!finished && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
}

TEST(GuiThreadCalls, AnExceptionIsReportedAndGivesFalseOnEitherThread) {
    WarningCollector warnings;
    const auto throwing = [] { throw std::runtime_error("boom in the handler"); };
    bool fromWorker = true;
    QString workerReason;
    onAPlainThread([&] {
        fromWorker = Vel_Toolkit::Detail::runOnGuiThread(throwing);
        workerReason = Vel_Toolkit::lastFailureReason();
    });
    EXPECT_FALSE(fromWorker);
    EXPECT_TRUE(workerReason.contains("boom in the handler")) << workerReason.toStdString();
    EXPECT_FALSE(Vel_Toolkit::Detail::runOnGuiThread(throwing)) << "directly on the GUI thread";
    EXPECT_TRUE(Vel_Toolkit::lastFailureReason().contains("boom in the handler"));
    const QStringList seen = warnings.warnings();
    EXPECT_EQ(seen.filter("boom in the handler").size(), 2) << seen.join("\n").toStdString();
}

TEST(GuiThreadCalls, ABlockedGuiThreadLetsTheCallGoAtItsBoundAndItNeverRunsLater) {
    constexpr int kBoundMs = 200;
    auto ran = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> result{true};
    std::atomic<long long> tookMs{0};
    std::thread worker([&] {
        int onTheWorkersStack = 0;
        QElapsedTimer clock;
        clock.start();
        result = Vel_Toolkit::Detail::runOnGuiThread(
            [&onTheWorkersStack, ran] {
                ++onTheWorkersStack;
                ++*ran;
            },
            kBoundMs);
        tookMs = clock.elapsed();
    });
    worker.join(); // the GUI thread blocked on the caller, serving nothing
    EXPECT_FALSE(result);
    EXPECT_GE(tookMs.load(), kBoundMs);
    EXPECT_LT(tookMs.load(), kBoundMs + 2000) << "it returned at its bound, not much later";
    QCoreApplication::processEvents(); // delivers the given-up call
    EXPECT_EQ(ran->load(), 0) << "a call given up at its bound ran later";
}

TEST(GuiThreadCalls, ACallAlreadyRunningIsWaitedForBeyondTheBound) {
    bool result = false;
    long long tookMs = 0;
    onAPlainThread([&] {
        QElapsedTimer clock;
        clock.start();
        result = Vel_Toolkit::Detail::runOnGuiThread([] { QThread::msleep(300); }, 100);
        tookMs = clock.elapsed();
    });
    EXPECT_TRUE(result);
    EXPECT_GE(tookMs, 300);
}

// For the race checker: the GUI thread writes the option while the worker's drag reads it.
TEST(GuiThreadCalls, TheSlowdownOptionIsWrittenWhileAThreadedDragReadsIt) {
    Vel_RecordingSession session;
    Vel_Toolkit::ThreadMouseAction action(Vel_Toolkit::ThreadMouseAction::DragAndDropPoints,
                                          QPoint(300, 300), QPoint(320, 310));
    std::atomic<bool> finished{false};
    QObject::connect(&action, &QThread::finished, [&] { finished = true; });
    action.start();
    QElapsedTimer clock;
    clock.start();
    bool on = false;
    int writes = 0;
    while (!finished && clock.elapsed() < 20000) {
        on = !on;
        vel_setSlowdownOption(on);
        ++writes;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    action.wait();
    vel_setSlowdownOption(false);
    EXPECT_TRUE(finished);
    EXPECT_GT(writes, 10);
    EXPECT_FALSE(Vel_Toolkit::isSlowdownFlagOn());
    const std::vector<Vel_Platform::INPUT> records = session.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), vel_button(0x0004)) << "the drag ends with its release";
}

} // namespace
