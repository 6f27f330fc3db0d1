// The real program under a real X server: the virtual mouse presses the
// buttons, the program injects through XTest, and an independent X client
// (xi_watch) reports what the server received.

#include "engine/MacroPlayer.h"
#include "macros/MacroFile.h"
#include "platform/input/KeyMap.h"
#include "tests/support/MacroSlots.h"
#include "tests/support/ProgramX11Test.h"
#include "tests/support/XiEvents.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vux {
namespace {

using test::namesOf;
using test::XEventSeen;
using test::xEventsSince;

// What the server reports for one macro event, or empty for one that injects nothing.
std::string expectedX(const MacroEvent& e) {
    if (e.action != kActionDown && e.action != kActionUp)
        return {};
    const std::string dir = e.action == kActionDown ? "down" : "up";
    if (e.keyCode >= kKeyMouseLeft) {
        const int button = e.keyCode == kKeyMouseLeft ? 1 : e.keyCode == kKeyMouseRight ? 3 : 2;
        return "button " + dir + " " + std::to_string(button);
    }
    const unsigned code =
        linuxKeyCode(e.keyCode, macroScanCode(e.keyCode), isExtendedMacroKey(e.keyCode)) +
        kXKeycodeOffset;
    if (code == kXKeycodeOffset || code > 255)
        return {};
    return "key " + dir + " " + std::to_string(code);
}

constexpr int kCtrlCButton = 4;
constexpr int kMacroButton = 5;
constexpr int kRepeatButton = 6;
// The first button handed to the computer: its first click is the
// acknowledgement the mouse waits for.
constexpr int kCtrlAButton = 3;
constexpr int kHoldingButton = 7;
constexpr int kTypeButton = 8;
const std::string kCtrlDown = "key down 37"; // KEY_LEFTCTRL 29 + 8
const std::string kCtrlUp = "key up 37";
const std::string kCDown = "key down 54"; // KEY_C 46 + 8
const std::string kCUp = "key up 54";
const std::string kDDown = "key down 40"; // KEY_D 32 + 8
const std::string kDUp = "key up 40";
const std::vector<std::string> kCtrlC{kCtrlDown, kCDown, kCUp, kCtrlUp};
// How long the holding macro holds C and D: the test stops it long before.
constexpr uint16_t kHoldMs = 5000;

class EngineX11 : public test::ProgramX11Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(makeSandbox(false));
        const QString buildFolder = QStringLiteral(VUX_BUILD_FOLDER);
        box->copyIn(buildFolder + "/skins", "skins");
        QString defaults = buildFolder + "/skins/INI_EN/defMacro.dat";
        if (!QFile::exists(defaults))
            defaults = QStringLiteral(VUX_SOURCE_FOLDER) + "/skins/INI_EN/defMacro.dat";
        ASSERT_NO_FATAL_FAILURE(prepareMacros(defaults));
        writeConfig();

