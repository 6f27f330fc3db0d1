/*
 * Tests the single-instance guard: the first SingleInstance for a folder and key takes the lock,
 * and any later one is not primary and can only ask the holder, over the key's ".sock" socket in
 * that folder, to restore its window or run a command. The holder answers only after listen() and
 * only while this thread's event loop runs, so most tests build a QCoreApplication and ask from
 * another thread or a forked child. Further tests cover a stale socket file, another user at
 * either end, fallback folders, a silent or vanished holder, and folderOf.
 */
#include "app/SingleInstance.h"
#include "platform/process/ProgramPath.h"
#include "tests/app/PlantedLockPaths.h"
#include "tests/support/OtherUser.h"
#include "tests/support/ProgramSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using vux::SingleInstance;

// Kept at file scope because QCoreApplication needs argc and argv to stay valid for as long as
// each test's app object exists.
int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

TEST(SingleInstance, OnlyTheFirstHoldsTheLockAndItIsFreedWithIt) {
    QTemporaryDir dir;
    {
        SingleInstance first(dir.path(), "CVUX_GMouseApp");
        ASSERT_TRUE(first.isPrimary());
        SingleInstance second(dir.path(), "CVUX_GMouseApp");
        EXPECT_FALSE(second.isPrimary());
    }
    SingleInstance again(dir.path(), "CVUX_GMouseApp");
    EXPECT_TRUE(again.isPrimary());
}

TEST(SingleInstance, SecondStartAsksTheFirstToRestoreItsWindow) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SingleInstance first(dir.path(), "CVUX_GMouseApp");
    ASSERT_TRUE(first.isPrimary());
    int restored = 0;
    ASSERT_TRUE(first.listen([&](const QByteArray&) { ++restored; }));

    // -1 means no answer yet, 2 means the other copy wrongly took the lock, and otherwise the
    // value is requestRestore's bool as 0 or 1, so a success reads 1.
    std::atomic<int> answered{-1};
    // The request blocks, so it runs on its own thread while waitFor keeps this thread's event
    // loop serving first's socket.
    std::thread second([&] {
        SingleInstance other(dir.path(), "CVUX_GMouseApp");
        answered = other.isPrimary() ? 2 : int(other.requestRestore(10000));
    });
    EXPECT_TRUE(vux::test::waitFor([&] { return answered.load() != -1; }, 15000));
    second.join();
    EXPECT_EQ(answered.load(), 1);
    EXPECT_EQ(restored, 1);
}

TEST(SingleInstance, StaleSocketFileOfACrashedInstanceIsReplaced) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // An empty regular file at the socket path, as a killed holder leaves behind; listen must
    // still succeed in its place.
    QFile stale(dir.path() + "/CVUX_GMouseApp.sock");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance first(dir.path(), "CVUX_GMouseApp");
    EXPECT_TRUE(first.listen([](const QByteArray&) {}));
}

// Raw local-socket ends for the process of another user.
int socketAt(const QString& path, bool listening) {
    // Builds the address from the encoded path; a listening end binds and listens with a backlog
    // of 4, any other end connects, and either failure gives -1.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(addr.sun_path, native.constData(), std::size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto* a = reinterpret_cast<const sockaddr*>(&addr);
    const bool ok = listening ? ::bind(fd, a, sizeof addr) == 0 && ::listen(fd, 4) == 0
                              : ::connect(fd, a, sizeof addr) == 0;
    return ok ? fd : -1;
}

