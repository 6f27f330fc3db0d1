// The real program's life under a real X server, driven like a user: hidden
// in a tray (a minimal XEmbed tray host), restored, ended from the tray menu or
// by SIGTERM, switched between languages, and moving profiles through files.
// The virtual mouse shows what reaches the mouse.
#include "platform/ini/IniFile.h"
#include "tests/support/CoreApp.h"
#include "tests/support/ProcessLines.h"
#include "tests/support/ProgramSandbox.h"
#include "ui/SkinLayout.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace vux {
namespace {

using test::ProcessLines;
using test::ProgramSandbox;

const QString kEnglishTitle = QStringLiteral("TESK GAMING MOUSE");
const QString kChineseTitle = QStringLiteral("Vand Rox宏编程游戏鼠标驱动");

using test::runCommand;

// The first visible window whose title is exactly title, waiting up to timeoutMs.
QString visibleWindow(const QString& title, int timeoutMs = 30000) {
    return runCommand("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"},
                      timeoutMs)
        .section('\n', 0, 0);
}

const char* const kProfile1 =
    "K1=1\r\nK2=2\r\nK3=3\r\nK4=5\r\nK5=4\r\nK6=11\r\nK7=12\r\nK8=13\r\n"
    "WHEEL_STATUS=0\r\nMACRO_MODE2=0\r\nDPI_LEVEL=1\r\nDPI_SET1=1\r\nDPI_SET2=2\r\nDPI_SET3=3\r\n"
    "DPI_SET4=4\r\nDPI_SET_EN1=1\r\nDPI_SET_EN2=1\r\nDPI_SET_EN3=0\r\nDPI_SET_EN4=1\r\n"
    "LED_STATUS=2\r\nDPI_SPEED=5\r\nWHEEL_SPEED=2\r\nFIRE_TIME=80\r\n";
const char* const kProfile3 =
    "K1=1\r\nK2=2\r\nK3=3\r\nK4=4\r\nK5=5\r\nK6=14\r\nK7=15\r\nK8=16\r\n"
    "WHEEL_STATUS=1\r\nMACRO_MODE2=0\r\nDPI_LEVEL=2\r\nDPI_SET1=0\r\nDPI_SET2=1\r\nDPI_SET3=4\r\n"
    "DPI_SET4=2\r\nDPI_SET_EN1=1\r\nDPI_SET_EN2=0\r\nDPI_SET_EN3=1\r\nDPI_SET_EN4=0\r\n"
    "LED_STATUS=1\r\nDPI_SPEED=4\r\nWHEEL_SPEED=6\r\nFIRE_TIME=240\r\n";

const QStringList kProfileKeys{
    "K1",          "K2",         "K3",           "K4",          "K5",          "K6",
    "K7",          "K8",         "WHEEL_STATUS", "MACRO_MODE2", "DPI_LEVEL",   "DPI_SET1",
    "DPI_SET2",    "DPI_SET3",   "DPI_SET4",     "DPI_SET_EN1", "DPI_SET_EN2", "DPI_SET_EN3",
    "DPI_SET_EN4", "LED_STATUS", "DPI_SPEED",    "WHEEL_SPEED", "FIRE_TIME"};

