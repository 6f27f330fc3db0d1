// Host actions with the real launcher: stub programs on a test search path
// report how they were started through a FIFO.

#include "engine/HostActions.h"

#include "engine/BackgroundTasks.h"
#include "engine/Executor.h"
#include "settings/FunctionCodes.h"
#include "state/AppState.h"
#include "tests/engine/FakeClock.h"
#include "tests/engine/FakeLauncher.h"
#include "tests/engine/RecordingInjector.h"

#include "platform/shell/ScreenSaver.h"
#include "platform/shell/SpawnLauncher.h"
#include "tests/support/CoreApp.h"
#include "tests/support/Files.h"
#include "tests/support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vux {
namespace {

// How long a check that nothing (more) was started waits: a program the
// launcher wrongly started reports within it even on a loaded machine.
constexpr std::chrono::milliseconds kNothingMoreWithin{2000};

class HostActionsTest : public ::testing::Test {
protected:
    HostActionsTest() {
        fifoPath = dir.path().toStdString() + "/report";
        EXPECT_EQ(::mkfifo(fifoPath.c_str(), 0600), 0);
        // Non-blocking so that opening does not wait for a writer; polled with a deadline.
        fifo = ::open(fifoPath.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fifo, 0);
        // A writer that never writes keeps the FIFO from reporting hang-ups
        // between two stubs.
        keepOpen = ::open(fifoPath.c_str(), O_WRONLY);
        EXPECT_GE(keepOpen, 0);
        QDir(dir.path()).mkdir("bin");
        QDir(dir.path()).mkdir("home");
    }
    ~HostActionsTest() override {
        ::close(fifo);
        ::close(keepOpen);
    }

    // A stub that reports its name, arguments, session, standard input and
    // working folder as one line, then exits with status.
    void addStub(const std::string& name, int status = 0) {
        const QString path = dir.path() + "/bin/" + QString::fromStdString(name);
        ASSERT_NO_FATAL_FAILURE(test::writeBytes(
            path, QByteArray::fromStdString(
                      "#!/bin/sh\n"
                      "sid=$(cut -d' ' -f6 /proc/$$/stat)\n"
                      "echo \"" +
                      name +
                      " $* |sid=$sid|in=$(readlink /proc/$$/fd/0)|cwd=$(pwd)|fds=$(for f in "
                      "/proc/$$/fd/*; do readlink $f; done | tr '\\n' ,)\" > '" +
                      fifoPath +
                      "'\n"
                      "exit " +
                      std::to_string(status) + "\n")));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    }
    // A file of that name that is not executable: not a program.
    void addNonProgram(const std::string& name) {
        test::writeBytes(dir.path() + "/bin/" + QString::fromStdString(name), "#!/bin/sh\n");
    }

    SpawnLauncher launcher(const std::string& desktop = "") const {
        return SpawnLauncher(dir.path().toStdString() + "/missing:" + dir.path().toStdString() +
                                 "/bin",
                             desktop, dir.path().toStdString() + "/home");
    }

