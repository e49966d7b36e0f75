// Prints what one yield costs in an otherwise idle application, next to its two parts measured
// alone: a bare fiber switch there and back, and one round of the event loop.
#include <TaskScheduler.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <boost/context/fiber.hpp>

#include <cstdio>

namespace {

constexpr int kYields = 100000;
constexpr int kSwitches = 1000000;

double nsPer(qint64 totalNs, int count) {
    return static_cast<double>(totalNs) / count;
}

double yieldInsideTask() {
    TaskScheduler* scheduler = TaskScheduler::instance();
    qint64 elapsed = 0;
    scheduler->addTask("measure", [&] {
        scheduler->yieldToScheduler(); // the first resume is not a yield's
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kYields; ++i)
            scheduler->yieldToScheduler();
        elapsed = clock.nsecsElapsed();
        QCoreApplication::quit();
    });
    QApplication::exec();
    return nsPer(elapsed, kYields);
}

double eventLoopRound() {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kYields; ++i)
        QCoreApplication::processEvents();
    return nsPer(clock.nsecsElapsed(), kYields);
}

// The part of a yield that belongs to Qt: post one event and handle it in one round.
double postedEventRound() {
    QObject receiver;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kYields; ++i) {
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User), Qt::LowEventPriority);
        QCoreApplication::processEvents();
    }
    return nsPer(clock.nsecsElapsed(), kYields);
}

double bareFiberSwitch() {
    namespace ctx = boost::context;
    // Ends by returning, not by being unwound: no exception crosses a stack the sanitizer was
    // not told about.
    ctx::fiber task([](ctx::fiber&& back) {
        for (int i = 0; i < kSwitches; ++i)
            back = std::move(back).resume();
        return std::move(back);
    });
    QElapsedTimer clock;
    clock.start();
    while (task)
        task = std::move(task).resume();
    return nsPer(clock.nsecsElapsed(), kSwitches + 1);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double round = eventLoopRound();
    const double posted = postedEventRound();
    const double fiber = bareFiberSwitch();
    const double yield = yieldInsideTask();
    std::printf("platform %s, %d yields\n", qPrintable(QGuiApplication::platformName()), kYields);
    std::printf("one yield inside a task:              %8.1f ns\n", yield);
    std::printf("one event-loop round (processEvents): %8.1f ns\n", round);
    std::printf("one round with one posted event:      %8.1f ns\n", posted);
    std::printf("bare fiber switch there and back:     %8.1f ns\n", fiber);
    std::printf("yield / bare switch:                  %8.1f\n", yield / fiber);
    std::printf("yield / event-loop round:             %8.2f\n", yield / round);
    std::printf("yield / round with one posted event:  %8.2f\n", yield / posted);
    return 0;
}
