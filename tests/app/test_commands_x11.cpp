// The command line under a real X server: a profile switched from the shell
// shows in the running window's profile tabs, and a running copy that does not
// answer is told in a message box and on standard error.
#include "platform/process/InstanceLock.h"
#include "tests/support/ProgramX11Test.h"
#include "tests/support/VirtualMouseProcess.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vux {
namespace {

using test::featureLine;
using test::runCommand;
using test::waitFor;

const QString kTitle = QStringLiteral("TESK GAMING MOUSE");

class CommandsX11 : public test::ProgramX11Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(makeSandbox());
        // The delivered profiles: profile 1 fires every 50 ms (report byte 06),
        // profile 2 every 80 ms (0a).
        box->copyIn(QFileInfo(QStringLiteral(VUX_PROGRAM_PATH)).path() + "/config.ini",
                    "config.ini");
    }

    // Without the session's bus: a tray is the test's XEmbed tray.
    QProcessEnvironment programEnvironment() const {
        QProcessEnvironment env = ProgramX11Test::programEnvironment();
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        return env;
    }
    // Started, and the profile in force applied: profile 1's fire time.
    void startProgram(const QStringList& args = {}) {
        ASSERT_NO_FATAL_FAILURE(ProgramX11Test::startProgram(programEnvironment(), args));
        ASSERT_GE(mouseLines->count(featureLine("07 12 06").toStdString(), 0), 1);
    }
};

// Mean difference of the pixels of r between two pictures.
double difference(const QImage& a, const QImage& b, const QRect& r) {
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / std::max(1, r.width() * r.height());
}

TEST_F(CommandsX11, ProfileTwoFromTheShellShowsInTheRunningWindowAndReachesTheMouse) {
    ASSERT_NO_FATAL_FAILURE(startMouse());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    window = test::findWindow(kTitle);
    ASSERT_FALSE(window.isEmpty());
    test::xdotool({"mousemove", "--sync", "0", "0"});

    loadLayout();
    const QImage down(box->folder() + "/skins/main_down.jpg");
    const QImage normal(box->folder() + "/skins/main_normal.jpg");
    ASSERT_FALSE(down.isNull());
    const QString shotPath = box->folder() + "/shot.png";
    // Whether the tab of profile n looks pressed in the window.
    const auto tabPressed = [&](int n) {
        EXPECT_TRUE(runCommand("import", {"-window", window, shotPath}).ok());
        const QImage shot = QImage(shotPath).convertToFormat(QImage::Format_RGB32);
        const QRect tab = layout.mainRects[static_cast<std::size_t>(n + 3)].toQRect();
        return !shot.isNull() && shot.rect().contains(tab) &&
               difference(shot, down, tab) < difference(shot, normal, tab);
    };
    // The first frame may still be on its way.
    ASSERT_TRUE(waitFor([&] { return tabPressed(1); }, kDeadlineMs));
    ASSERT_FALSE(tabPressed(2));

    const std::size_t from = mouseLines->mark();
    QProcess shell;
    shell.setProcessEnvironment(box->environment());
    shell.start(box->programPath(), {"--profile", "2"});
    ASSERT_TRUE(test::waitForExit(shell, kDeadlineMs));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    EXPECT_EQ(shell.readAllStandardOutput(), "Profile 2 applied.\n");
    ASSERT_TRUE(mouseLines->waitFor(featureLine("07 12 0a").toStdString(), kDeadlineMs));
    EXPECT_EQ(mouseLines->count("feature 07 10", from), 8) << "one report per button";
    EXPECT_TRUE(waitFor([&] { return tabPressed(2); }, kDeadlineMs)) << "the tab stays";
    EXPECT_FALSE(tabPressed(1));
    EXPECT_EQ(program->state(), QProcess::Running);
    EXPECT_FALSE(test::windowShown("VUX_GMouse")) << "a window opened for the command";
}

// A login autostart: the window starts in the tray, and a later start shows it.
TEST_F(CommandsX11, StartHiddenStartsInTheTray) {
    ASSERT_NO_FATAL_FAILURE(startMouse());
    const auto tray = startReadyHelper(QStringLiteral(VUX_X_TRAY_HOST_PATH));
    ASSERT_NO_FATAL_FAILURE(startProgram({"--start-hidden"}));
    ASSERT_TRUE(tray->waitFor("docked", kDeadlineMs)) << "no tray icon";
    const auto shown = [] { return test::windowShown(kTitle); };
    EXPECT_FALSE(shown()) << "the window shows";
    QProcess& second = box->start({}, programEnvironment());
    ASSERT_TRUE(test::waitForExit(second, kDeadlineMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitFor(shown, kDeadlineMs)) << "the second start did not show the window";
    EXPECT_EQ(program->state(), QProcess::Running);
}

// A holder of the lock whose socket takes connections and never answers, as a
// stopped or hung copy does.
TEST_F(CommandsX11, ASilentRunningCopyIsToldAndTheStartFails) {
    InstanceLock held(box->runtimeFolder(), "CVUX_GMouseApp");
    ASSERT_TRUE(held.held());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(box->runtimeFolder() + "/CVUX_GMouseApp.sock");
    std::memcpy(addr.sun_path, path.constData(), std::size_t(path.size()));
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(silent, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    const QString pid = QString::number(::getpid());

    QProcess command;
    command.setProcessEnvironment(box->environment());
    command.start(box->programPath(), {"--status"});
    ASSERT_TRUE(test::waitForExit(command, kDeadlineMs));
    EXPECT_EQ(command.exitCode(), 1);
    const QString said = QString::fromUtf8(command.readAllStandardError());
    EXPECT_TRUE(said.contains("does not respond") && said.contains(pid)) << said.toStdString();

    QProcess start;
    start.setProcessEnvironment(programEnvironment());
    start.start(box->programPath(), {});
    const QString message = test::findWindow("VUX_GMouse", kDeadlineMs);
    ASSERT_FALSE(message.isEmpty()) << "no message box";
    // The box closes on the press of Return, so the release may meet its
    // window gone; whether the press landed shows in the program ending.
    const test::CommandResult key = runCommand("xdotool", {"key", "--window", message, "Return"});
    EXPECT_TRUE(key.ok() || key.err.contains("BadWindow")) << key.err.toStdString();
    ASSERT_TRUE(test::waitForExit(start, kDeadlineMs));
    EXPECT_EQ(start.exitCode(), 1);
    const QString told = QString::fromUtf8(start.readAllStandardError());
    EXPECT_TRUE(told.contains("does not respond") && told.contains(pid)) << told.toStdString();
    EXPECT_FALSE(test::windowShown(kTitle)) << "a second window runs";
    ::close(silent);
}

} // namespace
} // namespace vux
