// Giving a top-level window the keyboard focus, as a window manager would on a click.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QString>

namespace Vel_Toolkit {

// How long activateWindow waits when the caller gives no bound, in milliseconds.
constexpr int kDefaultActivationTimeoutMs = 5000;

// Shows (if minimized, restores), raises and activates the top-level window that `name` names,
// asking again while it waits, and waits (bounded, the task sleeping between looks) until it is
// the application's active window. `name` is a visible top-level window's object name or window
// title (as set, or as shown: Qt's "[*]" placeholder taken out), or a hierarchy name of any
// widget in it. False, with lastFailureReason() saying why,
// when nothing visible has that name or the window did not become active in time.
VEL_EXPORT bool activateWindow(const QString& name, int timeoutMs = kDefaultActivationTimeoutMs);

} // namespace Vel_Toolkit
