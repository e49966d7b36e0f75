// vel_bench_typing: a 2,000-character text typed into the sample application's NameEdit, by
// Vel_Toolkit::keyType and Vel_Toolkit::fill from the automation task and by `xdotool type
// --delay 0`, each timed until the last character arrived, with the wrong or missing characters
// counted.
#include "Vel_BenchApplication.h"
#include "Vel_BenchReport.h"

#include "Vel_Fill.h"
#include "Vel_KeyOperations.h"
#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"

#include "Rox_Application.h"
#include "TaskScheduler.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kTextLength = 2000;
// The row labels in printRows say "of 3" as fixed text, so they must change together with this
// number.
constexpr int kRepetitions = 3;
constexpr double kMostTimeAgainstXdotool = 2.0;
// Typing is over when nothing arrived for this long (or the whole text is there).
constexpr qint64 kQuietNs = 1500LL * 1000 * 1000;
// Checked only in the polling loop of measure, so it does not interrupt a start() that blocks.
constexpr qint64 kTimeoutNs = 120LL * 1000 * 1000 * 1000;

// Printable ASCII, no leading '-', the same text every run.
QString benchText() {
    // The fixed seed repeats the sequence, but how the distribution maps it to characters is up to
    // the standard library.
    std::mt19937 generator(20240611);
    std::uniform_int_distribution<int> printable(0x20, 0x7E);
    QString text;
    text.reserve(kTextLength);
    text += QChar('T');
    while (text.size() < kTextLength)
        text += QChar(printable(generator));
    return text;
}

// Edits (wrong, missing or extra characters) that turn `received` into `expected`.
int editDistance(const QString& expected, const QString& received) {
    // Levenshtein distance keeping two rows: after step i, row[j] is the cost of matching the
    // first i expected characters with the first j received ones. For expected "abc" and received
    // "ac" the rows go {0,1,2}, {1,0,1}, {2,1,1}, {3,2,1}, and the last cell gives 1, the missing
    // "b".
    std::vector<int> previous(static_cast<size_t>(received.size()) + 1);
    std::vector<int> row(previous.size());
    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = static_cast<int>(j);
    for (int i = 1; i <= expected.size(); ++i) {
        row[0] = i;
        for (int j = 1; j <= received.size(); ++j) {
            const int substitution = expected[i - 1] == received[j - 1] ? 0 : 1;
            // The three candidates are a match or wrong character, a missing character, and an
            // extra one.
            row[static_cast<size_t>(j)] = std::min(
                {previous[static_cast<size_t>(j) - 1] + substitution,
                 previous[static_cast<size_t>(j)] + 1, row[static_cast<size_t>(j) - 1] + 1});
        }
        std::swap(previous, row);
    }
    // The swap has just moved the finished row into previous, so the result is read from there and
    // not from row.
    return previous.back();
}

struct TypingResult {
    double seconds = 0; // start until the last character arrived
    int errors = 0;
};

struct Typist {
    const char* name;
    std::vector<TypingResult> results;
};

// Global because the registered benchmark functions receive only a benchmark::State; record
// appends to these lists and printRows reads them after the runs.
Typist ours{"keyType", {}};
Typist filled{"fill", {}};
Typist xdotool{"xdotool type --delay 0", {}};

// Points to the window local to main, which sets it before any benchmark runs.
Vel_SampleMainWindow* sampleWindow = nullptr;

// The benchmarks run inside the automation task, so loops that wait for the window must yield to
// let the application make progress.
void yieldOnce() {
    TaskScheduler::instance()->yieldToScheduler();
}

// An empty, focused NameEdit in the active window.
bool prepareLineEdit() {
    QLineEdit* edit = sampleWindow->nameEdit();
    // Clearing happens before measure connects to textChanged, so this change is not taken for an
    // arriving character.
    edit->clear();
    QElapsedTimer clock;
    clock.start();
    // Activation and focus may take effect later than requested, so both are asked for again on
    // each pass, for up to five seconds.
    while (QApplication::activeWindow() != sampleWindow || !edit->hasFocus()) {
        if (clock.elapsed() > 5000)
            return false;
        sampleWindow->activateWindow();
        edit->setFocus();
        yieldOnce();
    }
    // Gives events left over from clearing and focusing a chance to be handled before the clock
    // starts.
    for (int i = 0; i < 200; ++i)
        yieldOnce();
    return true;
}

