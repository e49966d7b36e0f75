#include "Vel_AutomationSecurity.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace Vel_Automation;

static_assert(kMaxSocketPathBytes + 1 == sizeof(sockaddr_un::sun_path),
              "a socket path and its closing NUL fill the address");

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString folderRefusal(const struct stat& info) {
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

// Opens the folder itself, never what a link there points to, and checks what was opened.
// Sets `descriptor` (O_PATH: no read permission needed) only when the folder is accepted.
QString openFolder(const QByteArray& folder, int* descriptor) {
    const int opened = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0) {
        const int error = errno;
        struct stat info;
        if ((error == ENOTDIR || error == ELOOP) && ::lstat(folder.constData(), &info) == 0)
            return S_ISLNK(info.st_mode) ? "is a symbolic link" : "is not a directory";
        return QString("cannot be read (%1)").arg(errnoText(error));
    }
    struct stat info;
    QString reason = ::fstat(opened, &info) != 0
                         ? QString("cannot be read (%1)").arg(errnoText(errno))
                         : folderRefusal(info);
    if (!reason.isEmpty()) {
        ::close(opened);
        return reason;
    }
    *descriptor = opened;
    return QString();
}

// A name reached through an open descriptor: short whatever the folder's own path.
bool procAddress(int descriptor, const QByteArray& name, sockaddr_un* address) {
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    QByteArray path = "/proc/self/fd/" + QByteArray::number(descriptor);
    if (!name.isEmpty())
        path += "/" + name;
    if (path.size() > kMaxSocketPathBytes)
        return false;
    std::memcpy(address->sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

bool sameFile(const struct stat& info, unsigned long long device, unsigned long long inode) {
    return info.st_dev == device && info.st_ino == inode;
}

} // namespace

namespace Vel_Automation {

QString folderRefusal(const QString& folder) {
    int descriptor = -1;
    QString reason = openFolder(QFile::encodeName(folder), &descriptor);
    if (descriptor >= 0)
        ::close(descriptor);
    return reason;
}

SocketFileState socketFileState(int folder, const QByteArray& name) {
    struct stat info;
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? SocketFileState::Absent : SocketFileState::NotASocket;
    if (!S_ISSOCK(info.st_mode))
        return SocketFileState::NotASocket;
    // Connected through a descriptor of that very file, so that the probe reaches it whatever
    // the length of its path.
    const int file = ::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return SocketFileState::NotASocket;
    sockaddr_un address;
    procAddress(file, QByteArray(), &address);
    // Non-blocking, so that a listener with a full backlog reads as live instead of stalling.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        ::close(file);
        return SocketFileState::Live;
    }
    const int connected =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    const int error = errno;
    ::close(probe);
    ::close(file);
    if (connected == 0 || error == EAGAIN || error == EINPROGRESS)
        return SocketFileState::Live;
    return error == ECONNREFUSED ? SocketFileState::Stale : SocketFileState::Live;
}

Vel_PlacedSocket::~Vel_PlacedSocket() {
    remove();
}

QString Vel_PlacedSocket::place(const QString& path, int backlog) {
    remove();
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty() || !encoded.startsWith('/'))
        return "the socket path must be absolute";
    if (encoded.size() > kMaxSocketPathBytes)
        return QString("the socket path is %1 bytes long; a local socket's path holds at most "
                       "%2 bytes")
            .arg(encoded.size())
            .arg(kMaxSocketPathBytes);
    const int slash = encoded.lastIndexOf('/');
    const QByteArray folderPath = slash == 0 ? QByteArray("/") : encoded.left(slash);
    const QByteArray name = encoded.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return "the socket path must name a file";

    int folder = -1;
    const QString folderReason = openFolder(folderPath, &folder);
    if (!folderReason.isEmpty())
        return "its folder " + QFile::decodeName(folderPath) + " " + folderReason;
    auto fail = [folder](const QString& reason, int socket = -1) {
        if (socket >= 0)
            ::close(socket);
        ::close(folder);
        return reason;
    };

    switch (socketFileState(folder, name)) {
    case SocketFileState::Live:
        return fail("another server is listening on it");
    case SocketFileState::NotASocket:
        return fail("it exists and is not a socket");
    case SocketFileState::Stale:
        // A crashed run's socket that nobody listens on any more.
        if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT)
            return fail("its stale socket file cannot be removed");
        break;
    case SocketFileState::Absent:
        break;
    }

    // Bound under a short name of its own and given its mode there, then linked into place:
    // the socket is never reachable under `path` before it is 0600, and linking fails rather
    // than replace a server that took the path meanwhile. The bind address goes through the
    // folder's descriptor, so any path that fits a socket address works.
    const QByteArray staging = ".vel-" + QByteArray::number(::getpid()) + ".new";
    ::unlinkat(folder, staging.constData(), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return fail(QString("no socket can be made (%1)").arg(errnoText(errno)));
    sockaddr_un address;
    procAddress(folder, staging, &address);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return fail(QString("the socket cannot be bound in its folder through /proc/self/fd "
                            "(%1)")
                        .arg(errnoText(errno)),
                    listener);
    struct stat staged;
    const bool ready = ::fchmodat(folder, staging.constData(), S_IRUSR | S_IWUSR, 0) == 0 &&
                       ::fstatat(folder, staging.constData(), &staged, AT_SYMLINK_NOFOLLOW) == 0 &&
                       ::listen(listener, backlog) == 0;
    const int linked =
        ready ? ::linkat(folder, staging.constData(), folder, name.constData(), 0) : -1;
    const int linkError = errno;
    ::unlinkat(folder, staging.constData(), 0);
    if (!ready)
        return fail("the socket could not be made 0600", listener);
    if (linked != 0)
        return fail(
            linkError == EEXIST
                ? QString("another server is listening on it")
                : QString("the socket could not be put in place (%1)").arg(errnoText(linkError)),
            listener);
    folder_ = folder;
    listener_ = listener;
    name_ = name;
    device_ = staged.st_dev;
    inode_ = staged.st_ino;
    return QString();
}

void Vel_PlacedSocket::remove() {
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
    if (folder_ < 0)
        return;
    // Only the file this socket put there: another server may own the name by now.
    struct stat info;
    if (::fstatat(folder_, name_.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(info, device_, inode_))
        ::unlinkat(folder_, name_.constData(), 0);
    ::close(folder_);
    folder_ = -1;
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
