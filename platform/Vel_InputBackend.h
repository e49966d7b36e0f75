// The seam behind SendInput / GetSystemMetrics: one backend at a time, replaceable by tests.
#pragma once

#include "Vel_InputRecords.h"

#include <memory>

namespace Vel_Platform {

class VEL_PLATFORM_EXPORT Vel_InputBackend {
public:
    virtual ~Vel_InputBackend();
    // Injects one record; true when the system accepted it.
    virtual bool inject(const INPUT& record) = 0;
    virtual int systemMetric(int index) = 0;
};

// Replaces the backend (null: back to the default choice on next use). Thread-safe.
VEL_PLATFORM_EXPORT void setInputBackend(std::shared_ptr<Vel_InputBackend> backend);

// The backend in use; chosen on first use (x11 with a display, win32 on Windows, else none).
VEL_PLATFORM_EXPORT std::shared_ptr<Vel_InputBackend> inputBackend();

} // namespace Vel_Platform
