// vel_bench_peak_memory: runs the memory scenario without and with the toolkit, and the
// showcase, one after another, and prints their peak resident memory (the children's maximum
// resident set from wait4) as table rows.
// Usage: vel_bench_peak_memory BARE TOOLKIT SHOWCASE SHOWCASE_OUT_DIR
#include "Vel_BenchReport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Peak resident kB of the command; -1 when it could not run or did not succeed.
long peakOf(std::vector<std::string> command) {
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (std::string& argument : command)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // The children's own reports stay out of the table.
        if (!freopen("/dev/null", "w", stdout))
            _exit(127);
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child)
        return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "vel_bench_peak_memory: %s failed (status %d)\n", arguments[0],
                     status);
        return -1;
    }
    return usage.ru_maxrss;
}

std::string megabytes(long kilobytes) {
    return kilobytes < 0 ? "n/a" : vel_formatNumber(kilobytes / 1024.0, 1) + " MB";
}

void printMemoryRow(const std::string& figure, long ours, long peer) {
    Vel_BenchRow row;
    row.figure = figure;
    row.ours = megabytes(ours);
    row.peer = megabytes(peer);
    row.ratio = ours > 0 && peer > 0 ? static_cast<double>(ours) / peer : 0;
    row.target = "none (reported)";
    vel_printRow(row);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s BARE TOOLKIT SHOWCASE SHOWCASE_OUT_DIR\n", argv[0]);
        return 2;
    }
    const long bare = peakOf({argv[1]});
    const long toolkit = peakOf({argv[2]});
    const long showcase = peakOf({argv[3], "--out", argv[4]});
    printMemoryRow("peak RSS, scenario with toolkit (peer: without)", toolkit, bare);
    printMemoryRow("peak RSS, showcase (peer: scenario without)", showcase, bare);
    return bare > 0 && toolkit > 0 && showcase > 0 ? 0 : 1;
}
