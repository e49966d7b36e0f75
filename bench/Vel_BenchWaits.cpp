// vel_bench_waits: how much of a core a 2 s wait takes in the automation task of the idle sample
// application, as the process's CPU time over the wall time, against a wait made of yields alone
// in the same run (the scheduler re-posts its tick while the task stays ready, so that one spins).
#include "Vel_BenchApplication.h"
#include "Vel_BenchReport.h"

#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_Scheduling.h"
#include "Vel_Waits.h"

#include "Rox_Application.h"

#include <QElapsedTimer>

#include <cstdio>
#include <ctime>

namespace {

constexpr int kWaitMs = 2000;
// The wait's share of a core may be at most this part of the spinning peer's.
constexpr double kMaxRatio = 0.1;

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU time over wall time while `wait` runs.
template <class Wait> double coreShare(Wait wait) {
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    wait();
    const double wall = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    return wall > 0 ? (processCpuSeconds() - cpuBefore) / wall : -1;
}

std::string share(double value) {
    return vel_formatNumber(value * 100, 1) + "% of a core";
}

} // namespace

int main(int argc, char** argv) {
    Rox_Application app(argc, argv);
    Vel_SampleMainWindow window;
    app.setMainWindow(&window);
    if (!vel_benchActivate(window)) {
        std::fprintf(stderr, "vel_bench_waits: the sample window did not become active\n");
        return 2;
    }
    Vel_SampleHost host;
    vel_benchLetSettle(300);

    double ours = -1;
    double peer = -1;
    bool endedAtBound = false;
    const int result = host.runAutomation(
        [&] {
            ours = coreShare([&] {
                endedAtBound = !Vel_Toolkit::waitForWidget("MainWindow.NeverThere", kWaitMs);
            });
            peer = coreShare([] {
                QElapsedTimer clock;
                clock.start();
                while (clock.elapsed() < kWaitMs)
                    Vel_Toolkit::yieldToTaskScheduler(1);
            });
            return 0;
        },
        60 * 1000);
    if (result != 0 || !endedAtBound) {
        std::fprintf(stderr, "vel_bench_waits: the automation task did not finish its waits\n");
        return 1;
    }
    Vel_BenchRow row;
    row.figure = "2 s waitForWidget, CPU time / wall time";
    row.ours = share(ours);
    row.peer = share(peer) + " (yields alone)";
    row.ratio = peer > 0 ? ours / peer : 0;
    row.target = "<= " + vel_formatNumber(kMaxRatio, 1) + "x";
    row.maxRatio = kMaxRatio;
    vel_printRow(row);
    std::fprintf(stderr, "waitForWidget for 2 s: %.4f of a core; yields alone: %.4f\n", ours, peer);
    return 0;
}