// Times one typist: `start` begins typing (and may block until it is done), `stillTyping`
// tells whether more may come.
TypingResult measure(const QString& text, const std::function<void()>& start,
                     const std::function<bool()>& stillTyping) {
    QLineEdit* edit = sampleWindow->nameEdit();
    QElapsedTimer clock;
    qint64 lastArrival = -1;
    QMetaObject::Connection watch = QObject::connect(edit, &QLineEdit::textChanged,
                                                     [&] { lastArrival = clock.nsecsElapsed(); });
    clock.start();
    start();
    for (;;) {
        const qint64 now = clock.nsecsElapsed();
        if (edit->text() == text || now > kTimeoutNs)
            break;
        // Quiet time counts from the last arrival, or from the start when nothing arrived. With
        // the last character at 0.4 s and no more expected, the wait ends just after 1.9 s. This
        // is how a run with lost characters ends without using up the whole timeout.
        if (!stillTyping() && now - std::max<qint64>(lastArrival, 0) > kQuietNs)
            break;
        yieldOnce();
        QThread::usleep(50);
    }
    // The slot writes to locals of this function by reference. Left connected, it would fire on
    // the next clear() of the edit and write to variables that no longer exist.
    QObject::disconnect(watch);
    TypingResult result;
    // Uses the last arrival, so the quiet wait is not charged to the typist; if nothing arrived,
    // the whole wait counts.
    result.seconds = (lastArrival > 0 ? lastArrival : clock.nsecsElapsed()) / 1e9;
    result.errors = editDistance(text, edit->text());
    return result;
}

// Hands the measured time to the library, as UseManualTime requires, and also keeps the result for
// the table, whose rows are computed from these lists and not from the collector.
void record(benchmark::State& state, Typist& typist, const TypingResult& result) {
    state.SetIterationTime(result.seconds);
    state.counters["chars_per_s"] = kTextLength / std::max(result.seconds, 1e-9);
    state.counters["errors"] = result.errors;
    typist.results.push_back(result);
}

void BM_TypeWithKeyType(benchmark::State& state) {
    const QString text = benchText();
    for (auto _ : state) {
        if (!prepareLineEdit()) {
            // SkipWithError does not leave the loop by itself, hence the break. A skipped run
            // records nothing, so the median and worst count rest on the other runs.
            state.SkipWithError("NameEdit did not get the focus");
            break;
        }
        const TypingResult result = measure(
            text, [&text] { Vel_Toolkit::keyType(text, false); }, [] { return false; });
        record(state, ours, result);
    }
}

void BM_FillWithFill(benchmark::State& state) {
    const QString text = benchText();
    for (auto _ : state) {
        if (!prepareLineEdit()) {
            state.SkipWithError("NameEdit did not get the focus");
            break;
        }
        const TypingResult result = measure(
            text, [&text] { Vel_Toolkit::fill("MainWindow.NameEdit", text); },
            [] { return false; });
        record(state, filled, result);
    }
}

void BM_TypeWithXdotool(benchmark::State& state) {
    const QString text = benchText();
    for (auto _ : state) {
        if (!prepareLineEdit()) {
            state.SkipWithError("NameEdit did not get the focus");
            break;
        }
        QProcess process;
        const TypingResult result = measure(
            text,
            [&] {
                // start() returns without waiting for the typing, so measure also watches the
                // process state. The "--" ends the options, so the text cannot be read as one.
                process.start("xdotool", {"type", "--delay", "0", "--", text});
            },
            [&process] { return process.state() != QProcess::NotRunning; });
        // measure can return on the full text or the timeout while xdotool still runs; killing it
        // keeps late keystrokes out of the next repetition.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
        }
        if (process.error() == QProcess::FailedToStart) {
            state.SkipWithError("xdotool did not start");
            break;
        }
        record(state, xdotool, result);
    }
}

