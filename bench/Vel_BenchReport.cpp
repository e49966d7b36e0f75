/*
 * Collects the figures of Google Benchmark runs by name and prints comparisons as tab-separated
 * rows. ReportRuns fills results_ while the benchmarks run; nanoseconds() and counter() look
 * figures up there afterwards. A time that is absent or failed is -1, which the formatter shows as
 * "n/a" and vel_printTimeRow turns into ratio 0, so a row with a target then reads "missed"
 * instead of passing by accident.
 */
#include "Vel_BenchReport.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

// The library reports a time in the unit the benchmark was registered with, so 2.5 under
// kMillisecond becomes 2.5e6 here and figures in different units can be compared.
double toNanoseconds(double value, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond:
        return value;
    case benchmark::kMicrosecond:
        return value * 1e3;
    case benchmark::kMillisecond:
        return value * 1e6;
    case benchmark::kSecond:
        return value * 1e9;
    }
    return value;
}

// Rejects the -1 marker, and NaN too, since NaN fails the >= comparison.
bool known(double value) {
    return value >= 0 && std::isfinite(value);
}

} // namespace

Vel_BenchCollector::Vel_BenchCollector() : ConsoleReporter(OO_Tabular) {
    // Standard output carries only the rows; the full console report goes to the log.
    SetOutputStream(&std::cerr);
    SetErrorStream(&std::cerr);
}

void Vel_BenchCollector::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && !median)
            continue;
        // Repetitions and aggregates share the name of the benchmark and its arguments.
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += "/" + run.run_name.args;
        Result& result = results_[name];
        // A stored median is replaced only by another median. Without one, the last repetition
        // reported stays.
        if (result.fromMedian && !median)
            continue;
        result.fromMedian = median;
        result.nanoseconds =
            run.error_occurred ? -1 : toNanoseconds(run.GetAdjustedRealTime(), run.time_unit);
        // Drops counters left by an earlier run of the same name, so time and counters come from
        // one run.
        result.counters.clear();
        for (const auto& entry : run.counters)
            result.counters[entry.first] = entry.second.value;
    }
}

double Vel_BenchCollector::nanoseconds(const std::string& name) const {
    auto found = results_.find(name);
    return found == results_.end() ? -1 : found->second.nanoseconds;
}

double Vel_BenchCollector::counter(const std::string& name, const std::string& counterName) const {
    auto found = results_.find(name);
    if (found == results_.end())
        return 0;
    auto value = found->second.counters.find(counterName);
    return value == found->second.counters.end() ? 0 : value->second;
}

std::string vel_formatNumber(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

// The unit is chosen before rounding: 4560000 gives "4.56 ms", while 999.96 still prints as
// "1000.0 ns".
std::string vel_formatNanoseconds(double nanoseconds) {
    if (!known(nanoseconds))
        return "n/a";
    if (nanoseconds < 1e3)
        return vel_formatNumber(nanoseconds, 1) + " ns";
    if (nanoseconds < 1e6)
        return vel_formatNumber(nanoseconds / 1e3, 2) + " us";
    if (nanoseconds < 1e9)
        return vel_formatNumber(nanoseconds / 1e6, 2) + " ms";
    return vel_formatNumber(nanoseconds / 1e9, 2) + " s";
}

void vel_printRow(const Vel_BenchRow& row) {
    const bool hasTarget = row.maxRatio > 0;
    const bool measured = std::isfinite(row.ratio) && row.ratio > 0;
    std::string status = "-";
    if (hasTarget)
        status = measured && row.ratio <= row.maxRatio ? "met" : "missed";
    // A status given by the caller wins over the one derived from the ratio.
    if (!row.status.empty())
        status = row.status;
    const std::string ratio = measured ? vel_formatNumber(row.ratio, 2) + "x" : "n/a";
    std::printf("VEL_BENCH_ROW\t%s\t%s\t%s\t%s\t%s\t%s\n", row.figure.c_str(), row.ours.c_str(),
                row.peer.c_str(), ratio.c_str(), row.target.c_str(), status.c_str());
    std::fflush(stdout);
}

void vel_printTimeRow(const std::string& figure, double oursNs, double peerNs, double maxRatio) {
    Vel_BenchRow row;
    row.figure = figure;
    row.ours = vel_formatNanoseconds(oursNs);
    row.peer = vel_formatNanoseconds(peerNs);
    // Ratio 0 means "not measured" to vel_printRow; the check on peerNs also prevents a division
    // by zero.
    row.ratio = known(oursNs) && known(peerNs) && peerNs > 0 ? oursNs / peerNs : 0;
    row.maxRatio = maxRatio;
    row.target = maxRatio > 0 ? "<= " + vel_formatNumber(maxRatio, 1) + "x" : "none (reported)";
    vel_printRow(row);
}
