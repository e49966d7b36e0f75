// Benchmark results collected by name, and the table rows that scripts/bench gathers and prints.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// Keeps the console output (sent to standard error) and remembers, per benchmark, the median
// real time of one iteration in nanoseconds (or the only run's time without repetitions).
class Vel_BenchCollector : public benchmark::ConsoleReporter {
public:
    Vel_BenchCollector();
    void ReportRuns(const std::vector<Run>& runs) override;

    // Nanoseconds per iteration; negative when the benchmark did not run or failed.
    double nanoseconds(const std::string& name) const;
    // A user counter of the median (or only) run; 0 when absent.
    double counter(const std::string& name, const std::string& counterName) const;

private:
    struct Result {
        double nanoseconds = -1;
        std::map<std::string, double> counters;
        bool fromMedian = false;
    };
    std::map<std::string, Result> results_;
};

// One row of the table. `maxRatio` <= 0: no target, the row only reports.
struct Vel_BenchRow {
    std::string figure;
    std::string ours;
    std::string peer;
    double ratio = 0;
    std::string target;
    double maxRatio = 0;
    // When set, printed instead of the status the ratio gives.
    std::string status;
};

// Prints the row on standard output in the form scripts/bench collects ("VEL_BENCH_ROW" and
// tab-separated fields). Unless the row gives its own, the status is "met" when ratio <= maxRatio,
// "missed" when not (or when a figure is missing), "-" without a target.
void vel_printRow(const Vel_BenchRow& row);

// A row for a time per operation against the peer's, with the target "<= maxRatio x".
void vel_printTimeRow(const std::string& figure, double oursNs, double peerNs, double maxRatio);

// "12.3 us", "4.56 ms", ...
std::string vel_formatNanoseconds(double nanoseconds);
std::string vel_formatNumber(double value, int decimals);
