// Recording a macro from the keyboard with the real program under a real X
// server: the user's clicks and keys come from xdotool (another client, as a
// user's keyboard would be), the recorded macro is saved, and a press on the
// virtual mouse plays it while an independent client (xi_watch) watches the
// keys arrive with the recorded gaps. A killed program gives the keyboard back.

#include "macros/MacroFile.h"
#include "tests/support/ProgramX11Test.h"
#include "tests/support/XiEvents.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vux {
namespace {

using test::xdotool;
using test::XEventSeen;

// The default macros fill entries 0..4; button 5 plays entry 5, the one recorded here.
constexpr int kMacroButton = 5;
constexpr int kRecordedIndex = 5;
constexpr int kFirstLabel = 25; // the label row of button 1
constexpr int kTypingGapMs = 200;

// X keycodes (Linux key + 8) of the keys typed.
constexpr int kXKeyH = 43;
constexpr int kXKeyI = 31;
constexpr int kXKeyReturn = 36;

std::vector<XEventSeen> keysSince(const std::vector<std::string>& lines, std::size_t from) {
    std::vector<XEventSeen> keys;
    for (const XEventSeen& e : test::xEventsSince(lines, from))
        if (e.what.rfind("key ", 0) == 0)
            keys.push_back({e.what.substr(4), e.time});
    return keys;
}

class MacroRecordingX11 : public test::ProgramX11Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(makeSandbox());
        // Every button is the mouse's own until the test gives button 5 the macro.
        box->writeFile("config.ini", test::englishProfileConfig({1, 2, 3, 4, 5, 11, 12, 13}));
        MacroTable delivered;
        ASSERT_TRUE(loadMacroFile(delivered, box->folder() + "/Macro_EN.dat"));
        ASSERT_EQ(delivered.macroCount.load(), kRecordedIndex) << "the delivered macros changed";

        watchLines = startReadyHelper(QStringLiteral(VUX_XI_WATCH_PATH));
        ASSERT_NO_FATAL_FAILURE(startMouse());
        ASSERT_NO_FATAL_FAILURE(
            startProgramWindow(QStringLiteral("TESK GAMING MOUSE"), programEnvironment()));
        loadLayout();
    }

    // Whether another client holds the keyboard: "grabbed" (no one does) or
    // "refused", asked without holding it even for a moment.
    QString peekKeyboard() {
        return test::runCommand(QStringLiteral(VUX_X_GRAB_PROBE_PATH), {"--peek"})
            .out.section(' ', 0, 0);
    }
    bool waitForKeyboard(const QString& state) {
        return test::waitFor([&] { return peekKeyboard() == state; }, kDeadlineMs);
    }
    // Takes the keyboard and sees a key typed by xdotool reach it.
    bool keyboardUsable() {
        QProcess& probe = startHelper(QStringLiteral(VUX_X_GRAB_PROBE_PATH));
        test::ProcessLines lines(probe);
        if (!lines.waitFor("grabbed", kDeadlineMs))
            return false;
        test::key({"a"});
        return lines.waitFor("key 38", kDeadlineMs);
    }
    int savedMacroCount(MacroTable& into) {
        loadMacroFile(into, box->folder() + "/Macro_EN.dat");
        return into.macroCount;
    }

    std::unique_ptr<test::ProcessLines> watchLines;
};

