// vel_bench_settle: one settle inside the automation task of the idle sample application against
// its bare parts in the same process: 101 round trips into a Boost.Context fiber and back, each
// followed by one QCoreApplication::processEvents() call, outside any task. And what the wait
// for the handled mark costs a settle after input: a key tap (Shift) or a click (on a label),
// each followed by the settle, against the same input followed by what a settle did before the
// wait (one round trip on the application's X connection and the 101 yields).
#include "Vel_BenchApplication.h"
#include "Vel_BenchReport.h"

#include "Vel_KeyboardDevice.h"
#include "Vel_MouseDevice.h"
#include "Vel_QtCompat.h"
#include "Vel_Scheduling.h"

#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_Settle.h"

#include "Rox_Application.h"
#include "TaskScheduler.h"

#include <QEvent>
#include <QLabel>

#include <boost/context/fiber.hpp>

#include <cstdio>
#include <string>

// After Qt's headers: Xlib's macros would clash with Qt's names.
#include <X11/Xlib.h>

namespace {

namespace ctx = boost::context;

// The yields in one settle while the slowdown option is off.
constexpr int kYieldsPerSettle = Vel_Toolkit::Detail::kSettleYields;

void BM_Settle(benchmark::State& state) {
    for (auto _ : state)
        Vel_Toolkit::Detail::settle();
}

// Input that changes nothing the application keeps: Shift alone, a click on a label.
void tapShift() {
    Vel_KeyboardDevice::keyboard().press(Qt::Key_Shift, false, false);
    Vel_KeyboardDevice::keyboard().release(Qt::Key_Shift, false, false);
}

void clickInPlace() {
    Vel_MouseDevice::mouse().press(Vel_MouseDevice::LeftButton);
    Vel_MouseDevice::mouse().release(Vel_MouseDevice::LeftButton);
}

// What a settle after input did before it waited for the handled mark.
void roundTripThenYields() {
    XSync(Vel_QtCompat::nativeX11Display(qobject_cast<QGuiApplication*>(qApp)), False);
    Vel_Toolkit::yieldToTaskScheduler(kYieldsPerSettle);
}

void BM_HandledKey(benchmark::State& state) {
    for (auto _ : state) {
        tapShift();
        Vel_Toolkit::Detail::settle();
    }
}

void BM_RoundTripKey(benchmark::State& state) {
    for (auto _ : state) {
        tapShift();
        roundTripThenYields();
    }
}

void BM_HandledClick(benchmark::State& state) {
    for (auto _ : state) {
        clickInPlace();
        Vel_Toolkit::Detail::settle();
    }
}

void BM_RoundTripClick(benchmark::State& state) {
    for (auto _ : state) {
        clickInPlace();
        roundTripThenYields();
    }
}

// A fiber that goes back to whoever resumed it, until told to end.
class PingPongFiber {
public:
    PingPongFiber()
        : fiber_([this](ctx::fiber&& caller) {
              while (!stop_)
                  caller = std::move(caller).resume();
              return std::move(caller);
          }) {}
    ~PingPongFiber() {
        stop_ = true;
        fiber_ = std::move(fiber_).resume();
    }
    // Into the fiber and back: what a yield switches.
    void roundTrip() { fiber_ = std::move(fiber_).resume(); }

private:
    bool stop_ = false;
    ctx::fiber fiber_;
};

void BM_BareSwitchesAndProcessEvents(benchmark::State& state) {
    PingPongFiber fiber;
    for (auto _ : state) {
        for (int i = 0; i < kYieldsPerSettle; ++i) {
            fiber.roundTrip();
            QCoreApplication::processEvents();
        }
    }
}

void BM_BareSwitches(benchmark::State& state) {
    PingPongFiber fiber;
    for (auto _ : state) {
        for (int i = 0; i < kYieldsPerSettle; ++i)
            fiber.roundTrip();
    }
}

// What the scheduler's tick costs at least: a low-priority posted event whose handler re-posts
// the next one and switches into the fiber and back, delivered by one processEvents() call per
// yield. Not a target's peer: it shows how much of a settle the tick mechanism itself takes.
class PostedTickFloor : public QObject {
public:
    explicit PostedTickFloor(PingPongFiber& fiber) : fiber_(fiber) {}
    void runYields(int count) {
        remaining_ = count;
        post();
        while (remaining_ > 0)
            QCoreApplication::processEvents();
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != type())
            return QObject::event(event);
        if (--remaining_ > 0)
            post();
        fiber_.roundTrip();
        return true;
    }

private:
    static QEvent::Type type() {
        static const QEvent::Type registered =
            static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }
    void post() { QCoreApplication::postEvent(this, new QEvent(type()), Qt::LowEventPriority); }

