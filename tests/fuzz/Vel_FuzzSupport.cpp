/*
 * Holds the process-wide state the fuzz targets share: an application object, a recording backend
 * and a count of assertion reports. vel_fuzzSetUp must come first, because the backend pointer is
 * null until then and the accessor and reset dereference it. A target then resets, runs one input
 * and reads the records and report count.
 */
#include "Vel_FuzzSupport.h"

#include <Bim_Assert.h>
#include <Rox_Application.h>

#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::shared_ptr<Vel_Platform::Vel_RecordingBackend> backend;
std::atomic<int> reports{0};

} // namespace

void vel_fuzzSetUp(int* argc, char*** argv) {
    if (backend)
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Lives until exit: the widgets of the targets belong to it.
    static int appArgc = 1;
    // Static because Qt keeps using argc and argv after the constructor returns.
    static char* appArgv[] = {argc && *argc > 0 ? (*argv)[0] : const_cast<char*>("fuzz"), nullptr};
    new Rox_Application(appArgc, appArgv);
    backend = std::make_shared<Vel_Platform::Vel_RecordingBackend>();
    Vel_Platform::setInputBackend(backend);
    Bim_Assert::setRecorder([](const char*, const char*, int) { reports.fetch_add(1); });
    // Reports are counted above; printing each would only slow the fuzzer down.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

Vel_Platform::Vel_RecordingBackend& vel_fuzzBackend() {
    return *backend;
}

void vel_fuzzReset() {
    backend->clear();
    reports.store(0);
}

int vel_fuzzReports() {
    return reports.load();
}

QString vel_fuzzUtf16(const std::uint8_t* data, std::size_t size, std::size_t skip) {
    QString text;
    // Low byte first: 3D D8 gives 0xD83D. An odd last byte is dropped.
    for (std::size_t i = skip; i + 1 < size; i += 2)
        text += QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return text;
}

void vel_fuzzFail(const char* rule, const char* file, int line) {
    std::fprintf(stderr, "fuzz: rule broken at %s:%d: %s\n", file, line, rule);
    std::abort();
}
