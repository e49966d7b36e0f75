// The owner-only rules of the automation socket: the folder that holds it, the stale socket a
// crashed run leaves behind, the placing of the socket in that folder, and the peer of every
// connection.
#pragma once

#include "Vel_AutomationExport.h"

#include <QByteArray>
#include <QString>

namespace Vel_Automation {

// The longest socket path: a local socket's address holds 108 bytes with the closing NUL.
constexpr int kMaxSocketPathBytes = 107;

// Empty when `folder` is a real directory (not a symbolic link) owned by this process's user and
// writable by nobody else; otherwise the reason it is refused.
VEL_AUTOMATION_EXPORT QString folderRefusal(const QString& folder);

enum class SocketFileState { Absent, Stale, Live, NotASocket };
// What is at `name` in the open folder `folder`: nothing, a socket nobody listens on, a live
// socket, or something else.
VEL_AUTOMATION_EXPORT SocketFileState socketFileState(int folder, const QByteArray& name);

// A listening socket published at a path. Its folder is opened once, without following a link,
// and checked through that descriptor; everything after (removing a stale socket, binding,
// the mode, linking into place, removing the file at the end) goes through the same descriptor.
// So a swap of the folder after the check (another user renaming it in a parent they can
// write) cannot move the socket into another folder.
class VEL_AUTOMATION_EXPORT Vel_PlacedSocket {
public:
    Vel_PlacedSocket() = default;
    // remove()
    ~Vel_PlacedSocket();
    Vel_PlacedSocket(const Vel_PlacedSocket&) = delete;
    Vel_PlacedSocket& operator=(const Vel_PlacedSocket&) = delete;

    // Listens at `path` (absolute, at most kMaxSocketPathBytes) with mode 0600, under the folder
    // rules of folderRefusal; a stale socket there is replaced, a live one or another file is
    // left alone. Empty on success, else the reason, and nothing is left open or in place.
    QString place(const QString& path, int backlog);

    // The listening socket, non-blocking and close-on-exec; -1 unless placed.
    int listener() const { return listener_; }
    // The folder, as it was opened and checked; -1 unless placed.
    int folder() const { return folder_; }

    // Removes the socket file if it is still the one placed, and closes both descriptors.
    void remove();

private:
    int folder_ = -1;
    int listener_ = -1;
    QByteArray name_;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
};

// True when the peer of the connected local socket `descriptor` runs as this process's user.
VEL_AUTOMATION_EXPORT bool peerIsOwner(long long descriptor, unsigned* peerUid = nullptr);

} // namespace Vel_Automation
