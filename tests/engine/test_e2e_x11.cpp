// The real program under a real X server: the virtual mouse presses the
// buttons, the program injects through XTest, and an independent X client
// (xi_watch) reports what the server received.

#include "engine/MacroPlayer.h"
#include "macros/MacroFile.h"
#include "platform/input/KeyMap.h"
#include "tests/support/CoreApp.h"
#include "tests/support/ProcessLines.h"
#include "tests/support/ProgramSandbox.h"

#include <QCoreApplication>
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

using test::ProcessLines;
using test::ProgramSandbox;

// One event as the X server saw it.
struct XEventSeen {
    std::string what; // "key down 37", "button up 1"
    unsigned long time = 0;
};

std::vector<XEventSeen> parseEvents(const std::vector<std::string>& lines, std::size_t from) {
    std::vector<XEventSeen> out;
    for (std::size_t i = from; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::string kind, dir;
        int detail = 0;
        unsigned long time = 0;
        if (in >> kind >> dir >> detail >> time)
            out.push_back({kind + " " + dir + " " + std::to_string(detail), time});
    }
    return out;
}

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

// Server timestamps are whole milliseconds. Typical errors must stay within a
// few of them; a single one may be larger on a loaded machine (the X server
// or the program scheduled late), but never by the length of a delay. The
// macro benchmark measures the precise figures.
constexpr long kTypicalErrorMs = 3;
constexpr long kWorstErrorMs = 50;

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

class EngineX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run under xvfb-run";
        box = std::make_unique<ProgramSandbox>(QStringLiteral(VUX_PROGRAM_PATH));
        const QString buildFolder = QStringLiteral(VUX_BUILD_FOLDER);
        box->copyIn(buildFolder + "/skins", "skins");
        QString defaults = buildFolder + "/skins/INI_EN/defMacro.dat";
        if (!QFile::exists(defaults))
            defaults = QStringLiteral(VUX_SOURCE_FOLDER) + "/skins/INI_EN/defMacro.dat";
        prepareMacros(defaults);
        writeConfig();

        watch = &startHelper(QStringLiteral(VUX_XI_WATCH_PATH), {});
        watchLines = std::make_unique<ProcessLines>(*watch);
        ASSERT_TRUE(watchLines->waitFor("ready", 20000));

        mouse = &startHelper(QStringLiteral(VUX_VIRTUAL_MOUSE_PATH), {});
        mouseLines = std::make_unique<ProcessLines>(*mouse);
        ASSERT_TRUE(mouseLines->waitFor("ready", 20000));

        QProcessEnvironment env = box->environment();
        env.insert("VUX_INPUT_BACKEND", "xtest");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program = &box->start({}, env);
        ASSERT_TRUE(program->waitForStarted(20000));
        // The fire-time report is the last one of applying the profile; after
        // it the program waits for a click on the first host-handled button.
        bool applied = false;
        mouseLines->waitUntil(
            [&](const std::vector<std::string>& lines) {
                for (const std::string& line : lines)
                    applied = applied || line.rfind("feature 07 12", 0) == 0;
                // A program that ended will never apply anything.
                return applied || program->state() == QProcess::NotRunning;
            },
            60000);
        ASSERT_EQ(program->state(), QProcess::Running) << "the program ended";
        ASSERT_TRUE(applied);
        send("click " + std::to_string(kCtrlAButton));
    }

    QProcess& startHelper(const QString& path, const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(box->environment());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(path, args);
        helpers.push_back(std::move(p));
        return *helpers.back();
    }

    void TearDown() override {
        if (mouse)
            send("quit");
        for (auto& p : helpers) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

    void send(const std::string& command) {
        mouse->write((command + "\n").c_str());
        mouse->waitForBytesWritten(5000);
    }
    void clickButton(int button) {
        send("press " + std::to_string(button));
        send("release " + std::to_string(button));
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
        MacroSlot& repeat = table.entries[static_cast<std::size_t>(repeatIndex)];
        repeat = MacroSlot{};
        setMacroName(repeat, "Repeat B");
        repeat.repeatEnabled = 1;
        repeat.repeatCount = 1000;
        repeat.eventCount = 2;
        repeat.events[0] = {0x42, kActionDown};
        repeat.events[1] = {0x42, kActionUp};
        repeat.delays[0] = 15;
        repeat.delays[1] = 15;
        // C down, D down, then a long wait: a stop during the wait finds both held.
        holdingIndex = repeatIndex + 1;
        MacroSlot& holding = table.entries[static_cast<std::size_t>(holdingIndex)];
        holding = MacroSlot{};
        setMacroName(holding, "Hold C D");
        holding.repeatEnabled = 1;
        holding.repeatCount = 1000;
        holding.eventCount = 4;
        holding.events[0] = {0x43, kActionDown};
        holding.events[1] = {0x44, kActionDown};
        holding.events[2] = {0x44, kActionUp};
        holding.events[3] = {0x43, kActionUp};
        holding.delays[0] = 10;
        holding.delays[1] = 400;
        holding.delays[2] = 10;
        holding.delays[3] = 10;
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
        std::string ini = "[Init]\r\nCurConfig=1\r\nVER_SEL=1\r\n[Config1]\r\n";
        const int keys[8] = {
            1, 2, 33, 31, 41 + macroIndex, 41 + repeatIndex, 41 + holdingIndex, 41 + typeIndex};
        for (int i = 0; i < 8; ++i)
            ini += "K" + std::to_string(i + 1) + "=" + std::to_string(keys[i]) + "\r\n";
        ini += "WHEEL_STATUS=0\r\nMACRO_MODE2=0\r\nDPI_LEVEL=1\r\nDPI_SET1=0\r\nDPI_SET2=1\r\nDPI_"
               "SET3=2\r\n"
               "DPI_SET4=3\r\nDPI_SET_EN1=1\r\nDPI_SET_EN2=1\r\nDPI_SET_EN3=1\r\nDPI_SET_EN4=1\r\n"
               "LED_STATUS=0\r\nDPI_SPEED=5\r\nWHEEL_SPEED=2\r\nFIRE_TIME=50\r\n";
        box->writeFile("config.ini", QByteArray::fromStdString(ini));
    }

    // Waits until at least count events have come in since from.
    std::vector<XEventSeen> eventsSince(std::size_t from, std::size_t count, int timeoutMs) {
        watchLines->waitUntil(
            [&](const std::vector<std::string>& lines) { return lines.size() >= from + count; },
            timeoutMs);
        return parseEvents(watchLines->lines(), from);
    }

    // Clicks a button until its action starts: a press that comes while the
    // executor still finishes the previous action is dropped. Then waits for
    // count events.
    std::vector<XEventSeen> clickUntilEvents(int button, std::size_t count) {
        const std::size_t from = watchLines->lines().size();
        for (int attempt = 0; attempt < 10; ++attempt) {
            clickButton(button);
            if (!eventsSince(from, 1, 2000).empty())
                break;
        }
        return eventsSince(from, count, 20000);
    }

    vux::test::CoreApp qt;
    std::unique_ptr<ProgramSandbox> box;
    std::vector<std::unique_ptr<QProcess>> helpers;
    QProcess* watch = nullptr;
    QProcess* mouse = nullptr;
    QProcess* program = nullptr;
    std::unique_ptr<ProcessLines> watchLines;
    std::unique_ptr<ProcessLines> mouseLines;
    MacroTable table;
    int macroIndex = -1;
    int repeatIndex = -1;
    int holdingIndex = -1;
    int typeIndex = -1;
};

