// Passes each record to the real SendInput.
#ifdef _WIN32
#include "Vel_Win32Backend.h"

namespace Vel_Platform {

bool Vel_Win32Backend::inject(const INPUT& record) {
    INPUT copy = record;
    return ::SendInput(1, &copy, sizeof(INPUT)) == 1;
}

int Vel_Win32Backend::systemMetric(int index) {
    return ::GetSystemMetrics(index);
}

} // namespace Vel_Platform
#endif
