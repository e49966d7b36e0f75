// The real Windows input service behind the seam.
#pragma once

#ifdef _WIN32
#include "Vel_InputBackend.h"

namespace Vel_Platform {

class VEL_PLATFORM_EXPORT Vel_Win32Backend : public Vel_InputBackend {
public:
    bool inject(const INPUT& record) override;
    int systemMetric(int index) override;
};

} // namespace Vel_Platform
#endif
