// The command line under a real X server: a profile switched from the shell
// shows in the running window's profile tabs, and a running copy that does not
// answer is told in a message box and on standard error.
#include "platform/process/InstanceLock.h"
#include "tests/support/CoreApp.h"
#include "tests/support/ProcessLines.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/VirtualMouseProcess.h"
#include "tests/support/X11Desktop.h"
#include "ui/SkinLayout.h"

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
using test::ProgramSandbox;
using test::runCommand;
using test::VirtualMouseProcess;
using test::waitFor;

constexpr int kDeadlineMs = 30000;
const QString kTitle = QStringLiteral("TESK GAMING MOUSE");

class CommandsX11 : public ::testing::Test {
protected:
    test::CoreApp qt;
    ProgramSandbox box{QStringLiteral(VUX_PROGRAM_PATH)};

    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run under xvfb-run";
        box.copyDeliveredData();
        // The delivered profiles: profile 1 fires every 50 ms (report byte 06),
        // profile 2 every 80 ms (0a).
        box.copyIn(QFileInfo(QStringLiteral(VUX_PROGRAM_PATH)).path() + "/config.ini",
                   "config.ini");
    }

    QProcessEnvironment programEnvironment() const {
        QProcessEnvironment env = box.environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.insert("VUX_INPUT_BACKEND", "xtest");
        return env;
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
    VirtualMouseProcess mouse(QStringLiteral(VUX_VIRTUAL_MOUSE_PATH), box.environment());
    ASSERT_TRUE(mouse.waitForReady());
    QProcess& program = box.start({}, programEnvironment());
    ASSERT_TRUE(
        waitFor([&] { return mouse.features().contains(featureLine("07 12 06")); }, kDeadlineMs));
    const QString window = test::findWindow(kTitle);
    ASSERT_FALSE(window.isEmpty());
    test::xdotool({"mousemove", "--sync", "0", "0"});

    SkinLayout layout;
    SkinReport report;
    loadSkinMain(layout, box.folder() + "/skins", true, report);
    const QImage down(box.folder() + "/skins/main_down.jpg");
    const QImage normal(box.folder() + "/skins/main_normal.jpg");
    ASSERT_FALSE(down.isNull());
    const QString shotPath = box.folder() + "/shot.png";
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

    const qsizetype from = mouse.features().size();
    QProcess shell;
    shell.setProcessEnvironment(box.environment());
    shell.start(box.programPath(), {"--profile", "2"});
    ASSERT_TRUE(shell.waitForFinished(kDeadlineMs));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    EXPECT_EQ(shell.readAllStandardOutput(), "Profile 2 applied.\n");
    ASSERT_TRUE(waitFor(
        [&] { return mouse.features().mid(from).contains(featureLine("07 12 0a")); }, kDeadlineMs));
    EXPECT_EQ(mouse.features().mid(from).filter("feature 07 10").size(), 8)
        << "one report per button";
    EXPECT_TRUE(waitFor([&] { return tabPressed(2); }, kDeadlineMs)) << "the tab stays";
    EXPECT_FALSE(tabPressed(1));
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_FALSE(test::windowShown("VUX_GMouse")) << "a window opened for the command";
}

// A login autostart: the window starts in the tray, and a later start shows it.
TEST_F(CommandsX11, StartHiddenStartsInTheTray) {
    VirtualMouseProcess mouse(QStringLiteral(VUX_VIRTUAL_MOUSE_PATH), box.environment());
    ASSERT_TRUE(mouse.waitForReady());
    QProcess tray;
    tray.setProcessEnvironment(box.environment());
    tray.start(QStringLiteral(VUX_X_TRAY_HOST_PATH), {});
    test::ProcessLines trayLines(tray);
    ASSERT_TRUE(trayLines.waitFor("ready", kDeadlineMs));
    QProcess& program = box.start({"--start-hidden"}, programEnvironment());
    ASSERT_TRUE(trayLines.waitFor("docked", kDeadlineMs)) << "no tray icon";
    ASSERT_TRUE(
        waitFor([&] { return mouse.features().contains(featureLine("07 12 06")); }, kDeadlineMs));
    const auto shown = [] { return test::windowShown(kTitle); };
    EXPECT_FALSE(shown()) << "the window shows";
    QProcess& second = box.start({}, programEnvironment());
    ASSERT_TRUE(second.waitForFinished(kDeadlineMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitFor(shown, kDeadlineMs)) << "the second start did not show the window";
    EXPECT_EQ(program.state(), QProcess::Running);
    tray.closeWriteChannel();
    tray.waitForFinished(kDeadlineMs);
}

// A holder of the lock whose socket takes connections and never answers, as a
// stopped or hung copy does.
TEST_F(CommandsX11, ASilentRunningCopyIsToldAndTheStartFails) {
    InstanceLock held(box.runtimeFolder(), "CVUX_GMouseApp");
    ASSERT_TRUE(held.held());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(box.runtimeFolder() + "/CVUX_GMouseApp.sock");
    std::memcpy(addr.sun_path, path.constData(), std::size_t(path.size()));
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(silent, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    const QString pid = QString::number(::getpid());

    QProcess command;
    command.setProcessEnvironment(box.environment());
    command.start(box.programPath(), {"--status"});
    ASSERT_TRUE(command.waitForFinished(kDeadlineMs));
    EXPECT_EQ(command.exitCode(), 1);
    const QString said = QString::fromUtf8(command.readAllStandardError());
    EXPECT_TRUE(said.contains("does not respond") && said.contains(pid)) << said.toStdString();

    QProcess start;
    start.setProcessEnvironment(programEnvironment());
    start.start(box.programPath(), {});
    const QString message = test::findWindow("VUX_GMouse", kDeadlineMs);
    ASSERT_FALSE(message.isEmpty()) << "no message box";
    // The box closes on the press of Return, so the release may meet its
    // window gone; whether the press landed shows in the program ending.
    const test::CommandResult key = runCommand("xdotool", {"key", "--window", message, "Return"});
    EXPECT_TRUE(key.ok() || key.err.contains("BadWindow")) << key.err.toStdString();
    ASSERT_TRUE(start.waitForFinished(kDeadlineMs));
    EXPECT_EQ(start.exitCode(), 1);
    const QString told = QString::fromUtf8(start.readAllStandardError());
    EXPECT_TRUE(told.contains("does not respond") && told.contains(pid)) << told.toStdString();
    EXPECT_FALSE(test::windowShown(kTitle)) << "a second window runs";
    ::close(silent);
}

} // namespace
} // namespace vux