    // The next line a stub wrote, or empty after the deadline.
    std::string nextReport(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto pos = buffer.find('\n');
            if (pos != std::string::npos) {
                std::string line = buffer.substr(0, pos);
                buffer.erase(0, pos + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return {};
            pollfd p{fifo, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
                char chunk[512];
                const ssize_t n = ::read(fifo, chunk, sizeof chunk);
                if (n > 0)
                    buffer.append(chunk, static_cast<std::size_t>(n));
            }
        }
    }
    static std::string commandOf(const std::string& report) {
        return report.substr(0, report.find(" |"));
    }

    QTemporaryDir dir;
    std::string fifoPath;
    int fifo = -1;
    int keepOpen = -1;
    std::string buffer;
};

TEST_F(HostActionsTest, StartsTheFirstCalculatorFoundDetachedFromUs) {
    addNonProgram("gnome-calculator");
    addStub("galculator");
    addStub("xcalc");
    SpawnLauncher real = launcher();
    runHostAction(kFuncCalculator, real);
    const std::string report = nextReport();
    EXPECT_EQ(commandOf(report), "galculator ");
    // Its own session, standard streams on /dev/null, started in the home
    // folder, and none of our descriptors (the FIFO is held open here).
    EXPECT_EQ(report.find("|sid=" + std::to_string(::getsid(0)) + "|"), std::string::npos)
        << report;
    EXPECT_NE(report.find("|in=/dev/null|"), std::string::npos) << report;
    EXPECT_NE(report.find("|cwd=" + dir.path().toStdString() + "/home|"), std::string::npos)
        << report;
    EXPECT_EQ(report.find(fifoPath), std::string::npos) << report;
    EXPECT_NE(report.find("|fds="), std::string::npos) << report;
    // The intermediate process is reaped and the program is not our child:
    // no zombie can stay behind.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(HostActionsTest, LockFallsBackOnlyWhenLoginctlFails) {
    struct Case {
        int loginctlStatus;
        std::vector<std::string> started;
    };
    const Case cases[] = {
        {1, {"loginctl lock-session", "xdg-screensaver lock"}},
        {0, {"loginctl lock-session"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loginctlStatus);
        addStub("loginctl", c.loginctlStatus);
        addStub("xdg-screensaver");
        SpawnLauncher real = launcher();
        runHostAction(kFuncLockSession, real);
        for (const std::string& command : c.started)
            EXPECT_EQ(commandOf(nextReport()), command);
        EXPECT_EQ(nextReport(kNothingMoreWithin), "") << "a way after the one that worked";
    }
}

TEST_F(HostActionsTest, OpensTheComputerViewWhereTheFileManagerKnowsIt) {
    addStub("xdg-open");
    SpawnLauncher cinnamon = launcher("X-Cinnamon");
    runHostAction(kFuncOpenComputer, cinnamon);
    EXPECT_EQ(commandOf(nextReport()), "xdg-open computer:///");
    SpawnLauncher gnome = launcher("ubuntu:GNOME");
    runHostAction(kFuncOpenComputer, gnome);
    EXPECT_EQ(commandOf(nextReport()), "xdg-open /");
}

TEST_F(HostActionsTest, NothingFoundIsSilent) {
    SpawnLauncher real = launcher();
    for (int32_t code : {kFuncOpenComputer, kFuncLockSession, kFuncCalculator, kFuncTerminal})
        runHostAction(code, real);
    const LaunchCommand none{"no-such-program", {}};
    EXPECT_FALSE(real.launch(std::span(&none, 1), LaunchFallback::WhenMissing));
    EXPECT_EQ(nextReport(kNothingMoreWithin), "");
}

TEST_F(HostActionsTest, TerminalsAreTriedInTheUsualOrder) {
    struct Case {
        std::vector<std::string> present;
        std::string started;
    };
    const Case cases[] = {
        {{"xterm", "konsole"}, "konsole"},
        {{"xterm", "konsole", "x-terminal-emulator"}, "x-terminal-emulator"},
        {{"xterm", "x-terminal-emulator", "xdg-terminal-exec"}, "xdg-terminal-exec"},
        {{"xterm", "kgx", "ptyxis"}, "ptyxis"},
        {{"xterm", "foot", "wezterm"}, "wezterm"},
        {{"xterm", "foot"}, "foot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.started);
        QDir(dir.path() + "/bin").removeRecursively();
        QDir(dir.path()).mkdir("bin");
        for (const std::string& name : c.present)
            addStub(name);
        SpawnLauncher real = launcher();
        runHostAction(kFuncTerminal, real);
        EXPECT_EQ(commandOf(nextReport()), c.started + " ");
    }
}

// The session's screen saver on a bus of the test's own.
class FakeFreedesktopScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    int locks = 0;
public slots:
    void Lock() { ++locks; }
};

class FakeGnomeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.ScreenSaver")
public:
    int locks = 0;
public slots:
    void Lock() { ++locks; }
};

class ScreenLockTest : public HostActionsTest {
protected:
    vux::test::CoreApp qt;
};

TEST_F(ScreenLockTest, TheSessionsScreenSaverLocksBeforeAnyProgramRuns) {
    enum class Saver { FreedesktopPath, KdePath, Gnome, None };
    for (Saver saver : {Saver::FreedesktopPath, Saver::KdePath, Saver::Gnome, Saver::None}) {
        SCOPED_TRACE(static_cast<int>(saver));
        test::PrivateBus bus;
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon";
        FakeFreedesktopScreenSaver freedesktop;
        FakeGnomeScreenSaver gnome;
        QDBusConnection service = bus.connect();
        const auto flags = QDBusConnection::ExportAllSlots;
        if (saver == Saver::FreedesktopPath)
            service.registerObject("/org/freedesktop/ScreenSaver", &freedesktop, flags);
        if (saver == Saver::KdePath)
            service.registerObject("/ScreenSaver", &freedesktop, flags);
        if (saver == Saver::FreedesktopPath || saver == Saver::KdePath)
            ASSERT_TRUE(service.registerService("org.freedesktop.ScreenSaver"));
        if (saver == Saver::Gnome) {
            service.registerObject("/org/gnome/ScreenSaver", &gnome, flags);
            ASSERT_TRUE(service.registerService("org.gnome.ScreenSaver"));
        }
        addStub("loginctl", 0);
        SpawnLauncher real = launcher();
        const auto screenSaver = makeSessionScreenSaver(bus.address());
        test::PrivateBus::runWhileServing(
            [&] { runHostAction(kFuncLockSession, real, screenSaver.get()); });
        EXPECT_EQ(freedesktop.locks + gnome.locks, saver == Saver::None ? 0 : 1);
        if (saver == Saver::None)
            EXPECT_EQ(commandOf(nextReport()), "loginctl lock-session");
        else
            EXPECT_EQ(nextReport(kNothingMoreWithin), "");
    }
}

// A screen saver on the session bus that takes every call and never answers:
// the executor hands the lock to a worker of its own, so a key combination
// pressed right after it is injected at once.
TEST(SilentScreenSaver, APressRightAfterALockIsCarriedOutAtOnce) {
    using namespace std::chrono_literals;
    test::CoreApp qt;
    auto bus = std::make_unique<test::PrivateBus>();
    if (!bus->running())
        GTEST_SKIP() << "no dbus-daemon";
    // Owning the names is enough: with no event loop running here, the calls
    // that reach this connection are never answered.
    QDBusConnection service = bus->connect();
    ASSERT_TRUE(service.registerService("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(service.registerService("org.gnome.ScreenSaver"));
    const auto screenSaver = makeSessionScreenSaver(bus->address());

    AppState state;
    test::FakeClock clock;
    test::RecordingInjector injector{&clock};
    test::FakeLauncher launcher;
    BackgroundTasks background;
    state.platform.injector = &injector;
    state.platform.clock = &clock;
    state.platform.launcher = &launcher;
    state.platform.screenSaver = screenSaver.get();
    state.platform.background = &background;
    constexpr std::size_t kLockButton = 0;  // device code 1
    constexpr std::size_t kComboButton = 1; // device code 2
    state.derived.applied.settings.keyFunc[kLockButton] = kFuncLockSession;
    state.derived.applied.settings.keyFunc[kComboButton] = 31; // Ctrl+C
    std::jthread executor([&](std::stop_token stop) { executorLoop(state, stop); });
    EventMailbox& mailbox = state.mailbox;
    const auto post = [&](std::size_t button) {
        mailbox.eventCode = static_cast<uint8_t>(240 + buttonHwCode[button]);
        mailbox.eventPending.store(1, std::memory_order_release);
        mailbox.eventPending.notify_all();
    };

    const auto deadline = std::chrono::steady_clock::now() + 10ms;
    post(kLockButton);
    // The executor empties the mailbox as the last step of a press.
    while (mailbox.eventPending.load(std::memory_order_acquire) != 0 &&
           std::chrono::steady_clock::now() < deadline + 10s)
        std::this_thread::yield();
    post(kComboButton);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    EXPECT_TRUE(injector.waitForCount(4, std::max(left, 0ms)))
        << "Ctrl+C waited for the screen saver";
    ASSERT_TRUE(injector.waitForCount(4));

    // Without the bus the call fails, and the lock falls back to the programs.
    bus.reset();
    executor.request_stop();
    executor.join();
    background.stop();
    ASSERT_EQ(launcher.requests().size(), 1u);
    EXPECT_EQ(launcher.requests()[0].whenAllFailed, kLockFailedNote);
}

// Standard error of this process, caught in a pipe while the test runs.
class CaughtStandardError {
public:
    CaughtStandardError() {
        EXPECT_EQ(::pipe2(pipe_, O_CLOEXEC), 0);
        saved_ = ::dup(2);
        ::dup2(pipe_[1], 2);
    }
    ~CaughtStandardError() {
        ::dup2(saved_, 2);
        ::close(saved_);
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    // Reads until text has come, or the deadline.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (caught_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{pipe_[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char chunk[512];
            const ssize_t n = ::read(pipe_[0], chunk, sizeof chunk);
            if (n > 0)
                caught_.append(chunk, static_cast<std::size_t>(n));
        }
        return true;
    }

private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
    std::string caught_;
};

TEST_F(HostActionsTest, ALockThatNothingCarriesOutIsReportedOnStandardError) {
    for (bool programsPresent : {false, true}) {
        SCOPED_TRACE(programsPresent);
        if (programsPresent) {
            addStub("loginctl", 1);
            addStub("xdg-screensaver", 1);
        }
        CaughtStandardError caught;
        SpawnLauncher real = launcher();
        runHostAction(kFuncLockSession, real);
        EXPECT_TRUE(caught.waitFor(std::string(kLockFailedNote), std::chrono::seconds(10)));
    }
}

TEST(SpawnLauncherTest, FindsProgramsOnTheSearchPathOnly) {
    SpawnLauncher launcher("/nonexistent::/bin", "", "");
    EXPECT_EQ(launcher.findProgram("sh"), "/bin/sh");
    EXPECT_EQ(launcher.findProgram("/bin/sh"), "/bin/sh");
    EXPECT_EQ(launcher.findProgram("no-such-program"), "");
    EXPECT_EQ(launcher.findProgram(""), "");
    EXPECT_EQ(launcher.findProgram("."), "");
    EXPECT_EQ(SpawnLauncher("", "A:B::C", "").desktopNames(),
              (std::vector<std::string>{"A", "B", "C"}));
}

} // namespace
} // namespace vux

#include "test_host_actions.moc"
