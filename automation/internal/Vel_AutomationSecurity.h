// The owner-only rules of the automation socket: the folder that holds it, the stale socket a
// crashed run leaves behind, and the peer of every connection.
#pragma once

#include "Vel_AutomationExport.h"

#include <QString>

namespace Vel_Automation {

// Empty when `folder` is a real directory (not a symbolic link) owned by this process's user and
// writable by nobody else; otherwise the reason it is refused.
VEL_AUTOMATION_EXPORT QString folderRefusal(const QString& folder);

enum class SocketFileState { Absent, Stale, Live, NotASocket };
// What is at `path`: nothing, a socket nobody listens on, a live socket, or something else.
VEL_AUTOMATION_EXPORT SocketFileState socketFileState(const QString& path);

// True when the peer of the connected local socket `descriptor` runs as this process's user.
VEL_AUTOMATION_EXPORT bool peerIsOwner(long long descriptor, unsigned* peerUid = nullptr);

} // namespace Vel_Automation
