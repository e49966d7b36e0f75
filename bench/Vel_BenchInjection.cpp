// vel_bench_injection: keyboard and mouse device calls through the x11 backend against the same
// XTest requests made directly on one display connection, each followed by XSync as the backend
// does. Figures are per injected event.
#include "Vel_BenchReport.h"

#include "Vel_KeyboardDevice.h"
#include "Vel_MouseDevice.h"

#include "Vel_InputBackend.h"
#include "Vel_X11Backend.h"

#include <QCoreApplication>
#include <QPoint>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>

namespace {

// Two pixels the pointer alternates between, so that every motion moves it.
const QPoint kFirstPoint(400, 300);
const QPoint kSecondPoint(401, 301);

// The raw peer's own connection.
Display* rawDisplay() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// A key press and its release: two events.
void BM_DeviceKeyTap(benchmark::State& state) {
    Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
    for (auto _ : state) {
        if (!keyboard.press(Qt::Key_A, false, false) || !keyboard.release(Qt::Key_A, false, false))
            state.SkipWithError("the keyboard device refused the key");
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_RawKeyTap(benchmark::State& state) {
    Display* display = rawDisplay();
    const KeyCode keycode = XKeysymToKeycode(display, XK_a);
    for (auto _ : state) {
        XTestFakeKeyEvent(display, keycode, True, CurrentTime);
        XSync(display, False);
        XTestFakeKeyEvent(display, keycode, False, CurrentTime);
        XSync(display, False);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// Two absolute motions.
void BM_DeviceMove(benchmark::State& state) {
    Vel_MouseDevice& mouse = Vel_MouseDevice::mouse();
    for (auto _ : state) {
        if (!mouse.move(kFirstPoint) || !mouse.move(kSecondPoint))
            state.SkipWithError("the mouse device refused the move");
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_RawMove(benchmark::State& state) {
    Display* display = rawDisplay();
    const int screen = DefaultScreen(display);
    for (auto _ : state) {
        XTestFakeMotionEvent(display, screen, kFirstPoint.x(), kFirstPoint.y(), CurrentTime);
        XSync(display, False);
        XTestFakeMotionEvent(display, screen, kSecondPoint.x(), kSecondPoint.y(), CurrentTime);
        XSync(display, False);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// A button press and its release.
void BM_DeviceClick(benchmark::State& state) {
    Vel_MouseDevice& mouse = Vel_MouseDevice::mouse();
    for (auto _ : state) {
        if (!mouse.press(Vel_MouseDevice::LeftButton) ||
            !mouse.release(Vel_MouseDevice::LeftButton))
            state.SkipWithError("the mouse device refused the button");
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_RawClick(benchmark::State& state) {
    Display* display = rawDisplay();
    for (auto _ : state) {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XSync(display, False);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// Ours and the peer's alternate, so that a drift of the shared machine hits both alike.
void registerPair(const char* ours, void (*oursFunction)(benchmark::State&), const char* peer,
                  void (*peerFunction)(benchmark::State&)) {
    for (auto entry : {std::make_pair(ours, oursFunction), std::make_pair(peer, peerFunction)}) {
        benchmark::RegisterBenchmark(entry.first, entry.second)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
}

void printPerEvent(const char* figure, const Vel_BenchCollector& collector, const char* ours,
                   const char* peer) {
    // Every iteration sends two events.
    vel_printTimeRow(figure, collector.nanoseconds(ours) / 2, collector.nanoseconds(peer) / 2, 1.2);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    auto backend = Vel_Platform::Vel_X11Backend::open(nullptr);
    if (!backend || !rawDisplay()) {
        std::fprintf(stderr, "vel_bench_injection: no X display with XTest\n");
        return 2;
    }
    Vel_Platform::setInputBackend(backend);
    registerPair("BM_DeviceKeyTap", BM_DeviceKeyTap, "BM_RawKeyTap", BM_RawKeyTap);
    registerPair("BM_DeviceMove", BM_DeviceMove, "BM_RawMove", BM_RawMove);
    registerPair("BM_DeviceClick", BM_DeviceClick, "BM_RawClick", BM_RawClick);
    Vel_BenchCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printPerEvent("keyboard device, per key event", collector, "BM_DeviceKeyTap", "BM_RawKeyTap");
    printPerEvent("mouse device move, per motion", collector, "BM_DeviceMove", "BM_RawMove");
    printPerEvent("mouse device button, per event", collector, "BM_DeviceClick", "BM_RawClick");
    Vel_Platform::setInputBackend(nullptr);
    return 0;
}
