// A macro recorded on a French layout plays back what was typed: the X server
// runs AZERTY before the program starts, another client (xdotool) types
// accented letters, punctuation and a shifted digit by their keysyms, the
// program records them, and a press on the virtual mouse plays the macro while
// an independent client (xi_watch) sees the same keys go down and up, Shift
// included, as when they were typed.

#include "macros/MacroFile.h"
#include "tests/support/CoreApp.h"
#include "tests/support/ProcessLines.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/X11Desktop.h"
#include "ui/SkinLayout.h"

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
using test::ProgramSandbox;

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

class FrenchLayoutX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run under xvfb-run";
        // The layout is in force before the program reads the server's keymap.
        ASSERT_TRUE(test::runCommand("setxkbmap", {"fr"}).ok());
        ASSERT_TRUE(test::runCommand("setxkbmap", {"-query"})
                        .out.contains(QRegularExpression("layout:\\s+fr")))
            << "the server did not take the French layout";

        box = std::make_unique<ProgramSandbox>(QStringLiteral(VUX_PROGRAM_PATH));
        box->copyDeliveredData();
        box->writeFile("config.ini", test::englishProfileConfig({1, 2, 3, 4, 46, 11, 12, 13}));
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
        env.insert("VUX_INPUT_BACKEND", "xtest");
        program = &box->start({}, env);
        ASSERT_TRUE(program->waitForStarted(20000));
        ASSERT_TRUE(mouseLines->waitFor("feature 07 12", 60000));
        send("click " + std::to_string(kMacroButton)); // the hand-over's acknowledgement
        window = test::findWindow(QStringLiteral("TESK GAMING MOUSE"));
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
        test::runCommand("setxkbmap", {"us"});
    }

    QProcess& startHelper(const QString& path) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(box->environment());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(path, {});
        helpers.push_back(std::move(p));
        return *helpers.back();
    }
    void send(const std::string& command) {
        mouse->write((command + "\n").c_str());
        mouse->waitForBytesWritten(5000);
    }
    void clickRow(const SkinRect& r) {
        const QString x = QString::number(r.x + r.width / 2),
                      y = QString::number(r.y + r.height / 2);
        test::xdotool({"mousemove", "--sync", "--window", window, x, y});
        // A pixel further, so that the window sees a motion of its own.
        test::xdotool({"mousemove", "--window", window, QString::number(r.x + r.width / 2 + 1), y});
        test::xdotool({"click", "1"});
    }
    void clickRect(const CornerRect& r) {
        clickRow({(r.left + r.right) / 2, (r.top + r.bottom) / 2, 1, 1});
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
        send("click " + std::to_string(kMacroButton));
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