class LifecycleX11 : public ::testing::Test {
protected:
    vux::test::CoreApp qt;
    std::unique_ptr<ProgramSandbox> box;
    std::vector<std::unique_ptr<QProcess>> helpers;
    QProcess* mouseProcess = nullptr;
    std::unique_ptr<ProcessLines> mouse;
    std::unique_ptr<ProcessLines> tray;
    QProcess* program = nullptr;
    QString window;
    SkinLayout rows;

    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run under xvfb-run";
        box = std::make_unique<ProgramSandbox>(QStringLiteral(VUX_PROGRAM_PATH));
        box->copyDeliveredData();
        writeConfig(1);
        mouseProcess = &helper(QStringLiteral(VUX_VIRTUAL_MOUSE_PATH));
        mouse = std::make_unique<ProcessLines>(*mouseProcess);
        ASSERT_TRUE(mouse->waitFor("ready", 20000));
    }

    void TearDown() override {
        for (auto& p : helpers) {
            p->closeWriteChannel();
            p->kill();
            p->waitForFinished(5000);
        }
    }

    void writeConfig(int verSel) {
        box->writeFile("config.ini", QByteArray("[Init]\r\nCurConfig=1\r\nVER_SEL=") +
                                         QByteArray::number(verSel) + "\r\n[Config1]\r\n" +
                                         kProfile1 + "[Config3]\r\n" + kProfile3);
    }

    QProcess& helper(const QString& path) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(box->environment());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(path, {});
        EXPECT_TRUE(p->waitForStarted(20000));
        helpers.push_back(std::move(p));
        return *helpers.back();
    }

    void startTrayHost() {
        tray = std::make_unique<ProcessLines>(helper(QStringLiteral(VUX_X_TRAY_HOST_PATH)));
        ASSERT_TRUE(tray->waitFor("ready", 20000));
    }

    QProcessEnvironment programEnvironment() const {
        QProcessEnvironment env = box->environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        // The XEmbed tray of the test, not a StatusNotifier host of the session.
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.insert("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0:strict_string_checks=0");
        env.insert("VUX_INPUT_BACKEND", "xtest");
        return env;
    }

    void startProgram(bool english) {
        const std::size_t before = mouse->mark();
        program = &box->start({}, programEnvironment());
        ASSERT_TRUE(program->waitForStarted(20000));
        // Start-up applies profile 1; the fire-time report is its last.
        ASSERT_TRUE(mouse->waitFor("feature 07 12", 60000));
        (void)before;
        window = visibleWindow(english ? kEnglishTitle : kChineseTitle);
        ASSERT_FALSE(window.isEmpty()) << "no visible program window";
        SkinReport report;
        loadSkinMain(rows, box->folder() + "/skins", english, report);
    }

    void clickRow(int row) {
        const SkinRect& r = rows.mainRects[static_cast<std::size_t>(row)];
        ASSERT_GT(r.width, 0) << "the skin has no row " << row;
        const QString x = QString::number(r.x + r.width / 2);
        const QString y = QString::number(r.y + r.height / 2);
        runCommand("xdotool", {"mousemove", "--sync", "--window", window, x, y});
        // A second small move, so the window sees the pointer over the row.
        runCommand("xdotool",
                   {"mousemove", "--window", window, QString::number(r.x + r.width / 2 + 1), y});
        runCommand("xdotool", {"click", "1"});
    }

    bool windowShown() {
        return !runCommand("xdotool",
                           {"search", "--onlyvisible", "--name", "^" + kEnglishTitle + "$"})
                    .isEmpty();
    }

    // Types a path into the file name field of the file dialog titled title
    // and accepts it. A Return may first only close the field's completion list.
    void chooseFile(const QString& title, const QString& path) {
        const QString dialog = visibleWindow(title);
        ASSERT_FALSE(dialog.isEmpty()) << "no file dialog " << title.toStdString();
        runCommand("xdotool", {"windowfocus", "--sync", dialog});
        runCommand("xdotool", {"type", "--delay", "5", path});
        bool gone = false;
        for (int i = 0; i < 3 && !gone; ++i) {
            runCommand("xdotool", {"key", "Return"});
            gone = test::waitFor([&] { return !windowShownNamed(title); }, 5000);
        }
        ASSERT_TRUE(gone) << "the file dialog stays";
    }
    bool windowShownNamed(const QString& title) {
        return !runCommand("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"})
                    .isEmpty();
    }

    void expectClosedWithNotice(std::size_t from) {
        ASSERT_TRUE(mouse->waitFor("feature 07 20 00 00", 30000));
        ASSERT_TRUE(program->waitForFinished(30000));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        EXPECT_EQ(mouse->count("feature 07 20", from), 1);
    }

    QStringList section(const QString& file, const QString& name) {
        QStringList values;
        for (const QString& key : kProfileKeys)
            values << key + "=" + ini::readString(file, name, key, 10);
        return values;
    }
};

