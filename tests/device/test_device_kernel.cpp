// The real program against the virtual mouse as a HID device of the kernel
// (uhid): found through udev and hidraw, in both shapes a mouse presents its
// collections in (all on one node, or one interface each). Runs where
// /dev/uhid is usable, as in the virtual machine of scripts/kernel-test.
#include "device/Discovery.h"
#include "tests/support/CoreApp.h"
#include "tests/support/OtherUser.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/VirtualMouseProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using vux::test::featureLine;
using vux::test::ProgramSandbox;
using vux::test::waitFor;

constexpr int kDeadlineMs = 60000;

class KernelMouse : public vux::test::VirtualMouseProcess {
public:
    KernelMouse(const QProcessEnvironment& env, const char* shape)
        : VirtualMouseProcess(QStringLiteral(VUX_VIRTUAL_MOUSE_PATH), env, {shape}) {}
};

// Waits until udev has handed every pending event on, so that the program's
// monitor has them queued.
void settleUdev() {
    QProcess settle;
    settle.start("udevadm", {"settle", "--timeout=30"});
    settle.waitForFinished(40000);
}

class ProgramWithKernelMouse : public ::testing::TestWithParam<const char*> {
protected:
    vux::test::CoreApp qt;
    ProgramSandbox box{QStringLiteral(VUX_PROGRAM_PATH)};

    void SetUp() override {
        if (access("/dev/uhid", R_OK | W_OK) != 0)
            GTEST_SKIP() << "/dev/uhid is not usable here (scripts/kernel-test runs these)";
        box.copyDeliveredData();
        box.copyIn(QStringLiteral(VUX_CONFIG_PATH), "config.ini");
    }

    QProcessEnvironment environment() const { return box.headlessEnvironment(); }

    // A second start is answered from the program's event loop: once it has
    // been answered, the events queued before it have been handled.
    void roundTrip() {
        settleUdev();
        QProcess& second = box.start({}, environment());
        ASSERT_TRUE(vux::test::waitForExit(second, kDeadlineMs));
        EXPECT_EQ(second.exitCode(), 0);
    }

    const QStringList startUpReports{
        featureLine("07 10 01 01"), featureLine("07 10 02 02"), featureLine("07 10 03 03"),
        featureLine("07 10 05 05"), featureLine("07 10 04 04"), featureLine("07 10 06 1f"),
        featureLine("07 10 08 1f"), featureLine("07 10 09 09"), featureLine("07 11 00 00"),
        featureLine("07 09 00 90"), featureLine("07 12 06 00")};
};

TEST_P(ProgramWithKernelMouse, StartUpReportsAcknowledgementPressAndUnplug) {
    KernelMouse mouse(environment(), GetParam());
    ASSERT_TRUE(mouse.waitForReady()) << mouse.errors().toStdString();
    QProcess& program = box.start({}, environment());

    ASSERT_TRUE(mouse.waitForFeatures(11));
    EXPECT_EQ(mouse.features().mid(0, 11), startUpReports);

    // Button 6 acknowledges the map; button 7 (DPI up) is then the program's.
    mouse.send("click 6");
    mouse.send("click 7");
    ASSERT_TRUE(mouse.waitForFeatures(12));
    EXPECT_EQ(mouse.features().at(11), featureLine("07 09 01 a0"));

    mouse.send("unplug");
    ASSERT_TRUE(vux::test::waitForExit(program, kDeadlineMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(mouse.features().size(), 12);
}

TEST_P(ProgramWithKernelMouse, OnlyTheMousePresentAtStartIsTaken) {
    KernelMouse first(environment(), GetParam());
    ASSERT_TRUE(first.waitForReady()) << first.errors().toStdString();
    QProcess& program = box.start({}, environment());
    ASSERT_TRUE(first.waitForFeatures(11));

    // A second mouse plugged in meanwhile, and pulled out again: neither is
    // its arrival taken nor does its removal end the program.
    {
        KernelMouse second(environment(), GetParam());
        ASSERT_TRUE(second.waitForReady()) << second.errors().toStdString();
        roundTrip();
        second.send("unplug");
        roundTrip();
        EXPECT_TRUE(second.features().isEmpty());
        EXPECT_EQ(program.state(), QProcess::Running);
    }

    // The first mouse is still the program's.
    first.send("click 6");
    first.send("click 7");
    ASSERT_TRUE(first.waitForFeatures(12));
    EXPECT_EQ(first.features().at(11), featureLine("07 09 01 a0"));
    first.send("unplug");
    ASSERT_TRUE(vux::test::waitForExit(program, kDeadlineMs));
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_P(ProgramWithKernelMouse, AMousePluggedInDuringThePlugInMessageIsNotTaken) {
    QProcess& program = box.start({}, environment());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(box.runtimeFolder() + "/CVUX_GMouseApp.sock"); },
                        kDeadlineMs));
    roundTrip();
    KernelMouse mouse(environment(), GetParam());
    ASSERT_TRUE(mouse.waitForReady()) << mouse.errors().toStdString();
    roundTrip();
    EXPECT_TRUE(mouse.features().isEmpty());
    EXPECT_EQ(program.state(), QProcess::Running);
}