        watchLines = startReadyHelper(QStringLiteral(VUX_XI_WATCH_PATH));
        ASSERT_NO_FATAL_FAILURE(startMouse());
        QProcessEnvironment env = box->environment();
        env.insert("VUX_INPUT_BACKEND", "xtest");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        ASSERT_NO_FATAL_FAILURE(startProgram(env));
        // After applying the profile the program waits for a click on the
        // first host-handled button.
        ASSERT_NO_FATAL_FAILURE(sendMouse("click " + std::to_string(kCtrlAButton)));
    }

    void clickButton(int button) {
        sendMouse("press " + std::to_string(button));
        sendMouse("release " + std::to_string(button));
    }

    // Loads the language's default macros and adds one that repeats for long.
    void prepareMacros(const QString& defaults) {
        ASSERT_TRUE(loadMacroFile(table, defaults)) << defaults.toStdString();
        ASSERT_GE(table.macroCount.load(), 1);
        ASSERT_LT(table.macroCount.load(), kMacroMax);
        // The first default macro that plays in a few seconds and injects something.
        for (int m = 0; m < table.macroCount.load() && macroIndex < 0; ++m) {
            const MacroSlot& slot = table.entries[static_cast<std::size_t>(m)];
            const int reps = slot.repeatEnabled ? slot.repeatCount : 1;
            long total = 0;
            for (int k = 0; k < slot.eventCount; ++k)
                total += slot.delays[k];
            if (slot.eventCount > 0 && reps >= 1 && total * reps < 5000 &&
                !expectedX(slot.events[0]).empty())
                macroIndex = m;
        }
        ASSERT_GE(macroIndex, 0) << "no short default macro";
        repeatIndex = table.macroCount.load();
        table.entries[static_cast<std::size_t>(repeatIndex)] =
            test::macroOf({{0x42, kActionDown, 15}, {0x42, kActionUp, 15}}, 1, 1000, "Repeat B");
        // C down, D down, then a wait far longer than the test needs to stop
        // it: a stop during the wait finds both held.
        holdingIndex = repeatIndex + 1;
        table.entries[static_cast<std::size_t>(holdingIndex)] =
            test::macroOf({{0x43, kActionDown, 10},
                           {0x44, kActionDown, kHoldMs},
                           {0x44, kActionUp, 10},
                           {0x43, kActionUp, 10}},
                          1, 1000, "Hold C D");
        typeIndex = holdingIndex + 1;
        MacroSlot& type = table.entries[static_cast<std::size_t>(typeIndex)];
        type = MacroSlot{};
        setMacroName(type, "Type azerty");
        for (char letter : std::string("AZERTY")) {
            type.events[type.eventCount] = {static_cast<uint8_t>(letter), kActionDown};
            type.delays[type.eventCount++] = 5;
            type.events[type.eventCount] = {static_cast<uint8_t>(letter), kActionUp};
            type.delays[type.eventCount++] = 5;
        }
        table.macroCount = static_cast<int16_t>(typeIndex + 1);
        ASSERT_TRUE(saveMacroFile(table, box->folder() + "/Macro_EN.dat"));
    }

    void writeConfig() {
        const test::ProfileIni profile{.buttons = {1, 2, 33, 31, 41 + macroIndex, 41 + repeatIndex,
                                                   41 + holdingIndex, 41 + typeIndex},
                                       .dpiLevel = 1,
                                       .dpi = {0, 1, 2, 3},
                                       .fireTime = 50};
        box->writeFile("config.ini", test::configIni({{1, profile}}));
    }

    // The events since from once pred holds for them, waiting up to kDeadlineMs.
    template <class Pred> std::vector<XEventSeen> eventsWhen(std::size_t from, Pred pred) {
        watchLines->waitUntil(
            [&](const std::vector<std::string>& lines) { return pred(xEventsSince(lines, from)); },
            kDeadlineMs);
        return xEventsSince(watchLines->lines(), from);
    }
    // The events since from once there are count of them.
    std::vector<XEventSeen> eventsSince(std::size_t from, std::size_t count) {
        return eventsWhen(from, [&](const auto& events) { return events.size() >= count; });
    }
    // The events since from once one of them is what.
    std::vector<XEventSeen> eventsUntil(std::size_t from, const std::string& what) {
        return eventsWhen(from, [&](const auto& events) {
            return std::any_of(events.begin(), events.end(),
                               [&](const XEventSeen& e) { return e.what == what; });
        });
    }
    // Waits until the server has seen nothing new for a second, which a
    // playing macro of these tests never keeps: it has ended.
    bool waitForQuiet() {
        std::size_t seen = 0;
        QDeadlineTimer quietSince(1000);
        return watchLines->waitUntil(
            [&](const std::vector<std::string>& lines) {
                if (lines.size() != seen) {
                    seen = lines.size();
                    quietSince.setRemainingTime(1000);
                }
                return quietSince.hasExpired();
            },
            kDeadlineMs);
    }
    // Clicks a button once and waits for count events of its action. A press
    // that comes while the previous action still runs only stops it or is
    // dropped, and the executor is done only some time after the server has
    // seen its last event: the press waits for the quiet after it. A press
    // missed after that is a fault of the program.
    std::vector<XEventSeen> clickAndWait(int button, std::size_t count) {
        EXPECT_TRUE(waitForQuiet()) << "the previous action does not end";
        const std::size_t from = watchLines->mark();
        clickButton(button);
        return eventsSince(from, count);
    }

    std::unique_ptr<test::ProcessLines> watchLines;
    MacroTable table;
    int macroIndex = -1;
    int repeatIndex = -1;
    int holdingIndex = -1;
    int typeIndex = -1;
};