// Also with skin pictures replaced by FIFOs (each case adds one): opening one
// would wait for a writer forever, so the window shows without the picture
// and still ends by the close sequence.
TEST_F(LifecycleX11, SigtermRunsTheCloseSequence) {
    for (const char* fifo : {"", "main_mask.jpg", "main_normal.jpg"}) {
        SCOPED_TRACE(fifo);
        if (*fifo != '\0') {
            const QString path = box->folder() + "/skins/" + fifo;
            QFile::remove(path);
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        }
        ASSERT_NO_FATAL_FAILURE(startProgram(true));
        const std::size_t from = mouse->mark();
        ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
        expectClosedWithNotice(from);
    }
}

TEST_F(LifecycleX11, HiddenInTheTrayRestoredBySecondStartAndEndedFromTheTrayMenu) {
    ASSERT_NO_FATAL_FAILURE(startTrayHost());
    ASSERT_NO_FATAL_FAILURE(startProgram(true));
    clickRow(13);
    ASSERT_TRUE(tray->waitFor("docked", 20000)) << "the tray icon was not added";
    const QString icon = QString::fromStdString(tray->lines().back()).section(' ', 1, 1);
    ASSERT_TRUE(test::waitFor([&] { return !windowShown(); }, 20000)) << "the window stays";

    // A second start shows the window again; the icon stays.
    QProcess& second = box->start({}, programEnvironment());
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(visibleWindow(kEnglishTitle).isEmpty()) << "the window was not restored";

    // Hidden again, then ended from the tray menu's exit item.
    clickRow(13);
    ASSERT_TRUE(test::waitFor([&] { return !windowShown(); }, 20000));
    const std::size_t from = mouse->mark();
    runCommand("xdotool", {"mousemove", "--sync", "--window", icon, "8", "8"});
    runCommand("xdotool", {"click", "3"});
    // The menu opens at the pointer: the program's one visible window besides
    // its icon. Its second item is the exit item.
    const QString pid = QString::number(program->processId());
    ASSERT_TRUE(test::waitFor(
        [&] {
            return runCommand("xdotool", {"search", "--onlyvisible", "--pid", pid})
                       .split('\n')
                       .size() >= 2;
        },
        20000))
        << "no tray menu; window shown: " << windowShown() << " windows: "
        << runCommand("xdotool", {"search", "--onlyvisible", "--pid", pid}).toStdString();
    runCommand("xdotool", {"key", "Down", "Down", "Return"});
    expectClosedWithNotice(from);
    EXPECT_TRUE(tray->waitFor("undocked", 20000)) << "the tray icon stays";
}

TEST_F(LifecycleX11, UnpluggingTheMouseWhileHiddenEndsWithoutTheCloseSequence) {
    ASSERT_NO_FATAL_FAILURE(startTrayHost());
    ASSERT_NO_FATAL_FAILURE(startProgram(true));
    clickRow(13);
    ASSERT_TRUE(tray->waitFor("docked", 20000));
    const std::size_t from = mouse->mark();
    mouseProcess->write("unplug\n");
    ASSERT_TRUE(tray->waitFor("undocked", 20000)) << "the tray icon stays";
    ASSERT_TRUE(program->waitForFinished(30000));
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_EQ(mouse->count("feature", from), 0) << "nothing is sent to a removed mouse";
}

TEST_F(LifecycleX11, LanguageSwitchSurvivesARestart) {
    ASSERT_NO_FATAL_FAILURE(startProgram(true));
    clickRow(17);
    EXPECT_FALSE(visibleWindow(kChineseTitle).isEmpty()) << "the title stays English";
    EXPECT_EQ(ini::readString(box->configPath(), "Init", "VER_SEL", 5), "0");
    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    ASSERT_TRUE(program->waitForFinished(30000));

    ASSERT_NO_FATAL_FAILURE(startProgram(false));
    clickRow(18);
    EXPECT_FALSE(visibleWindow(kEnglishTitle).isEmpty()) << "the title stays Chinese";
    EXPECT_EQ(ini::readString(box->configPath(), "Init", "VER_SEL", 5), "1");
}

