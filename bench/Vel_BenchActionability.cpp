// vel_bench_actionability: the whole check of whether an action can reach its target (hidden,
// disabled, modal windows, open popups, the part in view, the window system's top window and the
// widget at the point) against the press check alone (the top window and the widget at the
// point), on the sample application's window through the x11 backend. Per check.
#include "Vel_BenchApplication.h"
#include "Vel_BenchReport.h"

#include "Vel_Actionability.h"
#include "Vel_SampleMainWindow.h"

#include "Vel_InputBackend.h"
#include "Vel_X11Backend.h"

#include "Rox_Application.h"

#include <QLineEdit>

#include <cstdio>

namespace {

// The whole check may cost at most this much more than the press check it extends.
constexpr double kMaxRatio = 1.5;

QWidget* target = nullptr;
QPoint point;

void BM_WholeCheck(benchmark::State& state) {
    for (auto _ : state) {
        const Vel_Toolkit::Detail::Actionability found = Vel_Toolkit::Detail::actionability(
            target, point, Vel_Toolkit::Detail::ActionKind::Pointer);
        if (!found.ok())
            state.SkipWithError(found.reason.toUtf8().constData());
    }
}

void BM_PressCheckAlone(benchmark::State& state) {
    for (auto _ : state) {
        bool known = false;
        Vel_Toolkit::Detail::Actionability found =
            Vel_Toolkit::Detail::windowObstacle(target, point, &known);
        if (found.ok())
            found = Vel_Toolkit::Detail::widgetObstacle(target, point, known);
        if (!found.ok())
            state.SkipWithError(found.reason.toUtf8().constData());
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Rox_Application app(argc, argv);
    Vel_SampleMainWindow window;
    app.setMainWindow(&window);
    auto backend = Vel_Platform::Vel_X11Backend::open(nullptr);
    if (!backend || !vel_benchActivate(window)) {
        std::fprintf(stderr,
                     "vel_bench_actionability: no X display, or the window stayed inactive\n");
        return 2;
    }
    Vel_Platform::setInputBackend(backend);
    vel_benchLetSettle(300);
    target = window.nameEdit();
    point = target->mapToGlobal(target->rect().center());
    // Ours and the peer's alternate, so that a drift of the shared machine hits both alike.
    for (auto entry : {std::make_pair("BM_WholeCheck", &BM_WholeCheck),
                       std::make_pair("BM_PressCheckAlone", &BM_PressCheckAlone)}) {
        benchmark::RegisterBenchmark(entry.first, entry.second)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    Vel_BenchCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    vel_printTimeRow("actionability check, per action, against the press check alone",
                     collector.nanoseconds("BM_WholeCheck"),
                     collector.nanoseconds("BM_PressCheckAlone"), kMaxRatio);
    Vel_Platform::setInputBackend(nullptr);
    return 0;
}