// A user the mouse's nodes do not open to (here nobody: without a seat the
// nodes stay root's) is told at once what is wrong and which command of the
// README mends it, instead of a mouse that blinks and does nothing.
TEST_P(ProgramWithKernelMouse, AUserWithoutAccessIsToldTheCommandOfTheReadme) {
    if (!vux::test::canBecomeOtherUser())
        GTEST_SKIP() << "only root can start the program as another user";
    KernelMouse mouse(environment(), GetParam());
    ASSERT_TRUE(mouse.waitForReady()) << mouse.errors().toStdString();
    settleUdev();
    const QStringList nodes = mouse.hidrawNodes();
    ASSERT_FALSE(nodes.isEmpty());
    for (const QString& node : nodes) {
        const QByteArray path = QFile::encodeName(node);
        if (vux::test::runAsNobody([&] { return access(path.constData(), R_OK) == 0; }))
            GTEST_SKIP() << node.toStdString() << " opens to every user here";
    }

    vux::test::giveToNobody(box.folder());
    vux::test::giveToNobody(box.runtimeFolder());
    QProcessEnvironment env = environment();
    env.insert("HOME", box.folder());
    QProcess program;
    QString errors;
    QObject::connect(&program, &QProcess::readyReadStandardError,
                     [&] { errors += QString::fromLocal8Bit(program.readAllStandardError()); });
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QDir::rootPath());
    vux::test::startAsNobody(program);
    program.start(box.programPath());

    const QString command = QLatin1String(vux::kUdevRuleCommand);
    const bool told =
        waitFor([&] { return errors.contains(command) || program.state() == QProcess::NotRunning; },
                kDeadlineMs);
    // Its message box waits for OK meanwhile; no answer is needed here.
    const bool stillRunning = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(kDeadlineMs);
    ASSERT_TRUE(told) << errors.toStdString();
    EXPECT_TRUE(stillRunning) << errors.toStdString();
    const qsizetype start = errors.indexOf("VUX_GMouse: The mouse was found");
    ASSERT_GE(start, 0) << errors.toStdString();
    const QString message = errors.mid(start);
    EXPECT_TRUE(message.section('\n', 0, 0).contains("permission denied")) << errors.toStdString();
    EXPECT_TRUE(message.contains(command)) << errors.toStdString();
    // Nothing reached the mouse.
    EXPECT_TRUE(mouse.features().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, ProgramWithKernelMouse,
                         ::testing::Values("--uhid", "--uhid-split"), [](const auto& info) {
                             return std::string(info.param) == "--uhid" ? "OneNode"
                                                                        : "OneNodePerCollection";
                         });

} // namespace