// One iteration per repetition adds one result per completed run, and manual time leaves the
// preparation of the edit out of the figure.
BENCHMARK(BM_TypeWithKeyType)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillWithFill)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeWithXdotool)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);

// With an even count this takes the upper middle value: 1.0 and 3.0 give 3.0. No results give -1,
// which rate shows as "n/a".
double medianSeconds(const Typist& typist) {
    std::vector<double> seconds;
    for (const TypingResult& result : typist.results)
        seconds.push_back(result.seconds);
    if (seconds.empty())
        return -1;
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// A typist without results counts as having every character wrong, so a benchmark that never ran
// cannot look exact.
int worstErrors(const Typist& typist) {
    int worst = typist.results.empty() ? kTextLength : 0;
    for (const TypingResult& result : typist.results)
        worst = std::max(worst, result.errors);
    return worst;
}

std::string rate(double seconds) {
    return seconds > 0 ? vel_formatNumber(kTextLength / seconds, 0) + " chars/s" : "n/a";
}

// Exactness: every character arrived, ours against the peer's count.
void printErrorsRow(const char* figure, const Typist& typist, const Typist& peer) {
    Vel_BenchRow row;
    row.figure = figure;
    row.ours = std::to_string(worstErrors(typist));
    row.peer = std::to_string(worstErrors(peer));
    row.ratio = 0;
    row.target = "0 for ours";
    row.maxRatio = 1;
    // Set explicitly because ratio 0 together with a target would always come out as "missed" in
    // vel_printRow.
    row.status = !typist.results.empty() && worstErrors(typist) == 0 ? "met" : "missed";
    vel_printRow(row);
}

// Speed: time against the peer's; at least half of xdotool's rate, though xdotool does not wait
// for the application at all.
void printSpeedRow(const char* figure, double seconds, double peerSeconds) {
    Vel_BenchRow row;
    row.figure = figure;
    row.ours = rate(seconds);
    row.peer = rate(peerSeconds);
    // Compares times, not rates, so lower is better: 3 s against 2 s gives 1.5 and meets the limit
    // of 2.
    row.ratio = seconds > 0 && peerSeconds > 0 ? seconds / peerSeconds : 0;
    row.target = "time <= 2x (rate >= half)";
    row.maxRatio = kMostTimeAgainstXdotool;
    vel_printRow(row);
}

void printRows() {
    const double peerSeconds = medianSeconds(xdotool);
    printSpeedRow("typing 2,000 chars end to end (median of 3)", medianSeconds(ours), peerSeconds);
    printSpeedRow("fill 2,000 chars end to end (median of 3)", medianSeconds(filled), peerSeconds);
    printErrorsRow("fill: wrong or missing chars (worst of 3)", filled, xdotool);
    printErrorsRow("typing: wrong or missing chars (worst of 3)", ours, xdotool);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Rox_Application app(argc, argv);
    Vel_SampleMainWindow window;
    app.setMainWindow(&window);
    sampleWindow = &window;
    if (!vel_benchActivate(window)) {
        std::fprintf(stderr, "vel_bench_typing: the sample window did not become active\n");
        return 2;
    }
    Vel_SampleHost host;
    vel_benchLetSettle(300);
    Vel_BenchCollector collector;
    // The task returns 0 even when benchmarks were skipped; those show up as "n/a" or "missed" in
    // the rows, not in the exit code.
    const int result = host.runAutomation(
        [&collector] {
            benchmark::RunSpecifiedBenchmarks(&collector);
            return 0;
        },
        30 * 60 * 1000);
    if (result != 0) {
        std::fprintf(stderr, "vel_bench_typing: the automation task did not finish\n");
        return 1;
    }
    printRows();
    return 0;
}
