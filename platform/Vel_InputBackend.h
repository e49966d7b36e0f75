// The seam behind SendInput / GetSystemMetrics: one backend at a time, replaceable by tests.
#pragma once

#include "Vel_InputRecords.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vel_Platform {

// A native top-level window of the display: its X window id (Windows: the HWND's value).
using NativeWindow = std::uint64_t;
// No window there.
constexpr NativeWindow kNoWindow = 0;
// The backend cannot tell; callers then rely on the application's own view of its windows.
constexpr NativeWindow kUnknownWindow = ~NativeWindow(0);

class VEL_PLATFORM_EXPORT Vel_InputBackend {
public:
    virtual ~Vel_InputBackend();
    // Injects one record; true when the system accepted it.
    virtual bool inject(const INPUT& record) = 0;
    virtual int systemMetric(int index) = 0;

    // Where input would go, so that it is sent only where it is meant to land. Both answer
    // kUnknownWindow unless a backend knows better.
    //
    // The top-level window that a press at (x, y), in screen pixels, would reach: the topmost
    // viewable one there, passing over the windows in `lookThrough` and those that take no
    // input; under a reparenting window manager, the application's window inside the frame.
    virtual NativeWindow topLevelWindowAt(int x, int y,
                                          const std::vector<NativeWindow>& lookThrough);
    // The top-level window that holds the keyboard focus (where the focus follows the pointer,
    // the one under the pointer); kNoWindow when none does.
    virtual NativeWindow keyboardFocusWindow();

    // Whether injecting `record` will change what the application reads from the display
    // before its event: on X, a key-down of a character that no key carries rebinds a spare
    // keycode. Sends and changes nothing. The caller can then let the application handle every
    // earlier event first, so that none of them is read with the new keymap. False by default.
    virtual bool willChangeDisplay(const INPUT& record);
};

// willChangeDisplay() on the backend in use; false without one.
VEL_PLATFORM_EXPORT bool inputWillChangeDisplay(const INPUT& record);

// Replaces the backend (null: back to the default choice on next use). Thread-safe.
VEL_PLATFORM_EXPORT void setInputBackend(std::shared_ptr<Vel_InputBackend> backend);

// The backend in use; chosen on first use (x11 with a display, win32 on Windows, else none).
VEL_PLATFORM_EXPORT std::shared_ptr<Vel_InputBackend> inputBackend();

} // namespace Vel_Platform