// Another user's process at either end of the single-instance socket: its
// request is not obeyed, and a socket it planted gets no request.
TEST(SingleInstance, AProcessOfAnotherUserIsNeitherObeyedNorAsked) {
    if (!vux::test::canBecomeOtherUser())
        GTEST_SKIP() << "needs a second user";
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    const QString planted = dir.path() + "/planted.sock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    // Child: alarm bounds its life, and exit code 2 means it could not become nobody; it writes to
    // the pipe once bound, so the asker never runs before the socket exists.
    if (server == 0) {
        // A planted socket that would answer any request as the real one does.
        ::alarm(20);
        if (::setgroups(0, nullptr) != 0 || ::setgid(vux::test::kNobody) != 0 ||
            ::setuid(vux::test::kNobody) != 0)
            ::_exit(2);
        const int fd = socketAt(planted, true);
        ::write(ready[1], "x", 1);
        const int client = ::accept(fd, nullptr, nullptr);
        char buffer[64];
        // n stays 0 or less when the asker closes without writing, and that gives exit code 0, the
        // outcome this test expects.
        const ssize_t n = client >= 0 ? ::read(client, buffer, sizeof buffer) : -1;
        ::send(client, "restored\n", 9, MSG_NOSIGNAL);
        ::_exit(n > 0 ? 1 : 0); // 1: the request reached it
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::chmod(QFile::encodeName(planted).constData(), 0777);
    SingleInstance asking(dir.path(), "planted");
    EXPECT_FALSE(asking.requestRestore(3000));
    int status = 0;
    ASSERT_EQ(::waitpid(server, &status, 0), server);
    // A child killed by its alarm does not count as exited, so a hang also fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the request went to it";

    SingleInstance first(dir.path(), "CVUX_GMouseApp");
    int restored = 0;
    ASSERT_TRUE(first.listen([&](const QByteArray&) { ++restored; }));
    const QString socket = dir.path() + "/CVUX_GMouseApp.sock";
    ::chmod(QFile::encodeName(socket).constData(), 0777);
    const pid_t client = ::fork();
    ASSERT_GE(client, 0);
    if (client == 0) {
        // Asks, then reads until the server hangs up: 0 when it hung up unanswered.
        ::alarm(20);
        if (::setgroups(0, nullptr) != 0 || ::setgid(vux::test::kNobody) != 0 ||
            ::setuid(vux::test::kNobody) != 0)
            ::_exit(2);
        const int fd = socketAt(socket, false);
        if (fd < 0 || ::write(fd, "restore\n", 8) != 8)
            ::_exit(3);
        char buffer[64];
        ssize_t total = 0;
        // Reads until the holder hangs up; any byte read counts as an answer, which gives exit
        // code 1.
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            total += n;
        ::_exit(total == 0 ? 0 : 1);
    }
    // The connection is served on this thread's event loop until the child is done.
    int clientStatus = 0;
    // Polls with WNOHANG so the wait never blocks the event loop that serves the connection.
    EXPECT_TRUE(vux::test::waitFor(
        [&] { return ::waitpid(client, &clientStatus, WNOHANG) == client; }, 20000));
    EXPECT_TRUE(WIFEXITED(clientStatus) && WEXITSTATUS(clientStatus) == 0)
        << "the request was answered";
    EXPECT_EQ(restored, 0);
}

// Whatever stands at the lock's path, a lock that cannot be taken moves to the
// fallback folder: one copy holds it there, and the next finds it held.
TEST(SingleInstance, ALockPathThatIsNoLockFallsBackToALockOfOurOwn) {
    QCoreApplication app(argc, argv);
    auto cases = std::vector<vux::test::PlantedLockPath>(vux::test::kPlantedLockPaths.begin(),
                                                         vux::test::kPlantedLockPaths.end());
    cases.push_back({"socket path a folder",
                     [](const QString& path) { return QDir().mkdir(path.chopped(4) + "sock"); }});
    for (const auto& c : cases) {
        QTemporaryDir runtime;
        QTemporaryDir fallback;
        ASSERT_TRUE(c.plant(runtime.path() + "/CVUX_GMouseApp.lock")) << c.what;
        const auto fallbacks = [&] { return QStringList{fallback.path()}; };
        SingleInstance first(runtime.path(), "CVUX_GMouseApp", fallbacks);
        EXPECT_TRUE(first.isPrimary()) << c.what;
        EXPECT_EQ(first.folder(), fallback.path()) << c.what;
        ASSERT_TRUE(first.listen([](const QByteArray&) {})) << c.what;
        SingleInstance second(runtime.path(), "CVUX_GMouseApp", fallbacks);
        EXPECT_FALSE(second.isPrimary()) << c.what;
        // Both copies run in this process, so the pid recorded by first is this test's own pid.
        EXPECT_EQ(second.holderPid(), qint64(::getpid())) << c.what;
    }
}

// A holder that accepts and never answers (stopped, or hung) is not taken for
// an answer: both requests give up at their deadline.
TEST(SingleInstance, ASilentHolderGivesNoAnswer) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Takes the lock without a SingleInstance; the raw listener lets the kernel queue connections
    // but never accepts or replies, so both calls run until their 500 ms deadline.
    vux::InstanceLock held(dir.path(), "CVUX_GMouseApp");
    ASSERT_TRUE(held.held());
    const int silent = socketAt(dir.path() + "/CVUX_GMouseApp.sock", true);
    ASSERT_GE(silent, 0);
    SingleInstance second(dir.path(), "CVUX_GMouseApp");
    ASSERT_FALSE(second.isPrimary());
    EXPECT_FALSE(second.requestRestore(500));
    EXPECT_FALSE(second.sendCommand("{}", 500));
    ::close(silent);
}

