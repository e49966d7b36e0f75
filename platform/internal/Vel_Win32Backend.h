// The real Windows input service behind the seam.
#pragma once

#ifdef _WIN32
#include "Vel_InputBackend.h"

namespace Vel_Platform {

class VEL_PLATFORM_EXPORT Vel_Win32Backend : public Vel_InputBackend {
public:
    bool inject(const INPUT& record) override;
    int systemMetric(int index) override;
    // The topmost visible top-level window whose rectangle holds the point, in z-order, passing
    // over `lookThrough` and windows that clicks pass through (layered and transparent).
    NativeWindow topLevelWindowAt(int x, int y,
                                  const std::vector<NativeWindow>& lookThrough) override;
    // The foreground window: the one that receives the keyboard's input.
    NativeWindow keyboardFocusWindow() override;
};

} // namespace Vel_Platform
#endif