TEST_F(MacroRecordingX11, TypedKeysAreRecordedSavedAndPlayedWithTheirGaps) {
    clickRow(layout.mainRects[10]); // the macro page
    xdotool({"windowfocus", "--sync", window});
    clickRect(layout.nameEditRect);
    test::key({"ctrl+a"}); // the field shows the selected macro's name
    xdotool({"type", "--delay", "30", "Hi"});
    clickRow(layout.advanceRects[2]); // add
    clickRow(layout.advanceRects[4]); // record
    ASSERT_TRUE(waitForKeyboard("refused")) << "recording did not take the keyboard";
    xdotool({"key", "--delay", QString::number(kTypingGapMs), "h", "i", "Return"});
    clickRow(layout.advanceRects[4]); // stop
    clickRow(layout.advanceRects[5]); // save
    MacroTable saved;
    ASSERT_TRUE(test::waitFor([&] { return savedMacroCount(saved) == kRecordedIndex + 1; }, 20000))
        << "the macro file was not saved with the new macro";
    ASSERT_TRUE(waitForKeyboard("grabbed")) << "the keyboard stays taken";
    EXPECT_TRUE(keyboardUsable());

    const MacroSlot& m = saved.slotAt(kRecordedIndex);
    EXPECT_EQ(macroName(m), QStringLiteral("Hi"));
    ASSERT_EQ(m.eventCount, 6);
    const uint8_t codes[6] = {'H', 'H', 'I', 'I', 13, 13};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(m.events[k].keyCode, codes[k]) << k;
        EXPECT_EQ(m.events[k].action, k % 2 == 0 ? kActionDown : kActionUp) << k;
    }
    // xdotool spends half its delay after each press and half after each
    // release. On a loaded machine single keys come late or bunched, so only
    // the sum is held to the typing, with a wide margin; the recorder's
    // precision is for the benchmarks.
    long typed = 0;
    for (int k = 0; k < 5; ++k)
        typed += m.delays[k];
    const long expectedTyping = 5 * kTypingGapMs / 2;
    EXPECT_GE(typed, expectedTyping / 2) << "the gaps between the keys were not recorded";
    EXPECT_LE(typed, 3 * expectedTyping + 5000) << "the gaps between the keys were stretched";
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
    test::click();
    mouseLines->mark();
    clickRow(layout.mainRects[3]); // apply
    ASSERT_TRUE(mouseLines->waitFor("feature 07 10 04 1f", kDeadlineMs))
        << "button 5 not handed over";
    // The fire time is the last report of the map; the mouse then waits for
    // the click that acknowledges it.
    ASSERT_TRUE(mouseLines->waitFor("feature 07 12", kDeadlineMs));
    sendMouse("click " + std::to_string(kMacroButton));

    const std::size_t from = watchLines->mark();
    sendMouse("press " + std::to_string(kMacroButton));
    sendMouse("release " + std::to_string(kMacroButton));
    watchLines->waitUntil([&](const auto& lines) { return keysSince(lines, from).size() >= 6; },
                          kDeadlineMs);
    const std::vector<XEventSeen> keys = keysSince(watchLines->lines(), from);
    const std::vector<std::string> expected{
        "down " + std::to_string(kXKeyH),      "up " + std::to_string(kXKeyH),
        "down " + std::to_string(kXKeyI),      "up " + std::to_string(kXKeyI),
        "down " + std::to_string(kXKeyReturn), "up " + std::to_string(kXKeyReturn)};
    ASSERT_EQ(test::namesOf(keys), expected) << "the macro did not play as recorded";
    std::vector<long> recorded;
    for (int k = 0; k + 1 < 6; ++k) {
        recorded.push_back(m.delays[k]);
        std::printf("gap %d: recorded %d ms, played %ld ms\n", k, int{m.delays[k]},
                    test::msBetween(keys[k], keys[k + 1]));
    }
    test::expectGapsInProportion(keys, recorded);
    EXPECT_EQ(program->state(), QProcess::Running);
}

TEST_F(MacroRecordingX11, AProgramKilledWhileRecordingLeavesTheKeyboardUsable) {
    clickRow(layout.mainRects[10]);
    clickRow(layout.advanceRects[4]); // record into the selected macro
    ASSERT_TRUE(waitForKeyboard("refused")) << "recording did not take the keyboard";
    program->kill();
    ASSERT_TRUE(test::waitForExit(*program, kDeadlineMs));
    ASSERT_TRUE(waitForKeyboard("grabbed")) << "the keyboard stays taken";
    EXPECT_TRUE(keyboardUsable());
}

} // namespace
} // namespace vux
