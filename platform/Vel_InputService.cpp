// SendInput / GetSystemMetrics over the current backend, and the choice of the default backend.
#include "Vel_InputBackend.h"

#include "Vel_Win32Backend.h"
#include "Vel_X11Backend.h"

#include <atomic>
#include <mutex>

namespace Vel_Platform {

Vel_InputBackend::~Vel_InputBackend() = default;

NativeWindow Vel_InputBackend::topLevelWindowAt(int, int, const std::vector<NativeWindow>&) {
    return kUnknownWindow;
}

NativeWindow Vel_InputBackend::keyboardFocusWindow() {
    return kUnknownWindow;
}

bool Vel_InputBackend::willChangeDisplay(const INPUT&) {
    return false;
}

namespace {

struct BackendSlot {
    std::mutex mutex;
    std::shared_ptr<Vel_InputBackend> backend;
    bool chosen = false;
};

BackendSlot& slot() {
    // Never destroyed: the worker thread of a threaded action may still inject during exit.
    static BackendSlot* instance = new BackendSlot;
    return *instance;
}

std::shared_ptr<Vel_InputBackend> defaultBackend() {
#ifdef _WIN32
    return std::make_shared<Vel_Win32Backend>();
#else
    return Vel_X11Backend::open(nullptr);
#endif
}

std::atomic<std::uint64_t>& acceptedRecords() {
    static std::atomic<std::uint64_t> count{0};
    return count;
}

} // namespace

std::uint64_t injectedRecordCount() {
    return acceptedRecords().load(std::memory_order_relaxed);
}

void setInputBackend(std::shared_ptr<Vel_InputBackend> backend) {
    BackendSlot& s = slot();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.chosen = backend != nullptr;
    s.backend = std::move(backend);
}

std::shared_ptr<Vel_InputBackend> inputBackend() {
    BackendSlot& s = slot();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.chosen) {
        s.chosen = true;
        s.backend = defaultBackend();
    }
    return s.backend;
}

unsigned SendInput(unsigned count, const INPUT* records, int recordSize) {
    if (records == nullptr || recordSize != static_cast<int>(sizeof(INPUT)))
        return 0;
    std::shared_ptr<Vel_InputBackend> backend = inputBackend();
    if (!backend)
        return 0;
    unsigned accepted = 0;
    while (accepted < count && backend->inject(records[accepted]))
        ++accepted;
    acceptedRecords().fetch_add(accepted, std::memory_order_relaxed);
    return accepted;
}

bool inputWillChangeDisplay(const INPUT& record) {
    std::shared_ptr<Vel_InputBackend> backend = inputBackend();
    return backend && backend->willChangeDisplay(record);
}

int GetSystemMetrics(int index) {
    std::shared_ptr<Vel_InputBackend> backend = inputBackend();
    return backend ? backend->systemMetric(index) : 0;
}

} // namespace Vel_Platform