    PingPongFiber& fiber_;
    int remaining_ = 0;
};

void BM_BarePostedTicks(benchmark::State& state) {
    PingPongFiber fiber;
    PostedTickFloor floor(fiber);
    for (auto _ : state)
        floor.runYields(kYieldsPerSettle);
}

constexpr int kRepetitions = 5;

BENCHMARK(BM_BarePostedTicks)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_BareSwitchesAndProcessEvents)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareSwitches)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Settle)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_RoundTripKey)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HandledKey)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RoundTripClick)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HandledClick)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Rox_Application app(argc, argv);
    Vel_SampleMainWindow window;
    app.setMainWindow(&window);
    if (!vel_benchActivate(window)) {
        std::fprintf(stderr, "vel_bench_settle: the sample window did not become active\n");
        return 2;
    }
    Vel_SampleHost host;
    vel_benchLetSettle(300);

    Vel_BenchCollector collector;
    // The peer outside any task, as bare as it gets; the settle where test scripts run it.
    benchmark::RunSpecifiedBenchmarks(&collector, "BM_Bare");
    // The clicks land on a label of the window, which does nothing with them.
    const QLabel* label = window.findChild<QLabel*>();
    if (!label || !Vel_MouseDevice::mouse().move(label->mapToGlobal(label->rect().center()))) {
        std::fprintf(stderr, "vel_bench_settle: no label to click on\n");
        return 2;
    }
    vel_benchLetSettle(300);
    const int result = host.runAutomation(
        [&collector] {
            benchmark::RunSpecifiedBenchmarks(&collector, "BM_Settle");
            benchmark::RunSpecifiedBenchmarks(&collector, "BM_(RoundTrip|Handled)");
            return 0;
        },
        10 * 60 * 1000);
    if (result != 0) {
        std::fprintf(stderr, "vel_bench_settle: the automation task did not finish\n");
        return 1;
    }
    // scripts/bench runs this program twice: on Qt's glib dispatcher (the scheduler's glib tick)
    // and with QT_NO_GLIB set (Qt's own dispatcher, the posted-event tick).
    const bool glib = TaskScheduler::instance()->ticksThroughGlib();
    const std::string tick = glib ? "glib tick" : "posted-event tick";
    vel_printTimeRow(("settle (101 yields), idle sample app, " + tick).c_str(),
                     collector.nanoseconds("BM_Settle"),
                     collector.nanoseconds("BM_BareSwitchesAndProcessEvents"), 1.5);
    vel_printTimeRow(("settle vs posted-event tick floor, " + tick).c_str(),
                     collector.nanoseconds("BM_Settle"),
                     collector.nanoseconds("BM_BarePostedTicks"), 0);
    vel_printTimeRow(("settle after a key tap: handled wait vs round trip only, " + tick).c_str(),
                     collector.nanoseconds("BM_HandledKey"),
                     collector.nanoseconds("BM_RoundTripKey"), 0);
    vel_printTimeRow(("settle after a click: handled wait vs round trip only, " + tick).c_str(),
                     collector.nanoseconds("BM_HandledClick"),
                     collector.nanoseconds("BM_RoundTripClick"), 0);
    std::fprintf(stderr, "bare switches alone: %s per 101 round trips\n",
                 vel_formatNanoseconds(collector.nanoseconds("BM_BareSwitches")).c_str());
    return 0;
}
