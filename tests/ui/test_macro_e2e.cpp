// Recording a macro from the keyboard with the real program under a real X
// server: the user's clicks and keys come from xdotool (another client, as a
// user's keyboard would be), the recorded macro is saved, and a press on the
// virtual mouse plays it while an independent client (xi_watch) watches the
// keys arrive with the recorded gaps. A killed program gives the keyboard back.

#include "macros/MacroFile.h"
#include "tests/support/CoreApp.h"
#include "tests/support/ProcessLines.h"
#include "tests/support/ProgramSandbox.h"
#include "ui/SkinLayout.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vux {
namespace {

using test::ProcessLines;
using test::ProgramSandbox;

QString run(const QString& program, const QStringList& args, int timeoutMs = 30000) {
    return test::runCommand(program, args, timeoutMs);
}

// The default macros fill entries 0..4; button 5 plays entry 5, the one recorded here.
constexpr int kMacroButton = 5;
constexpr int kRecordedIndex = 5;
constexpr int kFirstLabel = 25; // the label row of button 1
constexpr int kTypingGapMs = 200;
// Server timestamps are whole milliseconds; a loaded machine may be late once.
constexpr long kWorstErrorMs = 50;

// X keycodes (Linux key + 8) of the keys typed.
constexpr int kXKeyH = 43;
constexpr int kXKeyI = 31;
constexpr int kXKeyReturn = 36;

struct Seen {
    std::string what;
    unsigned long time = 0;
};

std::vector<Seen> keysSince(const std::vector<std::string>& lines, std::size_t from) {
    std::vector<Seen> out;
    for (std::size_t i = from; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::string kind, dir;
        int detail = 0;
        unsigned long time = 0;
        if (in >> kind >> dir >> detail >> time && kind == "key")
            out.push_back({dir + " " + std::to_string(detail), time});
    }
    return out;
}

class MacroRecordingX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run under xvfb-run";
        box = std::make_unique<ProgramSandbox>(QStringLiteral(VUX_PROGRAM_PATH));
        box->copyDeliveredData();
        // Every button is the mouse's own until the test gives button 5 the macro.
        box->writeFile("config.ini",
                       "[Init]\r\nCurConfig=1\r\nVER_SEL=1\r\n[Config1]\r\nK1=1\r\nK2=2\r\nK3=3\r\n"
                       "K4=4\r\nK5=5\r\nK6=11\r\nK7=12\r\nK8=13\r\nWHEEL_STATUS=0\r\n"
                       "MACRO_MODE2=0\r\nDPI_LEVEL=0\r\nDPI_SET1=1\r\nDPI_SET2=2\r\nDPI_SET3=3\r\n"
                       "DPI_SET4=4\r\nDPI_SET_EN1=1\r\nDPI_SET_EN2=1\r\nDPI_SET_EN3=1\r\n"
                       "DPI_SET_EN4=1\r\nLED_STATUS=0\r\nDPI_SPEED=5\r\nWHEEL_SPEED=2\r\n"
                       "FIRE_TIME=80\r\n");
        MacroTable delivered;
        ASSERT_TRUE(loadMacroFile(delivered, box->folder() + "/Macro_EN.dat"));
        ASSERT_EQ(delivered.macroCount.load(), kRecordedIndex) << "the delivered macros changed";

        watch = &startHelper(QStringLiteral(VUX_XI_WATCH_PATH));
        watchLines = std::make_unique<ProcessLines>(*watch);
        ASSERT_TRUE(watchLines->waitFor("ready", 20000));
        mouse = &startHelper(QStringLiteral(VUX_VIRTUAL_MOUSE_PATH));
        mouseLines = std::make_unique<ProcessLines>(*mouse);
        ASSERT_TRUE(mouseLines->waitFor("ready", 20000));

        QProcessEnvironment env = box->environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:strict_string_checks=0");
        env.insert("VUX_INPUT_BACKEND", "xtest");
        program = &box->start({}, env);
        ASSERT_TRUE(program->waitForStarted(20000));
        ASSERT_TRUE(mouseLines->waitFor("feature 07 12", 60000));
        window = run("xdotool",
                     {"search", "--sync", "--onlyvisible", "--name", "^TESK GAMING MOUSE$"}, 30000)
                     .section('\n', 0, 0);
        ASSERT_FALSE(window.isEmpty());