// Every key and button the server saw go down also went up.
void expectNothingLeftDown(const std::vector<XEventSeen>& events) {
    std::map<std::string, int> held;
    for (const XEventSeen& e : events) {
        std::istringstream in(e.what);
        std::string kind, dir, detail;
        in >> kind >> dir >> detail;
        held[kind + " " + detail] += dir == "down" ? 1 : -1;
    }
    for (const auto& [input, count] : held)
        EXPECT_EQ(count, 0) << input << " left down";
}

TEST_F(EngineX11, CtrlCButtonPressesCtrlBeforeC) {
    // Ctrl goes down before C and up after it: in this order only, the
    // server's clients read a copy.
    EXPECT_EQ(namesOf(clickAndWait(kCtrlCButton, kCtrlC.size())), kCtrlC);
}

TEST_F(EngineX11, DefaultMacroPlaysItsEventsWithItsDelays) {
    const MacroSlot& macro = table.entries[static_cast<std::size_t>(macroIndex)];
    const int reps = macro.repeatEnabled ? macro.repeatCount : 1;
    std::vector<std::string> expected;
    std::vector<long> gapsAfter; // delay from each injected event to the next one
    long pending = 0;
    for (int r = 0; r < reps; ++r)
        for (int k = 0; k < macro.eventCount; ++k) {
            const std::string x = expectedX(macro.events[k]);
            if (!x.empty()) {
                if (!expected.empty())
                    gapsAfter.push_back(pending);
                expected.push_back(x);
                pending = 0;
            }
            pending += macro.delays[k];
        }
    std::printf("macro %d (%s): %zu events\n", macroIndex, macroName(macro).toStdString().c_str(),
                expected.size());

    const auto events = clickAndWait(kMacroButton, expected.size());
    ASSERT_EQ(namesOf(events), expected);
    expectGapsInProportion(events, gapsAfter);
}

TEST_F(EngineX11, SecondPressStopsARepeatingMacro) {
    const std::size_t from = watchLines->mark();
    clickButton(kRepeatButton);
    ASSERT_GE(eventsSince(from, 6).size(), 6u);
    clickButton(kRepeatButton);
    ASSERT_TRUE(waitForQuiet()) << "the macro did not stop";
    const auto played = xEventsSince(watchLines->lines(), from);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back().what, "key up 56") << "B is let go"; // B = 48 + 8
    EXPECT_LT(played.size(), 200u) << "far fewer than the macro's 2000 events";
    std::printf("repeating macro stopped after %zu events\n", played.size());
    expectNothingLeftDown(played);
    // The stopped macro's button is free: the next press acts at once.
    EXPECT_EQ(namesOf(clickAndWait(kCtrlCButton, kCtrlC.size())), kCtrlC);
}

