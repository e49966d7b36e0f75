// The socket's placing: the folder rules, stale and live sockets, path lengths, and the swap of
// the folder for another while the socket is being placed, flipped by a second process.
#include "Vel_AutomationSecurity.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Vel_Automation;

// Nothing in these tests accepts a connection: a client succeeds by entering the listen queue and
// stays there. The backlog must therefore exceed the tries made on one socket, or a blocking
// connect would wait for good.
const int kBacklog = 8;
// Placings raced against the flipping process, for each kind of swap.
const int kRaceTries = 2000;

// The system calls take bytes, and the limit of a socket path is counted in bytes too, so lengths
// are measured on this form and not on the QString.
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// True when a listener is behind `path`. A socket file that nobody listens on refuses the
// connection and gives false, as does a path too long for the address.
bool connects(const QString& path) {
    sockaddr_un address;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    const QByteArray name = encoded(path);
    // With >= one byte stays free for the terminating zero, which the memset above has already put
    // there.
    if (name.size() >= static_cast<int>(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(probe);
    return connected;
}

// lstat does not follow a link, so a link is reported as itself. A path that cannot be read gives
// 0, which equals no real file's mode since the type bits are missing.
mode_t modeOf(const QString& path) {
    struct stat info;
    return ::lstat(encoded(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// Names in `folder` other than "." and "..".
QStringList entries(const QString& folder) {
    // QDir::System is needed because QDir leaves sockets out of a listing without it, and the
    // checks for an empty folder would then pass with a socket in it.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Gives each test a temporary folder of its own, which is removed with its contents when the
// fixture goes.
class AutomationSecurity : public testing::Test {
protected:
    // The umask reduces the mode given to mkdir: under a umask of 022, 0777 would become 0755. The
    // chmod afterwards sets exactly the mode asked for.
    QString makeFolder(const QString& name, mode_t mode) {
        QString path = root_.path() + "/" + name;
        EXPECT_EQ(::mkdir(encoded(path).constData(), 0700), 0);
        EXPECT_EQ(::chmod(encoded(path).constData(), mode), 0);
        return path;
    }

    QTemporaryDir root_;
};

TEST_F(AutomationSecurity, PlacesTheSocketOnlyInAFolderOfItsOwnUser) {
    const QString good = makeFolder("good", 0700);
    QFile(root_.path() + "/file").open(QIODevice::WriteOnly);
    // The link leads to a folder that satisfies the rules, so its refusal can only come from its
    // being a link.
    ASSERT_EQ(::symlink(encoded(good).constData(), encoded(root_.path() + "/link").constData()), 0);
    struct Case {
        QString folder;
        const char* reason;
    };
    std::vector<Case> refused = {
        {makeFolder("open", 0777), "is writable by every user (mode 0777)"},
        {makeFolder("group", 0770), "is writable by its group (mode 0770)"},
        {root_.path() + "/link", "is a symbolic link"},
        {root_.path() + "/file", "is not a directory"},
        {root_.path() + "/missing", "cannot be read"},
    };
    // Only root may give a folder to another user, so this case is added just when the test runs
    // as root.
    if (::geteuid() == 0) {
        const QString foreign = makeFolder("foreign", 0700);
        ASSERT_EQ(::chown(encoded(foreign).constData(), 65534, 65534), 0);
        refused.push_back({foreign, "belongs to user 65534"});
    }
    for (const Case& c : refused) {
        Vel_PlacedSocket placed;
        const QString reason = placed.place(c.folder + "/s", kBacklog);
        // The text has to start with the folder's path and the reason; further detail may follow
        // it.
        EXPECT_TRUE(reason.startsWith("its folder " + c.folder + " " + c.reason))
            << qPrintable(reason);
        EXPECT_EQ(placed.listener(), -1);
        EXPECT_FALSE(QFileInfo::exists(good + "/s")) << "nothing placed through the link";
        // folderRefusal gives the same reason without the path in front, cut here to the expected
        // length for the same cause.
        EXPECT_EQ(folderRefusal(c.folder).left(qstrlen(c.reason)), c.reason);
    }

    Vel_PlacedSocket placed;
    ASSERT_EQ(placed.place(good + "/s", kBacklog), QString());
    // Type and permissions are compared together: a socket that its owner alone can read and
    // write.
    EXPECT_EQ(modeOf(good + "/s"), S_IFSOCK | 0600);
    EXPECT_TRUE(connects(good + "/s"));
    EXPECT_EQ(entries(good), QStringList({"s"})) << "the staging name is gone";
    EXPECT_EQ(folderRefusal(good), QString());
    placed.remove();
    EXPECT_TRUE(entries(good).isEmpty());
    // The object is used again after remove(), and both paths are refused for their form: one has
    // no leading slash, the other ends in a slash and so names no file.
    EXPECT_EQ(placed.place("relative/s", kBacklog), "the socket path must be absolute");
    EXPECT_EQ(placed.place(good + "/", kBacklog), "the socket path must name a file");
}

// A socket file without a listener may be replaced. One that answers, or anything that is no
// socket, must be left as it is.
TEST_F(AutomationSecurity, ReplacesAStaleSocketAndLeavesALiveOneOrAFileAlone) {
    const QString folder = makeFolder("sockets", 0700);
    const QString path = folder + "/s";
    {
        // The block ends this object and with it the listener. The second name "kept" holds on to
        // the socket file meanwhile, whatever happens to `path`, and the rename below puts it back
        // as a stale socket.
        Vel_PlacedSocket crashed;
        ASSERT_EQ(crashed.place(path, kBacklog), QString());
        // A crash leaves the file behind with nobody listening.
        ASSERT_EQ(::link(encoded(path).constData(), encoded(folder + "/kept").constData()), 0);
    }
    ASSERT_EQ(::rename(encoded(folder + "/kept").constData(), encoded(path).constData()), 0);
    Vel_PlacedSocket first;
    ASSERT_EQ(first.place(path, kBacklog), QString());
    Vel_PlacedSocket second;
    EXPECT_EQ(second.place(path, kBacklog), "another server is listening on it");
    EXPECT_TRUE(connects(path)) << "the live socket stays";
    // A refused placing owns nothing, so its remove() must not touch the file that belongs to
    // `first`.
    second.remove();
    EXPECT_TRUE(connects(path)) << "removing a refused socket removes nothing";

    QFile(folder + "/plain").open(QIODevice::WriteOnly);
    EXPECT_EQ(second.place(folder + "/plain", kBacklog), "it exists and is not a socket");
    EXPECT_TRUE(QFileInfo(folder + "/plain").isFile());
}

// Checks both sides of the limit: a path of exactly kMaxSocketPathBytes works, and one byte more
// is refused with both lengths in the message.
TEST_F(AutomationSecurity, TakesEveryPathThatFitsASocketAddress) {
    // A folder whose path leaves room for a name of a dozen bytes.
    const int folderName = kMaxSocketPathBytes - 12 - encoded(root_.path()).size() - 1;
    if (folderName < 1)
        GTEST_SKIP() << "the temporary folder's path is too long: " << root_.path().toStdString();
    const QString folder = makeFolder(QString(folderName, 'd'), 0700);
    // The folder's path was made 12 bytes shorter than the limit and the slash takes one, so 11
    // bytes are left for the name however long the temporary path is.
    const int room = kMaxSocketPathBytes - encoded(folder).size() - 1;
    ASSERT_GT(room, 3);
    const QString longest = folder + "/" + QString(room, 'n');
    ASSERT_EQ(encoded(longest).size(), kMaxSocketPathBytes);
    Vel_PlacedSocket placed;
    ASSERT_EQ(placed.place(longest, kBacklog), QString());
    EXPECT_TRUE(connects(longest));
    placed.remove();

    const QString tooLong = longest + "x";
    EXPECT_EQ(placed.place(tooLong, kBacklog),
              QString("the socket path is %1 bytes long; a local socket's path holds at most %2 "
                      "bytes")
                  .arg(kMaxSocketPathBytes + 1)
                  .arg(kMaxSocketPathBytes));
    // The first socket was removed before the longer path was tried, so anything found here would
    // be left over from the refused attempt.
    EXPECT_TRUE(entries(folder).isEmpty());
}

// The other process: swaps two names of `parent` for as long as it lives.
pid_t startFlipping(const QString& parent, const QString& a, const QString& b) {
    // Opened before the fork so that the child inherits it and needs nothing but the two names,
    // relative to this folder.
    const int parentFd = ::open(encoded(parent).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const QByteArray first = encoded(a);
    const QByteArray second = encoded(b);
    const pid_t child = ::fork();
    // The child never leaves the loop, so no test code runs twice. RENAME_EXCHANGE swaps both
    // names in one step: at no moment is either missing, and the parent meets one folder or the
    // other.
    if (child == 0) {
        for (;;)
            ::renameat2(parentFd, first.constData(), parentFd, second.constData(), RENAME_EXCHANGE);
    }
    ::close(parentFd);
    return child;
}

// Waiting for the child's end matters as much as the kill: after it no further swap can happen,
// and the names can be checked and put back.
void stopFlipping(pid_t child) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST_F(AutomationSecurity, AFolderSwappedWhileThePlacingRunsNeverGetsTheSocket) {
    // The folder that is ours, and what another user would swap in for it (the same user here:
    // what matters is that the swapped-in folder is one the rules refuse): a world-writable
    // folder, and a link to one.
    const QString attacker = makeFolder("attacker", 0777);
    struct Swap {
        const char* name;
        QString swappedIn;
    };
    // The order matters: the code below takes the link from entry 1 and the folder without a link
    // from entry 0.
    const Swap swaps[] = {
        {"a world-writable folder", makeFolder("decoy", 0777)},
        {"a link to a world-writable folder", root_.path() + "/decoy-link"},
    };
    ASSERT_EQ(::symlink(encoded(attacker).constData(), encoded(swaps[1].swappedIn).constData()), 0);
    for (const Swap& swap : swaps) {
        // Made anew for each kind of swap, since the round before ends by removing it.
        const QString ours = makeFolder("ours", 0700);
        struct stat oursInfo;
        // Taken before the swapping starts. The inode identifies the folder from here on, because
        // its name may belong to the other one at any moment.
        ASSERT_EQ(::stat(encoded(ours).constData(), &oursInfo), 0);
        const pid_t flipper =
            startFlipping(root_.path(), "ours", QFileInfo(swap.swappedIn).fileName());
        ASSERT_GT(flipper, 0);
        int placedCount = 0;
        int refusedCount = 0;
        for (int i = 0; i < kRaceTries; ++i) {
            // remove() is not called in the loop: the object's end has to clean up, and the later
            // check that the folder is empty rests on that.
            Vel_PlacedSocket placed;
            // Whichever folder is called "ours" at the moment.
            const QString reason = placed.place(root_.path() + "/ours/s", kBacklog);
            if (!reason.isEmpty()) {
                ++refusedCount;
                EXPECT_EQ(placed.listener(), -1);
                continue;
            }
            ++placedCount;
            struct stat where;
            // Asked through the descriptor that the placing kept, because the path may lead to the
            // other folder by now.
            ASSERT_EQ(::fstat(placed.folder(), &where), 0);
            EXPECT_EQ(where.st_ino, oursInfo.st_ino) << swap.name << ": placed in another folder";
            // The socket itself is looked up through the same descriptor, so it is proven to lie
            // in the folder just identified.
            EXPECT_EQ(::fstatat(placed.folder(), "s", &where, AT_SYMLINK_NOFOLLOW), 0);
        }
        stopFlipping(flipper);
        // A placing that followed the link would have left its socket or staging name in this
        // folder.
        EXPECT_TRUE(entries(attacker).isEmpty())
            << swap.name << ": " << qPrintable(entries(attacker).join(' '));
        EXPECT_TRUE(entries(swaps[0].swappedIn).isEmpty()) << swap.name;
        // Both sides of the race were hit: the swap really happened around the placings.
        EXPECT_GT(placedCount, 0) << swap.name;
        EXPECT_GT(refusedCount, 0) << swap.name;
        RecordProperty(std::string("placed, ") + swap.name, placedCount);
        RecordProperty(std::string("refused, ") + swap.name, refusedCount);
        // Whichever name it has now, our folder is left empty; then it is swapped back.
        struct stat atOurs;
        // lstat sees the link and not its target, so the inode differs from ours after either kind
        // of swap. If it does, our folder currently has the other name and one more exchange
        // brings it back.
        ASSERT_EQ(::lstat(encoded(ours).constData(), &atOurs), 0);
        if (atOurs.st_ino != oursInfo.st_ino) {
            ASSERT_EQ(::renameat2(AT_FDCWD, encoded(ours).constData(), AT_FDCWD,
                                  encoded(swap.swappedIn).constData(), RENAME_EXCHANGE),
                      0);
        }
        EXPECT_TRUE(entries(ours).isEmpty()) << swap.name;
        // rmdir works only on an empty folder, and it frees the name for the next round.
        ASSERT_EQ(::rmdir(encoded(ours).constData()), 0);
    }
}

} // namespace
