// The command line of the real program, with and without a running copy, at
// the virtual mouse; and the single-instance rule whatever stands at the lock's
// path.
#include "platform/ini/IniFile.h"
#include "platform/process/InstanceLock.h"
#include "tests/app/PlantedLockPaths.h"
#include "tests/support/CoreApp.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/VirtualMouseProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <unistd.h>

namespace vux {
namespace {

using test::featureLine;
using test::ProgramSandbox;
using test::VirtualMouseProcess;
using test::waitFor;

constexpr int kDeadlineMs = 30000;

// Profile 1 by the mouse alone, fire time 80 ms (report byte 0x0a); profile 2
// with button 6 handed to the computer (DPI up), fire time 160 ms (0x14).
const test::ProfileIni kProfile1 = test::kSteadyLightProfile;
const test::ProfileIni kProfile2 = [] {
    test::ProfileIni p = test::kCyclingLightProfile;
    p.buttons[5] = 18;
    p.fireTime = 160;
    return p;
}();

struct Finished {
    int status = -1;
    QString out;
    QString err;
};

class Commands : public ::testing::Test {
protected:
    test::CoreApp qt;
    ProgramSandbox box{QStringLiteral(VUX_PROGRAM_PATH)};
    std::unique_ptr<VirtualMouseProcess> mouse;

    void SetUp() override {
        box.copyDeliveredData();
        box.writeFile("config.ini", test::configIni({{1, kProfile1}, {2, kProfile2}}));
        box.writeFile("p1.ini", "[Config7]\r\n" + test::profileLines(kProfile1));
        box.writeFile("other.ini", "[Config1]\r\nK1=2\r\n");
        mouse = std::make_unique<VirtualMouseProcess>(QStringLiteral(VUX_VIRTUAL_MOUSE_PATH),
                                                      box.headlessEnvironment());
        ASSERT_TRUE(mouse->waitForReady());
    }

    // Runs the program with args from the sandbox's folder, to its end.
    Finished command(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(box.headlessEnvironment());
        p.setWorkingDirectory(box.folder());
        p.start(box.programPath(), args);
        Finished run;
        if (!p.waitForFinished(kDeadlineMs)) {
            p.kill();
            p.waitForFinished();
            return run;
        }
        run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.out = QString::fromUtf8(p.readAllStandardOutput());
        run.err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }

    qsizetype fireReports(qsizetype from) const {
        return mouse->features().mid(from).filter(QStringLiteral("feature 07 12")).size();
    }
};

// Every command, in order, with a running copy and without one: what it
// prints, its exit status, and what reaches the mouse (the fire-time report
// closes each apply).
TEST_F(Commands, EveryCommandWithAndWithoutARunningCopy) {
    const struct Row {
        QStringList args;
        int status;
        const char* out;      // in standard output ("" for nothing to look for)
        const char* err;      // in standard error
        const char* fire;     // the apply's fire-time report, or nullptr for none
        const char* idleNote; // further output without a running copy
    } rows[] = {
        {{"--status"},
         0,
         "Profile: 1\nDPI level: 2 (1600 DPI)\nLight: Steady\nButton 1: Left click",
         "",
         nullptr,
         ""},
        {{"--profile", "2"},
         0,
         "Profile 2 applied.",
         "",
         "07 12 14",
         "Button 6 is handed to the computer"},
        {{"--status", "--json"},
         0,
         R"("dpi":2400,"dpiLevel":3,"light":"Fast cycle","profile":2)",
         "",
         nullptr,
         ""},
        {{"--apply"}, 0, "Profile 2 applied.", "", "07 12 14", ""},
        {{"--profile", "6"}, 1, "", "There is no profile 6", nullptr, ""},
        {{"--profile", "two"}, 2, "", "--profile takes a number", nullptr, ""},
        {{"--apply", "--status"}, 2, "", "one of", nullptr, ""},
        {{"--export", "out.ini"}, 0, "Profile 2 exported to", "", nullptr, ""},
        {{"--import", "missing.ini"}, 1, "", "missing.ini: no such file.", nullptr, ""},
        {{"--import", "other.ini"}, 1, "", "holds no mouse profile", nullptr, ""},
        {{"--import", "p1.ini"}, 0, "Profile 2 now holds", "", "07 12 0a", ""},
    };
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running copy" : "no running copy");
        SetUp(); // config.ini as delivered for each pass
        QProcess* copy = nullptr;
        if (running) {
            copy = &box.start({}, box.headlessEnvironment());
            ASSERT_TRUE(mouse->waitForFeatures(1));
            ASSERT_TRUE(waitFor([&] { return fireReports(0) == 1; }, kDeadlineMs));
        }
        for (const Row& row : rows) {
            const std::string name = row.args.join(' ').toStdString();
            const qsizetype from = mouse->features().size();
            const Finished run = command(row.args);
            EXPECT_EQ(run.status, row.status) << name << "\n" << run.err.toStdString();
            EXPECT_TRUE(run.out.contains(QString::fromUtf8(row.out)))
                << name << ": " << run.out.toStdString();
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(row.err)))
                << name << ": " << run.err.toStdString();
            if (row.status != 0) {
                EXPECT_EQ(run.err.count('\n'), 1 + int(row.status == 2))
                    << name << ": " << run.err.toStdString();
            }
            if (!running) {
                EXPECT_TRUE(run.out.contains(QString::fromUtf8(row.idleNote))) << name;
            } else if (*row.idleNote) {
                EXPECT_FALSE(run.out.contains(QString::fromUtf8(row.idleNote))) << name;
            }
            // Without a running copy an import only stores the profile.
            const char* fire = !running && row.args[0] == "--import" ? nullptr : row.fire;
            if (fire) {
                EXPECT_TRUE(waitFor([&] { return fireReports(from) >= 1; }, kDeadlineMs)) << name;
                EXPECT_EQ(mouse->features().mid(from).filter("feature 07 12"),
                          QStringList{featureLine(fire)})
                    << name;
            } else {
                EXPECT_EQ(fireReports(from), 0) << name;
            }
        }
        EXPECT_EQ(ini::readString(box.folder() + "/out.ini", "Config7", "FIRE_TIME", 5), "160");
        EXPECT_EQ(ini::readString(box.configPath(), "Config2", "FIRE_TIME", 5), "80");
        EXPECT_EQ(ini::readString(box.configPath(), "Init", "CurConfig", 5), "2");
        if (copy) {
            EXPECT_EQ(copy->state(), QProcess::Running);
            copy->kill();
            copy->waitForFinished(kDeadlineMs);
        }
    }
}

