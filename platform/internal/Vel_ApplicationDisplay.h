// The X display the application's own windows are on. The X backend opens that one rather than
// $DISPLAY, so input goes to the application even when it was started with -display. The
// toolkit, which knows the GUI library's connection, gives the name through a source function;
// the input service itself knows no GUI library.
#pragma once

#include "Vel_PlatformExport.h"

#include <string>

namespace Vel_Platform {

// Returns the display name, or null when the application has no X connection of its own.
typedef const char* (*Vel_DisplayNameSource)();

// Sets the source (null: none). Thread-safe.
VEL_PLATFORM_EXPORT void setApplicationDisplaySource(Vel_DisplayNameSource source);

// The source's answer; empty without a source or an answer.
VEL_PLATFORM_EXPORT std::string applicationDisplayName();

} // namespace Vel_Platform
