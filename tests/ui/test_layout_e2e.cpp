// A macro recorded on a French layout plays back what was typed: the X server
// runs AZERTY before the program starts, another client (xdotool) types
// accented letters, punctuation and a shifted digit by their keysyms, the
// program records them, and a press on the virtual mouse plays the macro while
// an independent client (xi_watch) sees the same keys go down and up, Shift
// included, as when they were typed.

#include "macros/MacroFile.h"
#include "tests/support/ProgramX11Test.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vux {
namespace {

using test::ProcessLines;

// The delivered macros fill entries 0..4; the one recorded here is entry 5,
// played by button 5, which the profile hands to the computer from the start.
constexpr int kMacroButton = 5;
constexpr int kRecordedIndex = 5;

// azmé;,!1èçà) as keysyms: the letters, the AZERTY digit row's letters, the
// punctuation keys, and a digit that AZERTY types with Shift.
const QStringList kTyped{"a",      "z", "m",      "eacute",   "semicolon", "comma",
                         "exclam", "1", "egrave", "ccedilla", "agrave",    "parenright"};

// "down 38", "up 50": the key events among xi_watch's lines from `from` on.
std::vector<std::string> keysSince(const std::vector<std::string>& lines, std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::string kind, dir;
        int keycode = 0;
        if (in >> kind >> dir >> keycode && kind == "key")
            out.push_back(dir + " " + std::to_string(keycode));
    }
    return out;
}

std::string joined(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys)
        out += (out.empty() ? "" : ", ") + k;
    return out;
}

class FrenchLayoutX11 : public test::ProgramX11Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run under xvfb-run";
        // The layout is in force before the program reads the server's keymap.
        ASSERT_TRUE(test::runCommand("setxkbmap", {"fr"}).ok());
        ASSERT_TRUE(test::runCommand("setxkbmap", {"-query"})
                        .out.contains(QRegularExpression("layout:\\s+fr")))
            << "the server did not take the French layout";

        ASSERT_NO_FATAL_FAILURE(makeSandbox());
        box->writeFile("config.ini", test::englishProfileConfig({1, 2, 3, 4, 46, 11, 12, 13}));
        MacroTable delivered;
        ASSERT_TRUE(loadMacroFile(delivered, box->folder() + "/Macro_EN.dat"));
        ASSERT_EQ(delivered.macroCount.load(), kRecordedIndex) << "the delivered macros changed";

        watchLines = startReadyHelper(QStringLiteral(VUX_XI_WATCH_PATH));
        ASSERT_NO_FATAL_FAILURE(startMouse());
        ASSERT_NO_FATAL_FAILURE(startProgram(programEnvironment()));
        // The hand-over's acknowledgement.
        ASSERT_NO_FATAL_FAILURE(sendMouse("click " + std::to_string(kMacroButton)));
        window = test::findWindow(QStringLiteral("TESK GAMING MOUSE"));
        ASSERT_FALSE(window.isEmpty());
        loadLayout();
    }

    void TearDown() override {
        endHelpers();
        test::runCommand("setxkbmap", {"us"});
    }

    std::unique_ptr<ProcessLines> watchLines;
};

TEST_F(FrenchLayoutX11, AMacroTypedOnAzertyPlaysBackTheSameKeysAndShifts) {
    clickRow(layout.mainRects[10]); // the macro page
    test::xdotool({"windowfocus", "--sync", window});
    clickRect(layout.nameEditRect);
    test::xdotool({"key", "ctrl+a"});
    test::xdotool({"type", "--delay", "30", "Fr"});
    // xi_watch tells what the server saw in order, but may tell it late: the
    // name's last key, r, is seen before the recording starts.
    ASSERT_TRUE(watchLines->waitUntil(
        [](const std::vector<std::string>& lines) {
            return !lines.empty() && lines.back().rfind("key up 27 ", 0) == 0;
        },
        20000))
        << "xi_watch did not see the name typed";
    clickRow(layout.advanceRects[2]); // add
    clickRow(layout.advanceRects[4]); // record
    const std::size_t typedFrom = watchLines->lines().size();
    QStringList keyArgs{"key", "--delay", "40"};
    keyArgs += kTyped;
    test::xdotool(keyArgs);
    // Twelve keys, one of them with Shift around it.
    const std::size_t typedEvents = 2 * (static_cast<std::size_t>(kTyped.size()) + 1);
    watchLines->waitUntil(
        [&](const auto& lines) { return keysSince(lines, typedFrom).size() >= typedEvents; },
        20000);
    const std::vector<std::string> typed = keysSince(watchLines->lines(), typedFrom);
    clickRow(layout.advanceRects[4]); // stop
    clickRow(layout.advanceRects[5]); // save
    MacroTable saved;
    ASSERT_TRUE(test::waitFor(
        [&] {
            loadMacroFile(saved, box->folder() + "/Macro_EN.dat");
            return saved.macroCount.load() == kRecordedIndex + 1;
        },
        20000))
        << "the macro file was not saved with the new macro";
    ASSERT_EQ(typed.size(), typedEvents) << "xdotool typed other keys: " << joined(typed);
    EXPECT_EQ(saved.slotAt(kRecordedIndex).eventCount, typed.size());

    const std::size_t from = watchLines->lines().size();
    bool played = false;
    for (int attempt = 0; attempt < 10 && !played; ++attempt) {
        // A press before the acknowledgement arrived is the mouse's own.
        sendMouse("click " + std::to_string(kMacroButton));
        played = watchLines->waitUntil(
            [&](const auto& lines) { return !keysSince(lines, from).empty(); }, 1000);
    }
    ASSERT_TRUE(played) << "the macro did not play";
    watchLines->waitUntil(
        [&](const auto& lines) { return keysSince(lines, from).size() >= typed.size(); }, 20000);
    EXPECT_EQ(keysSince(watchLines->lines(), from), typed);
    EXPECT_EQ(program->state(), QProcess::Running);
}

} // namespace
} // namespace vux
