// The real program's life under a real X server, driven like a user: hidden
// in a tray (a minimal XEmbed tray host), restored, ended from the tray menu or
// by SIGTERM, switched between languages, and moving profiles through files.
// The virtual mouse shows what reaches the mouse.
#include "platform/ini/IniFile.h"
#include "tests/support/ProgramX11Test.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace vux {
namespace {

using test::findWindow;
using test::ProcessLines;
using test::windowShown;

const QString kEnglishTitle = QStringLiteral("TESK GAMING MOUSE");
const QString kChineseTitle = QStringLiteral("Vand Rox宏编程游戏鼠标驱动");
constexpr int kDeadlineMs = 30000;

const QStringList kProfileKeys{
    "K1",          "K2",         "K3",           "K4",          "K5",          "K6",
    "K7",          "K8",         "WHEEL_STATUS", "MACRO_MODE2", "DPI_LEVEL",   "DPI_SET1",
    "DPI_SET2",    "DPI_SET3",   "DPI_SET4",     "DPI_SET_EN1", "DPI_SET_EN2", "DPI_SET_EN3",
    "DPI_SET_EN4", "LED_STATUS", "DPI_SPEED",    "WHEEL_SPEED", "FIRE_TIME"};

class LifecycleX11 : public test::ProgramX11Test {
protected:
    std::unique_ptr<ProcessLines> tray;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(makeSandbox());
        box->writeFile("config.ini", test::configIni({{1, test::kSteadyLightProfile},
                                                      {3, test::kCyclingLightProfile}}));
        ASSERT_NO_FATAL_FAILURE(startMouse());
    }

    void startTrayHost() { tray = startReadyHelper(QStringLiteral(VUX_X_TRAY_HOST_PATH)); }

    void startInLanguage(bool english) {
        ASSERT_NO_FATAL_FAILURE(
            startProgramWindow(english ? kEnglishTitle : kChineseTitle, trayEnvironment()));
        loadLayout(english);
    }

    // Puts a path into the file name field of the file dialog titled title
    // and accepts it. The path is pasted, not typed: a completion list that
    // opens while keys arrive takes some of them. A Return may first only
    // close that list. When a message titled told follows, it is waited for.
    void chooseFile(const QString& title, const QString& path, const QString& told = {}) {
        const QString dialog = findWindow(title);
        ASSERT_FALSE(dialog.isEmpty()) << "no file dialog " << title.toStdString();
        const auto clipboard = startReadyHelper(QStringLiteral(VUX_X_CLIPBOARD_PATH), {path});
        test::xdotool({"windowfocus", "--sync", dialog});
        test::key({"ctrl+a", "ctrl+v"});
        bool gone = false;
        for (int i = 0; i < 2 && !gone; ++i) {
            test::key({"Return"});
            gone = test::waitUntilNoWindow(title, 5000);
        }
        ASSERT_TRUE(gone) << "the file dialog stays";
        // Clicks go to the window only once nothing of the dialog is left (its
        // completion list would take the next click to close itself).
        ASSERT_TRUE(test::waitFor(
            [&] {
                QStringList others = test::windowsOf(program->processId());
                others.removeAll(window);
                const qsizetype toldShown =
                    told.isEmpty()
                        ? 0
                        : others.removeIf([&](const QString& id) { return titleOf(id) == told; });
                return others.isEmpty() && toldShown == (told.isEmpty() ? 0 : 1);
            },
            kDeadlineMs))
            << "windows shown: " << programWindows().toStdString();
    }

    // A window's title; empty for one that has gone meanwhile.
    static QString titleOf(const QString& id) {
        return test::runCommand("xdotool", {"getwindowname", id}).out;
    }

    // The program's visible windows with their titles, to tell what a click met.
    QString programWindows() {
        QString out;
        for (const QString& id : test::windowsOf(program->processId()))
            out += id + " \"" + titleOf(id) + "\" ";
        return out;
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
        ASSERT_NO_FATAL_FAILURE(startInLanguage(true));
        const std::size_t from = mouseLines->mark();
        ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
        expectClosedWithNotice(from);
    }
}