        SkinReport report;
        loadSkinMain(layout, box->folder() + "/skins", true, report);
        loadSkinAdvance(layout, box->folder() + "/skins", true, report);
    }

    void TearDown() override {
        if (mouse && mouse->state() == QProcess::Running)
            send("quit");
        for (auto& p : helpers) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

    QProcess& startHelper(const QString& path, const QStringList& args = {}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(box->environment());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(path, args);
        helpers.push_back(std::move(p));
        return *helpers.back();
    }
    void send(const std::string& command) {
        mouse->write((command + "\n").c_str());
        mouse->waitForBytesWritten(5000);
    }
    void clickAt(int x, int y) {
        run("xdotool",
            {"mousemove", "--sync", "--window", window, QString::number(x), QString::number(y)});
        run("xdotool",
            {"mousemove", "--window", window, QString::number(x + 1), QString::number(y)});
        run("xdotool", {"click", "1"});
    }
    void clickRow(const SkinRect& r) { clickAt(r.x + r.width / 2, r.y + r.height / 2); }
    void clickRect(const CornerRect& r) { clickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    // "grabbed" (then a key typed by xdotool must reach it) or "refused".
    QString probeKeyboard(bool typeIntoIt) {
        QProcess& probe = startHelper(QStringLiteral(VUX_X_GRAB_PROBE_PATH));
        ProcessLines lines(probe);
        lines.waitUntil([](const auto& l) { return !l.empty(); }, 10000);
        const std::string first = lines.lines().empty() ? "" : lines.lines().front();
        if (first == "grabbed" && typeIntoIt) {
            run("xdotool", {"key", "a"});
            if (!lines.waitFor("key 38", 10000))
                return QStringLiteral("grabbed, but no key arrived");
        }
        return QString::fromStdString(first).section(' ', 0, 0);
    }
    int savedMacroCount(MacroTable& into) {
        loadMacroFile(into, box->folder() + "/Macro_EN.dat");
        return into.macroCount;
    }

    vux::test::CoreApp qt;
    std::unique_ptr<ProgramSandbox> box;
    std::vector<std::unique_ptr<QProcess>> helpers;
    QProcess* watch = nullptr;
    QProcess* mouse = nullptr;
    QProcess* program = nullptr;
    std::unique_ptr<ProcessLines> watchLines;
    std::unique_ptr<ProcessLines> mouseLines;
    SkinLayout layout;
    QString window;
};

TEST_F(MacroRecordingX11, TypedKeysAreRecordedSavedAndPlayedWithTheirGaps) {
    clickRow(layout.mainRects[10]); // the macro page
    run("xdotool", {"windowfocus", "--sync", window});
    clickRect(layout.nameEditRect);
    run("xdotool", {"key", "ctrl+a"}); // the field shows the selected macro's name
    run("xdotool", {"type", "--delay", "30", "Hi"});
    clickRow(layout.advanceRects[2]); // add
    clickRow(layout.advanceRects[4]); // record
    EXPECT_EQ(probeKeyboard(false), QStringLiteral("refused"));
    run("xdotool", {"key", "--delay", QString::number(kTypingGapMs), "h", "i", "Return"});
    clickRow(layout.advanceRects[4]); // stop
    clickRow(layout.advanceRects[5]); // save
    MacroTable saved;
    ASSERT_TRUE(test::waitFor([&] { return savedMacroCount(saved) == kRecordedIndex + 1; }, 20000))
        << "the macro file was not saved with the new macro";
    EXPECT_EQ(probeKeyboard(true), QStringLiteral("grabbed")); // the keyboard is back

    const MacroSlot& m = saved.slotAt(kRecordedIndex);
    EXPECT_EQ(macroName(m), QStringLiteral("Hi"));
    ASSERT_EQ(m.eventCount, 6);
    const uint8_t codes[6] = {'H', 'H', 'I', 'I', 13, 13};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(m.events[k].keyCode, codes[k]) << k;
        EXPECT_EQ(m.events[k].action, k % 2 == 0 ? kActionDown : kActionUp) << k;
    }
    // xdotool spends half its delay after each press and half after each release.
    for (int k = 0; k < 5; ++k)
        EXPECT_GE(int{m.delays[k]}, kTypingGapMs / 2 - 20) << k;
    EXPECT_EQ(int{m.delays[5]}, 30);

    // Button 5 gets the macro through the function menu: the macros' category
    // (item 9), then the recorded macro, then apply and the acknowledging click.
    clickRow(layout.mainRects[9]); // the main page
    clickRow(layout.mainRects[kFirstLabel + kMacroButton - 1]);
    const QString menuId = test::findWindow("MainMenuDlg");
    ASSERT_FALSE(menuId.isEmpty()) << "no function menu";
    const QRect menu = test::windowGeometry(menuId);
    const int itemHeight = QImage(box->folder() + "/skins/menu_mask.jpg").height() / 10;
    ASSERT_GT(itemHeight, 0);
    test::pointAt(menu.topLeft() + QPoint(menu.width() / 2, 8 * itemHeight + itemHeight / 2));
    const QString subId = test::findWindow("SubMenuDlg");
    ASSERT_FALSE(subId.isEmpty()) << "no macro menu";
    const QRect sub = test::windowGeometry(subId);
    const int subHeight = QImage(box->folder() + "/skins/advanced menu_mask.jpg").height() / 12;
    test::pointAt(sub.topLeft() +
                  QPoint(sub.width() / 2, kRecordedIndex * subHeight + subHeight / 2));
    run("xdotool", {"click", "1"});
    clickRow(layout.mainRects[3]); // apply
    ASSERT_TRUE(mouseLines->waitFor("feature 07 10 04 1f", 30000)) << "button 5 not handed over";
    send("click " + std::to_string(kMacroButton)); // the hand-over's acknowledgement

    const std::size_t from = watchLines->lines().size();
    bool played = false;
    for (int attempt = 0; attempt < 10 && !played; ++attempt) {
        // Presses before the acknowledgement has arrived are the mouse's own.
        send("press " + std::to_string(kMacroButton));
        send("release " + std::to_string(kMacroButton));
        played = watchLines->waitUntil(
            [&](const auto& lines) { return !keysSince(lines, from).empty(); }, 1000);
    }
    ASSERT_TRUE(played) << "the macro did not play";
    watchLines->waitUntil([&](const auto& lines) { return keysSince(lines, from).size() >= 6; },
                          20000);
    const std::vector<Seen> keys = keysSince(watchLines->lines(), from);
    ASSERT_GE(keys.size(), 6u);
    const std::vector<std::string> expected{
        "down " + std::to_string(kXKeyH),      "up " + std::to_string(kXKeyH),
        "down " + std::to_string(kXKeyI),      "up " + std::to_string(kXKeyI),
        "down " + std::to_string(kXKeyReturn), "up " + std::to_string(kXKeyReturn)};
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(keys[k].what, expected[k]) << k;
    for (int k = 0; k + 1 < 6; ++k) {
        const long gap = static_cast<long>(keys[k + 1].time - keys[k].time);
        std::printf("gap %d: recorded %d ms, played %ld ms\n", k, int{m.delays[k]}, gap);
        EXPECT_NEAR(gap, m.delays[k], kWorstErrorMs) << "after event " << k;
    }
    EXPECT_EQ(program->state(), QProcess::Running);
}

TEST_F(MacroRecordingX11, AProgramKilledWhileRecordingLeavesTheKeyboardUsable) {
    clickRow(layout.mainRects[10]);
    clickRow(layout.advanceRects[4]); // record into the selected macro
    ASSERT_EQ(probeKeyboard(false), QStringLiteral("refused"));
    program->kill();
    program->waitForFinished(10000);
    EXPECT_EQ(probeKeyboard(true), QStringLiteral("grabbed"));
}

} // namespace
} // namespace vux
