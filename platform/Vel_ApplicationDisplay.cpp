// Where the application's display name comes from.
#include "Vel_ApplicationDisplay.h"

#include <atomic>

namespace Vel_Platform {

namespace {

std::atomic<Vel_DisplayNameSource> displaySource{nullptr};

} // namespace

void setApplicationDisplaySource(Vel_DisplayNameSource source) {
    displaySource.store(source);
}

std::string applicationDisplayName() {
    Vel_DisplayNameSource source = displaySource.load();
    if (source == nullptr)
        return {};
    const char* name = source();
    return name != nullptr ? std::string(name) : std::string();
}

} // namespace Vel_Platform