TEST_F(Commands, WithoutTheMouseAnApplyIsRefused) {
    mouse.reset(); // quits: no mouse anywhere
    const Finished run = command({"--profile", "2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("Please plug-in")) << run.err.toStdString();
    EXPECT_EQ(ini::readString(box.configPath(), "Init", "CurConfig", 5), "1");
}

// A running copy stopped with SIGSTOP takes the command's connection and never
// answers: the command says so and fails instead of waiting for ever, and the
// copy, woken, does not carry out what was reported as failed.
TEST_F(Commands, AStoppedRunningCopyIsTold) {
    QProcess& copy = box.start({}, box.headlessEnvironment());
    ASSERT_TRUE(waitFor([&] { return fireReports(0) == 1; }, kDeadlineMs));
    const auto pid = static_cast<pid_t>(copy.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const qsizetype from = mouse->features().size();
    const Finished run = command({"--apply"});
    ::kill(pid, SIGCONT);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("(process %1) but does not respond").arg(pid)))
        << run.err.toStdString();
    // Woken again, it leaves the request nobody waits for: the next apply is
    // the only one.
    EXPECT_EQ(command({"--apply"}).status, 0);
    ASSERT_TRUE(waitFor([&] { return fireReports(from) >= 1; }, kDeadlineMs));
    EXPECT_EQ(fireReports(from), 1);
}

// Whatever stands at the lock's path in the runtime folder, one copy runs: the
// lock moves to a folder of our own under $TMPDIR, and a second start finds it.
TEST_F(Commands, ALockPathThatIsNoLockStillLetsOnlyOneCopyRun) {
    for (const auto& c : test::kPlantedLockPaths) {
        SCOPED_TRACE(c.what);
        ProgramSandbox sandbox(QStringLiteral(VUX_PROGRAM_PATH));
        sandbox.copyDeliveredData();
        sandbox.writeFile("config.ini", test::configIni({}));
        ASSERT_TRUE(QDir().mkdir(sandbox.folder() + "/tmp"));
        ASSERT_TRUE(c.plant(sandbox.runtimeFolder() + "/CVUX_GMouseApp.lock"));
        QProcessEnvironment env = sandbox.headlessEnvironment();
        env.insert("TMPDIR", sandbox.folder() + "/tmp");
        QProcess& first = sandbox.start({}, env);
        const QString own = QStringLiteral("%1/tmp/vux-gmouse-%2/CVUX_GMouseApp.sock")
                                .arg(sandbox.folder())
                                .arg(::geteuid());
        // Without the mouse it waits in its plug-in message, listening.
        ASSERT_TRUE(waitFor([&] { return QFile::exists(own); }, kDeadlineMs));
        QProcess& second = sandbox.start({}, env);
        ASSERT_TRUE(test::waitForExit(second, kDeadlineMs));
        EXPECT_EQ(second.exitCode(), 0) << "the second start did not reach the first";
        EXPECT_EQ(first.state(), QProcess::Running);
    }
}

} // namespace
} // namespace vux