TEST_F(LifecycleX11, HiddenInTheTrayRestoredBySecondStartAndEndedFromTheTrayMenu) {
    ASSERT_NO_FATAL_FAILURE(startTrayHost());
    ASSERT_NO_FATAL_FAILURE(startInLanguage(true));
    clickRow(13);
    const std::string docked = tray->waitForLine("docked", kDeadlineMs);
    ASSERT_FALSE(docked.empty()) << "the tray icon was not added";
    const QString icon = QString::fromStdString(docked).section(' ', 1, 1);
    ASSERT_TRUE(test::waitUntilNoWindow(kEnglishTitle)) << "the window stays";

    // A second start shows the window again; the icon stays.
    QProcess& second = box->start({}, trayEnvironment());
    ASSERT_TRUE(test::waitForExit(second, kDeadlineMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(findWindow(kEnglishTitle).isEmpty()) << "the window was not restored";

    // Hidden again, then ended from the tray menu's exit item.
    clickRow(13);
    ASSERT_TRUE(test::waitUntilNoWindow(kEnglishTitle)) << "the window stays";
    const std::size_t from = mouseLines->mark();
    test::clickAt(icon, QPoint(8, 8), 3);
    // The menu opens at the pointer: the program's one visible window besides
    // its icon. Its second item is the exit item.
    ASSERT_TRUE(test::waitFor([&] { return test::windowsOf(program->processId()).size() >= 2; },
                              kDeadlineMs))
        << "no tray menu; window shown: " << windowShown(kEnglishTitle)
        << " windows: " << programWindows().toStdString() << " mapped or not: "
        << test::searchWindows({"--pid", QString::number(program->processId())})
               .join(' ')
               .toStdString()
        << " pointer: " << test::xdotool({"getmouselocation"}).trimmed().toStdString()
        << " icon: " << icon.toStdString();
    test::key({"Down", "Down", "Return"});
    expectClosedWithNotice(from);
    EXPECT_TRUE(tray->waitFor("undocked", kDeadlineMs)) << "the tray icon stays";
}

TEST_F(LifecycleX11, UnpluggingTheMouseWhileHiddenEndsWithoutTheCloseSequence) {
    ASSERT_NO_FATAL_FAILURE(startTrayHost());
    ASSERT_NO_FATAL_FAILURE(startInLanguage(true));
    clickRow(13);
    ASSERT_TRUE(tray->waitFor("docked", kDeadlineMs));
    const std::size_t from = mouseLines->mark();
    ASSERT_NO_FATAL_FAILURE(sendMouse("unplug"));
    ASSERT_TRUE(tray->waitFor("undocked", kDeadlineMs)) << "the tray icon stays";
    ASSERT_TRUE(test::waitForExit(*program, kDeadlineMs));
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_EQ(mouseLines->count("feature", from), 0) << "nothing is sent to a removed mouse";
}

TEST_F(LifecycleX11, LanguageSwitchSurvivesARestart) {
    ASSERT_NO_FATAL_FAILURE(startInLanguage(true));
    clickRow(17);
    EXPECT_FALSE(findWindow(kChineseTitle).isEmpty()) << "the title stays English";
    EXPECT_EQ(ini::readString(box->configPath(), "Init", "VER_SEL", 5), "0");
    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    ASSERT_TRUE(test::waitForExit(*program, kDeadlineMs));

    ASSERT_NO_FATAL_FAILURE(startInLanguage(false));
    clickRow(18);
    EXPECT_FALSE(findWindow(kEnglishTitle).isEmpty()) << "the title stays Chinese";
    EXPECT_EQ(ini::readString(box->configPath(), "Init", "VER_SEL", 5), "1");
}

TEST_F(LifecycleX11, ExportThenImportRestoresEveryField) {
    ASSERT_NO_FATAL_FAILURE(startInLanguage(true));
    const QString exported = box->folder() + "/mine.ini";
    clickRow(15);
    ASSERT_NO_FATAL_FAILURE(chooseFile("Save As", box->folder() + "/mine"));
    ASSERT_TRUE(test::waitFor(
        [&] { return !ini::readString(exported, "Config7", "K1", 5).isEmpty(); }, kDeadlineMs))
        << "nothing exported (the default extension is .ini)";
    EXPECT_EQ(section(exported, "Config7"), section(box->configPath(), "Config1"));

    clickRow(6); // profile 3 in the window
    clickRow(14);
    ASSERT_NO_FATAL_FAILURE(chooseFile("Open", exported));
    const std::size_t from = mouseLines->mark();
    clickRow(3); // apply: profile 1's values again, fire time 80 / 8 = 0x0a
    ASSERT_TRUE(mouseLines->waitFor("feature 07 12 0a", kDeadlineMs))
        << "windows shown: " << programWindows().toStdString();
    EXPECT_EQ(mouseLines->count("feature 07 11 00", from), 1) << "profile 1's wheel switch";
    EXPECT_EQ(section(box->configPath(), "Config6"), section(box->configPath(), "Config1"));
}

TEST_F(LifecycleX11, ImportOfAFileWithoutAProfileChangesNothing) {
    box->writeFile("other.ini", "[Config1]\r\nK1=2\r\nK2=2\r\n");
    ASSERT_NO_FATAL_FAILURE(startInLanguage(true));
    clickRow(6); // profile 3
    clickRow(14);
    ASSERT_NO_FATAL_FAILURE(chooseFile("Open", box->folder() + "/other.ini", "VUX_GMouse"));
    const QString message = findWindow("VUX_GMouse");
    ASSERT_FALSE(message.isEmpty()) << "the refused import is not told";
    test::xdotool({"windowfocus", "--sync", message});
    test::key({"Return"});
    ASSERT_TRUE(test::waitUntilNoWindow("VUX_GMouse"));
    clickRow(3);
    ASSERT_TRUE(mouseLines->waitFor("feature 07 12 1e", kDeadlineMs))
        << "profile 3 is applied as it was";
    EXPECT_EQ(section(box->configPath(), "Config6"), section(box->configPath(), "Config3"));
}

TEST_F(LifecycleX11, ResetSendsTheFactoryReports) {
    ASSERT_NO_FATAL_FAILURE(startInLanguage(true));
    const std::size_t from = mouseLines->mark();
    const QByteArray before = box->readFile("config.ini");
    clickRow(16);
    // It asks first; Y answers Yes.
    const QString question = findWindow("VUX_GMouse");
    ASSERT_FALSE(question.isEmpty()) << "no question before the reset";
    test::xdotool({"windowfocus", "--sync", question});
    test::key({"y"});
    ASSERT_TRUE(test::waitUntilNoWindow("VUX_GMouse")) << "the question stays";
    // The factory fire time 50 ms: 50 / 8 = 6.
    ASSERT_TRUE(mouseLines->waitFor("feature 07 12 06", kDeadlineMs));
    // Buttons 1, 2, 3, 5, 4 by the mouse; 6 and 7 (DPI down, up) handed over; 8 is code 13.
    for (const char* line : {"feature 07 10 01 01", "feature 07 10 02 02", "feature 07 10 03 03",
                             "feature 07 10 05 05", "feature 07 10 04 04", "feature 07 10 06 1f",
                             "feature 07 10 08 1f", "feature 07 10 09 09"})
        EXPECT_EQ(mouseLines->count(line, from), 1) << line;
    EXPECT_EQ(ini::readString(box->configPath(), "Config1", "K6", 5), "18");
    EXPECT_EQ(box->readFile("config.ini.bak"), before) << "the replaced file is kept";
}

} // namespace
} // namespace vux