TEST_F(LifecycleX11, ExportThenImportRestoresEveryField) {
    ASSERT_NO_FATAL_FAILURE(startProgram(true));
    const QString exported = box->folder() + "/mine.ini";
    clickRow(15);
    ASSERT_NO_FATAL_FAILURE(chooseFile("Save As", box->folder() + "/mine"));
    ASSERT_TRUE(test::waitFor(
        [&] { return !ini::readString(exported, "Config7", "K1", 5).isEmpty(); }, 20000))
        << "nothing exported (the default extension is .ini)";
    EXPECT_EQ(section(exported, "Config7"), section(box->configPath(), "Config1"));

    clickRow(6); // profile 3 in the window
    clickRow(14);
    ASSERT_NO_FATAL_FAILURE(chooseFile("Open", exported));
    const std::size_t from = mouse->mark();
    clickRow(3); // apply: profile 1's values again, fire time 80 / 8 = 0x0a
    ASSERT_TRUE(mouse->waitFor("feature 07 12 0a", 30000));
    EXPECT_EQ(mouse->count("feature 07 11 00", from), 1) << "profile 1's wheel switch";
    EXPECT_EQ(section(box->configPath(), "Config6"), section(box->configPath(), "Config1"));
}

TEST_F(LifecycleX11, ImportOfAFileWithoutAProfileChangesNothing) {
    box->writeFile("other.ini", "[Config1]\r\nK1=2\r\nK2=2\r\n");
    ASSERT_NO_FATAL_FAILURE(startProgram(true));
    clickRow(6); // profile 3
    clickRow(14);
    ASSERT_NO_FATAL_FAILURE(chooseFile("Open", box->folder() + "/other.ini"));
    const QString message = visibleWindow("VUX_GMouse");
    ASSERT_FALSE(message.isEmpty()) << "the refused import is not told";
    runCommand("xdotool", {"key", "--window", message, "Return"});
    ASSERT_TRUE(test::waitFor([&] { return !windowShownNamed("VUX_GMouse"); }, 20000));
    clickRow(3);
    ASSERT_TRUE(mouse->waitFor("feature 07 12 1e", 30000)) << "profile 3 is applied as it was";
    EXPECT_EQ(section(box->configPath(), "Config6"), section(box->configPath(), "Config3"));
}

TEST_F(LifecycleX11, ResetSendsTheFactoryReports) {
    ASSERT_NO_FATAL_FAILURE(startProgram(true));
    const std::size_t from = mouse->mark();
    const QByteArray before = box->readFile("config.ini");
    clickRow(16);
    // It asks first; Y answers Yes.
    const QString question = visibleWindow("VUX_GMouse");
    ASSERT_FALSE(question.isEmpty()) << "no question before the reset";
    bool answered = false;
    for (int i = 0; i < 3 && !answered; ++i) {
        runCommand("xdotool", {"windowfocus", "--sync", question});
        runCommand("xdotool", {"key", "y"});
        answered = test::waitFor([&] { return !windowShownNamed("VUX_GMouse"); }, 5000);
    }
    ASSERT_TRUE(answered) << "the question stays";
    // The factory fire time 50 ms: 50 / 8 = 6.
    ASSERT_TRUE(mouse->waitFor("feature 07 12 06", 30000));
    // Buttons 1, 2, 3, 5, 4 by the mouse; 6 and 7 (DPI down, up) handed over; 8 is code 13.
    for (const char* line : {"feature 07 10 01 01", "feature 07 10 02 02", "feature 07 10 03 03",
                             "feature 07 10 05 05", "feature 07 10 04 04", "feature 07 10 06 1f",
                             "feature 07 10 08 1f", "feature 07 10 09 09"})
        EXPECT_EQ(mouse->count(line, from), 1) << line;
    EXPECT_EQ(ini::readString(box->configPath(), "Config1", "K6", 5), "18");
    EXPECT_EQ(box->readFile("config.ini.bak"), before) << "the replaced file is kept";
}

} // namespace
} // namespace vux
