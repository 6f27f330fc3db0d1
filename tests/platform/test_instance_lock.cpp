// The runtime folder, the instance lock and the peer check of local sockets:
// nothing another user can plant there stops, steers or impersonates the program.
#include "platform/process/InstanceLock.h"
#include "platform/process/PeerCredentials.h"
#include "tests/support/OtherUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vux {
namespace {

using test::canBecomeOtherUser;
using test::kNobody;

// Failures of chmod are ignored; the tests detect any resulting problem through their assertions.
void chmodPath(const QString& path, mode_t mode) {
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// Only a real folder of ours with mode 0700 counts as private. 0755, a link to the private folder,
// a regular file and a missing path do not count. "theirs" changes owner only when the test runs
// as root; otherwise it stays ours and is trusted.
TEST(PrivateFolder, OnlyAFolderOfOursClosedToOthersIsTrusted) {
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir(root).mkdir("open");
    QDir(root).mkdir("private");
    QDir(root).mkdir("theirs");
    QFile(root + "/file").open(QIODevice::WriteOnly);
    chmodPath(root + "/open", 0755);
    chmodPath(root + "/private", 0700);
    chmodPath(root + "/theirs", 0700);
    chmodPath(root + "/file", 0700);
    QFile::link(root + "/private", root + "/link");
    if (canBecomeOtherUser())
        ::chown(QFile::encodeName(root + "/theirs").constData(), kNobody, kNobody);
    const struct {
        const char* name;
        bool trusted;
    } cases[] = {
        {"private", true}, {"open", false},    {"link", false},
        {"file", false},   {"missing", false}, {"theirs", !canBecomeOtherUser()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPrivateFolder(root + "/" + c.name), c.trusted) << c.name;
    EXPECT_FALSE(isPrivateFolder(QString()));
}

// A world-writable XDG_RUNTIME_DIR is rejected, and a vux-gmouse- folder under TMPDIR that passes
// isPrivateFolder is used instead. At 0700 the XDG folder is returned as it is. The variables are
// restored before the EXPECTs so failures cannot leak them.
TEST(PrivateFolder, AnUntrustedRuntimeFolderIsReplacedByOneOfOurOwn) {
    QTemporaryDir runtime;
    QTemporaryDir temp;
    chmodPath(runtime.path(), 0777);
    const QByteArray oldXdg = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString chosen = userRuntimeFolder();
    chmodPath(runtime.path(), 0700);
    const QString trusted = userRuntimeFolder();
    qputenv("XDG_RUNTIME_DIR", oldXdg);
    qputenv("TMPDIR", oldTmp);
    EXPECT_TRUE(chosen.startsWith(temp.path() + "/vux-gmouse-")) << chosen.toStdString();
    EXPECT_TRUE(isPrivateFolder(chosen));
    EXPECT_EQ(trusted, runtime.path());
}

// Within one process, a second InstanceLock for the same name is not held and reports the lock as
// held elsewhere.
TEST(InstanceLock, OnlyALockHeldByAnotherProcessMeansAnotherInstance) {
    QTemporaryDir dir;
    InstanceLock first(dir.path(), "app");
    EXPECT_TRUE(first.held());
    InstanceLock second(dir.path(), "app");
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.heldElsewhere());

    // No folder to put the lock in: nobody else holds it either.
    InstanceLock nowhere(dir.path() + "/missing", "app");
    EXPECT_FALSE(nowhere.held());
    EXPECT_FALSE(nowhere.heldElsewhere());
    InstanceLock none(QString(), "app");
    EXPECT_FALSE(none.heldElsewhere());
}

// A lock file that is a symlink, or one owned by another user, yields neither held nor
// heldElsewhere. The owned-by-nobody half runs only as root.
TEST(InstanceLock, APlantedLockOrLinkSaysNothingAboutAnotherInstance) {
    QTemporaryDir dir;
    QFile target(dir.path() + "/elsewhere");
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    QFile::link(dir.path() + "/elsewhere", dir.path() + "/linked.lock");
    InstanceLock linked(dir.path(), "linked");
    EXPECT_FALSE(linked.held());
    EXPECT_FALSE(linked.heldElsewhere());

    if (!canBecomeOtherUser())
        return;
    QFile planted(dir.path() + "/planted.lock");
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();
    ::chown(QFile::encodeName(planted.fileName()).constData(), kNobody, kNobody);
    InstanceLock lock(dir.path(), "planted");
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(lock.heldElsewhere());
}

sockaddr_un addressOf(const QString& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(addr.sun_path, native.constData(), std::size_t(native.size()));
    return addr;
}

// A listening socket in a folder anyone may enter; returns its descriptor.
int listenAt(const QString& path) {
    const sockaddr_un addr = addressOf(path);
    // Returns -1 after closing the socket if bind or listen fails.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool connectTo(const QString& path) {
    const sockaddr_un addr = addressOf(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    // Stays open until the child ends, so that the server can still ask.
    return ok;
}

// A socketpair within this process has a same-user peer, and an invalid descriptor is never a
// same-user peer. As root, the folder and socket are opened to everyone so nobody can connect, and
// the accepted peer must then be rejected.
TEST(PeerCredentials, OnlyAPeerOfOurOwnUserIsTrusted) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    EXPECT_TRUE(peerIsSameUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(peerIsSameUser(-1));

    if (!canBecomeOtherUser())
        return;
    QTemporaryDir dir;
    chmodPath(dir.path(), 0777);
    const QString path = dir.path() + "/s";
    const int server = listenAt(path);
    ASSERT_GE(server, 0);
    chmodPath(path, 0777);
    ASSERT_TRUE(test::runAsNobody([&] { return connectTo(path); }));
    const int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(client, 0);
    EXPECT_FALSE(peerIsSameUser(client));
    ::close(client);
    ::close(server);
}

} // namespace
} // namespace vux