// The keyboard layout of the server, set with setxkbmap and switched by group
// lock while the program runs; put back to US when the test ends.
class ServerLayout {
public:
    ServerLayout() : display_(XOpenDisplay(nullptr)) {}
    ~ServerLayout() {
        set({"us"});
        XCloseDisplay(display_);
    }
    bool set(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("setxkbmap"), args);
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
    void lockGroup(unsigned group) {
        XkbLockGroup(display_, XkbUseCoreKbd, group);
        XSync(display_, False);
    }
    // What each key of the events types in the layout and group in force,
    // as any X client reads it: "Control_L down", "a up".
    std::vector<std::string> typed(const std::vector<XEventSeen>& events) {
        XkbStateRec state{};
        XkbGetState(display_, XkbUseCoreKbd, &state);
        std::vector<std::string> out;
        for (const auto& e : events) {
            std::istringstream in(e.what);
            std::string kind, dir;
            unsigned keycode = 0;
            in >> kind >> dir >> keycode;
            // Keys with one group (the modifiers) keep it in every group.
            KeySym sym =
                XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), state.group, 0);
            if (sym == NoSymbol)
                sym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), 0, 0);
            const char* name = XKeysymToString(sym);
            out.push_back(std::string(name != nullptr ? name : "?") + " " + dir);
        }
        return out;
    }

private:
    Display* display_;
};

TEST_F(EngineX11, LettersAndShortcutsFollowTheLayoutInForce) {
    ServerLayout layout;
    const std::vector<std::string> ctrlA{"Control_L down", "a down", "a up", "Control_L up"};
    std::vector<std::string> azerty;
    for (const char* letter : {"a", "z", "e", "r", "t", "y"})
        for (const char* dir : {" down", " up"})
            azerty.push_back(std::string(letter) + dir);

    struct Case {
        QStringList setxkbmap;
        int lockGroup;
        std::string aKey; // the key that types a: not the US position on AZERTY
    } cases[] = {
        {{"us"}, -1, "key down 38"},
        {{"fr"}, -1, "key down 24"},
        {{"de"}, -1, "key down 38"},
        // Two layouts, the second locked while the program runs.
        {{"-layout", "us,fr"}, 1, "key down 24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setxkbmap.join(' ').toStdString());
        ASSERT_TRUE(layout.set(c.setxkbmap));
        if (c.lockGroup >= 0)
            layout.lockGroup(static_cast<unsigned>(c.lockGroup));

        auto events = clickAndWait(kCtrlAButton, ctrlA.size());
        ASSERT_EQ(events.size(), ctrlA.size());
        EXPECT_EQ(layout.typed(events), ctrlA);
        EXPECT_EQ(events[1].what, c.aKey);

        events = clickAndWait(kTypeButton, azerty.size());
        EXPECT_EQ(layout.typed(events), azerty);
    }
}

TEST_F(EngineX11, AStoppedMacroLetsGoOfTheKeysItHoldsLastPressedFirst) {
    struct Case {
        const char* stop;
        bool programEnds;
    };
    // Either stop ends the hold at once.
    for (const Case& c : {Case{"second press", false}, Case{"unplug", true}}) {
        SCOPED_TRACE(c.stop);
        ASSERT_TRUE(waitForQuiet()) << "the previous action does not end";
        const std::size_t from = watchLines->mark();
        clickButton(kHoldingButton);
        // Stopped while the macro holds C and D, long before the hold ends.
        ASSERT_EQ(namesOf(eventsUntil(from, kDDown)), (std::vector<std::string>{kCDown, kDDown}));
        if (c.programEnds) {
            sendMouse("unplug");
            ASSERT_TRUE(test::waitForExit(*program, kDeadlineMs));
        } else {
            clickButton(kHoldingButton);
        }
        auto events = eventsUntil(from, kCUp);
        ASSERT_EQ(namesOf(events), (std::vector<std::string>{kCDown, kDDown, kDUp, kCUp}))
            << "released last pressed first";
        EXPECT_LT(test::msBetween(events[1], events[2]), kHoldMs) << "let go at once";
        if (!c.programEnds) {
            // The macro ended there, not after another round (which would
            // start 10 ms later); then its button is free for the next press.
            ASSERT_TRUE(waitForQuiet()) << "the macro did not stop";
            EXPECT_EQ(namesOf(clickAndWait(kCtrlCButton, kCtrlC.size())), kCtrlC);
            events = xEventsSince(watchLines->lines(), from);
        }
        expectNothingLeftDown(events);
    }
}

} // namespace
} // namespace vux