const std::string kDDown = "key down 40"; // KEY_D 32 + 8
const std::string kDUp = "key up 40";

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

std::vector<std::string> names(const std::vector<XEventSeen>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        out.push_back(e.what);
    return out;
}

TEST_F(EngineX11, CtrlCButtonPressesCtrlAndC) {
    const std::size_t from = watchLines->lines().size();
    clickButton(kCtrlCButton);
    const auto events = eventsSince(from, 4, 20000);
    ASSERT_EQ(names(events), (std::vector<std::string>{kCtrlDown, kCDown, kCUp, kCtrlUp}));
    // C is held for the 20 ms pause.
    const long held = static_cast<long>(events[2].time - events[1].time);
    std::printf("Ctrl+C: C held %ld ms\n", held);
    EXPECT_GE(held, 19);
    EXPECT_LE(held, 20 + kWorstErrorMs);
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

    const std::size_t from = watchLines->lines().size();
    clickButton(kMacroButton);
    long total = 0;
    for (long g : gapsAfter)
        total += g;
    const auto events = eventsSince(from, expected.size(), static_cast<int>(total) + 20000);
    ASSERT_EQ(names(events), expected);
    long worst = 0;
    std::vector<long> errors;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        const long gap = static_cast<long>(events[i + 1].time - events[i].time);
        EXPECT_NEAR(gap, gapsAfter[i], kWorstErrorMs) << "between events " << i << " and " << i + 1;
        errors.push_back(std::labs(gap - gapsAfter[i]));
        worst = std::max(worst, errors.back());
    }
    std::sort(errors.begin(), errors.end());
    if (!errors.empty()) {
        EXPECT_LE(errors[errors.size() / 2], kTypicalErrorMs) << "median error of the delays";
    }
    const long span = static_cast<long>(events.back().time - events.front().time);
    std::printf("macro timing: worst gap error %ld ms, span %ld ms for %ld ms recorded\n", worst,
                span, total);
    EXPECT_NEAR(span, total, kWorstErrorMs);
}