// A holder that never listens (a command of the command line, or a copy that
// ended before it could) is told apart from one that ended: only then may a
// later start take its place.
TEST(SingleInstance, AHolderThatEndedBeforeListeningIsSeenGone) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Held by a unique_ptr so that reset() can end the holder partway through the test.
    auto first = std::make_unique<SingleInstance>(dir.path(), "CVUX_GMouseApp");
    ASSERT_TRUE(first->isPrimary());
    SingleInstance second(dir.path(), "CVUX_GMouseApp");
    ASSERT_FALSE(second.isPrimary());
    // While the holder lives but never listens, a request fails and holderGone stays false; only
    // after reset does it turn true and let third take the lock.
    EXPECT_FALSE(second.requestRestore(300));
    EXPECT_FALSE(second.holderGone());
    first.reset();
    EXPECT_FALSE(second.requestRestore(10000));
    EXPECT_TRUE(second.holderGone());
    SingleInstance third(dir.path(), "CVUX_GMouseApp");
    EXPECT_TRUE(third.isPrimary());
}

TEST(SingleInstance, TheActivationTokenAndCommandsReachTheHolder) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SingleInstance first(dir.path(), "CVUX_GMouseApp");
    QByteArrayList tokens;
    ASSERT_TRUE(first.listen([&](const QByteArray& token) { tokens << token; },
                             [](const QByteArray& command) { return "did " + command; }));
    std::atomic<int> done{0};
    QByteArray answer;
    std::thread second([&] {
        SingleInstance other(dir.path(), "CVUX_GMouseApp");
        // A token containing a newline reaches the holder as an empty token, as the expected list
        // shows.
        other.requestRestore(10000, "token_1");
        other.requestRestore(10000, "bad token\nline");
        // value_or("none") stands for no answer, which cannot be confused with the holder's reply
        // "did this".
        answer = other.sendCommand("this").value_or("none");
        done = 1;
    });
    EXPECT_TRUE(vux::test::waitFor([&] { return done.load() == 1; }, 15000));
    second.join();
    EXPECT_EQ(tokens, (QByteArrayList{"token_1", ""}));
    EXPECT_EQ(answer, "did this");
}

// "/VUX_GMouse" and a bare name both give an empty folder, and non-ASCII text passes through
// unchanged.
TEST(ProgramPath, FolderIsTheTextBeforeTheLastSlash) {
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/opt/vux/VUX_GMouse", "/opt/vux"},
        {"/VUX_GMouse", ""},
        {"VUX_GMouse", ""},
        {"/a b/名字/VUX_GMouse", "/a b/名字"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vux::folderOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
}

} // namespace
