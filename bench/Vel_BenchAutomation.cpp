// vel_bench_automation: a round trip over the automation socket, of `version` and of
// `widgetProperty`, each against calling the same function in this process. The sample
// application runs as a child process with its automation server; this process is the client,
// and holds the same window for the in-process calls.
#include "Vel_BenchApplication.h"
#include "Vel_BenchReport.h"

#include "Vel_AutomationMethods.h"
#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_Waits.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// How long the child application may take to open its socket.
constexpr int kStartTimeoutMs = 20000;
// The closing newline is what ends a request for the server. The fixed ids suffice because one
// request is outstanding at a time and the reply's id is not compared.
const char* const kVersionRequest = "{\"jsonrpc\":\"2.0\",\"method\":\"version\",\"id\":1}\n";
const char* const kPropertyRequest = "{\"jsonrpc\":\"2.0\",\"method\":\"widgetProperty\","
                                     "\"params\":[\"MainWindow.NameEdit\",\"text\"],\"id\":2}\n";

int client = -1;
// Bytes received but not yet consumed. It outlives a single round trip, so a reply split over
// several reads is put together here.
std::string pending;

// Returns a connected descriptor that the caller owns, or -1. main() calls it repeatedly while the
// child starts, so a failed attempt closes its socket instead of leaking one per try.
int connectTo(const QString& path) {
    sockaddr_un address;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // The copy stops one byte short of the zeroed array, which keeps the path NUL-terminated.
    std::memcpy(address.sun_path, encoded.constData(),
                std::min<size_t>(encoded.size(), sizeof(address.sun_path) - 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// One request out, its reply line in; false when the connection broke.
bool roundTrip(const char* request) {
    const size_t length = std::strlen(request);
    // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE would end the
    // benchmark. A partial send counts as a broken connection too.
    if (::send(client, request, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length))
        return false;
    char buffer[4096];
    for (;;) {
        // The buffer is searched before each read, so recv blocks only while no full line is held.
        // With a newline at index 39, 40 bytes are erased and anything after them stays for the
        // next call.
        const size_t end = pending.find('\n');
        if (end != std::string::npos) {
            pending.erase(0, end + 1);
            return true;
        }
        const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
        // Zero means the server closed the connection, a negative value that the read failed.
        if (got <= 0)
            return false;
        pending.append(buffer, static_cast<size_t>(got));
    }
}

void BM_SocketVersion(benchmark::State& state) {
    for (auto _ : state) {
        if (!roundTrip(kVersionRequest)) {
            state.SkipWithError("the connection broke");
            return;
        }
    }
}

void BM_SocketWidgetProperty(benchmark::State& state) {
    for (auto _ : state) {
        if (!roundTrip(kPropertyRequest)) {
            state.SkipWithError("the connection broke");
            return;
        }
    }
}

void BM_InProcessVersion(benchmark::State& state) {
    // The table is fetched outside the loop, so that only the lookup by name and the call are
    // timed.
    const Vel_Automation::Vel_AutomationMethods& methods =
        Vel_Automation::Vel_AutomationMethods::standard();
    QJsonValue result;
    for (auto _ : state)
        benchmark::DoNotOptimize(methods.call("version", QJsonArray(), result));
}

// Calls the toolkit function directly, past the method table and JSON, on this process's own
// window. The socket figure therefore includes decoding and dispatch that this one lacks.
void BM_InProcessWidgetProperty(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Vel_Toolkit::widgetProperty("MainWindow.NameEdit", "text"));
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    Vel_SampleHost host;
    Vel_SampleMainWindow window;
    vel_benchActivate(window);

    // The server's folder rules refuse a directory that others can write, so the socket gets a
    // private one.
    QTemporaryDir folder(QDir::tempPath() + "/vel-bench-XXXXXX"); // 0700
    const QString path = folder.path() + "/automation.sock";
    QProcess child;
    // The child inherits the whole environment, display settings included, plus the socket
    // variable. This must be set before start().
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VEL_AUTOMATION_SOCKET", path);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationDirPath() + "/vel_sample_app", QStringList());
    QElapsedTimer clock;
    clock.start();
    // The socket exists only once the child's server is listening, so connecting is retried about
    // every 20 ms until it succeeds or the time is up.
    while ((client = connectTo(path)) < 0 && clock.elapsed() < kStartTimeoutMs)
        vel_benchLetSettle(20);
    if (client < 0) {
        std::fprintf(stderr, "the sample application did not open %s\n", qPrintable(path));
        return 1;
    }
    vel_benchLetSettle(200);

    // These names are the keys the collector is asked for below, so both places must change
    // together.
    benchmark::RegisterBenchmark("BM_SocketVersion", &BM_SocketVersion)->Repetitions(3);
    benchmark::RegisterBenchmark("BM_InProcessVersion", &BM_InProcessVersion)->Repetitions(3);
    benchmark::RegisterBenchmark("BM_SocketWidgetProperty", &BM_SocketWidgetProperty)
        ->Repetitions(3);
    benchmark::RegisterBenchmark("BM_InProcessWidgetProperty", &BM_InProcessWidgetProperty)
        ->Repetitions(3);
    Vel_BenchCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    const double socketVersion = collector.nanoseconds("BM_SocketVersion");
    const double localVersion = collector.nanoseconds("BM_InProcessVersion");
    const double socketProperty = collector.nanoseconds("BM_SocketWidgetProperty");
    const double localProperty = collector.nanoseconds("BM_InProcessWidgetProperty");
    Vel_BenchRow row;
    row.figure = "automation round trip: version / widgetProperty";
    row.ours = vel_formatNanoseconds(socketVersion) + " / " + vel_formatNanoseconds(socketProperty);
    row.peer = "in process " + vel_formatNanoseconds(localVersion) + " / " +
               vel_formatNanoseconds(localProperty);
    // For example, 50000 ns over the socket against 1000 ns in process gives 50; a missing or zero
    // in-process time gives 0 instead of a division by zero.
    row.ratio = localProperty > 0 ? socketProperty / localProperty : 0;
    // One row, two ratios: the ratio column is widgetProperty's, version's is in the target.
    row.target = "no target; version " +
                 vel_formatNumber(localVersion > 0 ? socketVersion / localVersion : 0, 0) + "x";
    vel_printRow(row);
    ::close(client);
    // Asks the child to quit and gives it up to five seconds; a child still running when its
    // QProcess is destroyed is killed.
    child.terminate();
    child.waitForFinished(5000);
    return 0;
}