TEST_F(EngineX11, SecondPressStopsARepeatingMacro) {
    const std::size_t from = watchLines->lines().size();
    clickButton(kRepeatButton);
    ASSERT_GE(eventsSince(from, 6, 20000).size(), 6u);
    clickButton(kRepeatButton);
    // Once the macro has stopped, the Ctrl+C button acts again; while it still
    // played, a press would only count as another stop. Give it a few tries.
    bool ctrlC = false;
    for (int attempt = 0; attempt < 20 && !ctrlC; ++attempt) {
        clickButton(kCtrlCButton);
        ctrlC = watchLines->waitUntil(
            [&](const std::vector<std::string>& lines) {
                return !parseEvents(lines, from).empty() &&
                       parseEvents(lines, from).back().what == kCtrlUp;
            },
            500);
    }
    ASSERT_TRUE(ctrlC) << "the macro did not stop";
    const auto events = parseEvents(watchLines->lines(), from);
    std::size_t firstCtrl = 0;
    while (firstCtrl < events.size() && events[firstCtrl].what != kCtrlDown)
        ++firstCtrl;
    // Nothing of the macro after the key combination, and far fewer than its
    // 2000 events before it.
    for (std::size_t i = firstCtrl; i < events.size(); ++i)
        EXPECT_TRUE(events[i].what.find(" 56") == std::string::npos)
            << events[i].what; // B = 48 + 8
    EXPECT_LT(firstCtrl, 200u);
    std::printf("repeating macro stopped after %zu events\n", firstCtrl);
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

        auto events = clickUntilEvents(kCtrlAButton, ctrlA.size());
        ASSERT_EQ(events.size(), ctrlA.size());
        EXPECT_EQ(layout.typed(events), ctrlA);
        EXPECT_EQ(events[1].what, c.aKey);

        events = clickUntilEvents(kTypeButton, azerty.size());
        EXPECT_EQ(layout.typed(events), azerty);
    }
}

TEST_F(EngineX11, AStoppedMacroLetsGoOfTheKeysItHolds) {
    const std::size_t from = watchLines->lines().size();
    clickButton(kHoldingButton);
    ASSERT_TRUE(watchLines->waitUntil(
        [&](const std::vector<std::string>& lines) {
            const auto events = parseEvents(lines, from);
            return std::any_of(events.begin(), events.end(),
                               [](const XEventSeen& e) { return e.what == kDDown; });
        },
        20000));
    // The second press comes while the macro waits with C and D down.
    clickButton(kHoldingButton);
    ASSERT_TRUE(watchLines->waitUntil(
        [&](const std::vector<std::string>& lines) {
            const auto events = parseEvents(lines, from);
            return !events.empty() && events.back().what == kCUp;
        },
        20000));
    const auto events = parseEvents(watchLines->lines(), from);
    ASSERT_EQ(names(events), (std::vector<std::string>{kCDown, kDDown, kDUp, kCUp}))
        << "released last pressed first";
    expectNothingLeftDown(events);
}

TEST_F(EngineX11, UnpluggingTheMouseMidMacroLetsGoOfTheKeys) {
    const std::size_t from = watchLines->lines().size();
    send("press " + std::to_string(kHoldingButton));
    ASSERT_TRUE(watchLines->waitUntil(
        [&](const std::vector<std::string>& lines) {
            const auto events = parseEvents(lines, from);
            return std::any_of(events.begin(), events.end(),
                               [](const XEventSeen& e) { return e.what == kDDown; });
        },
        20000));
    send("unplug");
    ASSERT_TRUE(program->waitForFinished(20000));
    ASSERT_TRUE(watchLines->waitUntil(
        [&](const std::vector<std::string>& lines) {
            const auto events = parseEvents(lines, from);
            return !events.empty() && events.back().what == kCUp;
        },
        20000));
    const auto events = parseEvents(watchLines->lines(), from);
    EXPECT_EQ(names(events), (std::vector<std::string>{kCDown, kDDown, kDUp, kCUp}));
    expectNothingLeftDown(events);
}

} // namespace
} // namespace vux
