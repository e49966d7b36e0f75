// Passes each record to the real SendInput.
#ifdef _WIN32
#include "Vel_Win32Backend.h"

#include <algorithm>
#include <cstdint>

namespace Vel_Platform {

bool Vel_Win32Backend::inject(const INPUT& record) {
    INPUT copy = record;
    return ::SendInput(1, &copy, sizeof(INPUT)) == 1;
}

int Vel_Win32Backend::systemMetric(int index) {
    return ::GetSystemMetrics(index);
}

namespace {

NativeWindow nativeOf(HWND window) {
    return static_cast<NativeWindow>(reinterpret_cast<std::uintptr_t>(window));
}

} // namespace

NativeWindow Vel_Win32Backend::topLevelWindowAt(int x, int y,
                                                const std::vector<NativeWindow>& lookThrough) {
    const POINT point{x, y};
    for (HWND window = ::GetTopWindow(nullptr); window; window = ::GetWindow(window, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(window) || ::IsIconic(window))
            continue;
        if (std::find(lookThrough.begin(), lookThrough.end(), nativeOf(window)) !=
            lookThrough.end())
            continue;
        const LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
        if ((exStyle & WS_EX_LAYERED) && (exStyle & WS_EX_TRANSPARENT))
            continue;
        RECT rect;
        if (::GetWindowRect(window, &rect) && ::PtInRect(&rect, point))
            return nativeOf(window);
    }
    return kNoWindow;
}

NativeWindow Vel_Win32Backend::keyboardFocusWindow() {
    const HWND foreground = ::GetForegroundWindow();
    return foreground ? nativeOf(::GetAncestor(foreground, GA_ROOT)) : kNoWindow;
}

} // namespace Vel_Platform
#endif
