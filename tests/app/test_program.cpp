// The real program, started from a private copy of itself.
#include "tests/support/CoreApp.h"
#include "tests/support/ProgramSandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using vux::test::ProgramSandbox;
using vux::test::waitFor;

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        box.copyDeliveredData();
        box.writeFile("config.ini", vux::test::configIni({}));
    }

    vux::test::CoreApp qt;
    ProgramSandbox box{QStringLiteral(VUX_PROGRAM_PATH)};
};

// The window's restore itself is seen under X11 (the lifecycle end-to-end
// test); here the second start ends at once, and the first keeps running.
TEST_F(Program, SecondStartEndsWithStatusZeroAndLeavesTheFirstRunning) {
    QProcess& first = box.start();
    ASSERT_TRUE(first.waitForStarted(10000));
    // The first instance listens once it holds the lock; without a mouse it then
    // waits in its plug-in message.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(box.runtimeFolder() + "/CVUX_GMouseApp.sock"); },
                        30000));

    QProcess& second = box.start();
    ASSERT_TRUE(vux::test::waitForExit(second, 30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(Program, ACrashedFirstInstanceLeavesNoStaleLock) {
    QProcess& first = box.start();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(box.runtimeFolder() + "/CVUX_GMouseApp.sock"); },
                        30000));
    first.kill();
    ASSERT_TRUE(vux::test::waitForExit(first, 10000));
    // Its socket file stays behind; take it away only to see when the next one listens.
    const QString socket = box.runtimeFolder() + "/CVUX_GMouseApp.sock";
    QFile::remove(socket);

    QProcess& next = box.start();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(socket); }, 30000));
    QProcess& third = box.start();
    ASSERT_TRUE(vux::test::waitForExit(third, 30000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(next.state(), QProcess::Running);
}

// With no runtime folder it can trust (and none of its own it can make) the
// program runs without the single-instance rule and says so, instead of taking
// the missing lock for another instance and ending without a word.
TEST_F(Program, WithoutAPrivateRuntimeFolderItStillStarts) {
    QProcessEnvironment env = box.environment();
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "HOME"})
        env.insert(name, "/proc/vux-gmouse-none"); // not even root can make it
    auto startOne = [&](QProcess& p) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(box.programPath());
    };
    auto saysSo = [](QProcess& p) {
        QByteArray said;
        return waitFor(
            [&] {
                said += p.readAllStandardError();
                return said.contains("no private runtime folder");
            },
            30000);
    };
    QProcess first;
    QProcess second;
    startOne(first);
    ASSERT_TRUE(saysSo(first));
    startOne(second);
    ASSERT_TRUE(saysSo(second));
    // Neither took the other for a running instance: both wait in their plug-in message.
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(second.state(), QProcess::Running);
    for (QProcess* p : {&first, &second}) {
        p->kill();
        p->waitForFinished(10000);
    }
}

} // namespace
