#include "Vel_AutomationSecurity.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Vel_Automation {

QString folderRefusal(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return QString("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(info.st_mode))
        return "is a symbolic link";
    if (!S_ISDIR(info.st_mode))
        return "is not a directory";
    if (info.st_uid != ::geteuid())
        return QString("belongs to user %1, not to this application's user %2")
            .arg(info.st_uid)
            .arg(::geteuid());
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return QString("is writable by %1 (mode %2)")
            .arg(info.st_mode & S_IWOTH ? "every user" : "its group")
            .arg(info.st_mode & 07777, 4, 8, QChar('0'));
    return QString();
}

SocketFileState socketFileState(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info;
    if (::lstat(encoded.constData(), &info) != 0)
        return errno == ENOENT ? SocketFileState::Absent : SocketFileState::NotASocket;
    if (!S_ISSOCK(info.st_mode))
        return SocketFileState::NotASocket;
    sockaddr_un address;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (encoded.size() >= static_cast<int>(sizeof(address.sun_path)))
        return SocketFileState::NotASocket;
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    // Non-blocking, so that a listener with a full backlog reads as live instead of stalling.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return SocketFileState::Live;
    const int connected =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    const int error = errno;
    ::close(probe);
    if (connected == 0 || error == EAGAIN || error == EINPROGRESS)
        return SocketFileState::Live;
    return error == ECONNREFUSED ? SocketFileState::Stale : SocketFileState::Live;
}

bool peerIsOwner(long long descriptor, unsigned* peerUid) {
    ucred credentials;
    socklen_t length = sizeof(credentials);
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &length) != 0 ||
        length != sizeof(credentials))
        return false;
    if (peerUid)
        *peerUid = credentials.uid;
    return credentials.uid == ::geteuid();
}

} // namespace Vel_Automation
