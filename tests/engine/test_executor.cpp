#include "engine/Executor.h"

#include "device/CommandReports.h"
#include "device/EventReader.h"
#include "engine/HostActions.h"
#include "platform/SteadyClock.h"
#include "platform/ini/IniFile.h"
#include "platform/shell/ScreenSaver.h"
#include "settings/FunctionCodes.h"
#include "settings/ProfileExchange.h"
#include "state/AppState.h"
#include "tests/engine/FakeClock.h"
#include "tests/engine/FakeLauncher.h"
#include "tests/engine/RecordingInjector.h"
#include "tests/support/MacroSlots.h"
#include "tests/support/OtherUser.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace vux {
namespace {

using namespace std::chrono_literals;
using test::Injected;

// Feature reports as the mouse would receive them.
class RecordingFeatureChannel final : public hid::FeatureChannel {
public:
    bool sendFeatureReport(std::span<const uint8_t> report) override {
        std::lock_guard lock(m_);
        reports_.emplace_back(report.begin(), report.end());
        return true;
    }
    bool gone() const override { return false; }
    std::vector<std::vector<uint8_t>> reports() const {
        std::lock_guard lock(m_);
        return reports_;
    }

private:
    mutable std::mutex m_;
    std::vector<std::vector<uint8_t>> reports_;
};

uint8_t pressCodeOf(int button) { // button 1..8
    return static_cast<uint8_t>(240 + buttonHwCode[static_cast<std::size_t>(button - 1)]);
}

// A fresh application state with recording platform services: button 4 is
// the one under test (device code 5, press code 245).
class ExecutorTest : public ::testing::Test {
protected:
    static constexpr int kButton = 4;

    ExecutorTest() {
        state.platform.injector = &injector;
        state.platform.clock = &clock;
        state.platform.launcher = &launcher;
        state.shell.configPath = configDir.path() + "/config.ini";
        state.shell.currentProfile = 2;
        state.derived.applied.number = 2;
        state.hooks.requestRepaint = [this] { ++repaints; };
        std::lock_guard lock(state.link.channelMutex);
        state.link.writeHandle.channel = channel;
        state.link.writeCaps.featureReportByteLength = 9;
    }

    // The button's function as an apply leaves it.
    void setButton(int32_t functionCode, int32_t dpiStep = 0) {
        state.profile.keyFunc[kButton - 1] = functionCode;
        state.derived.applied.settings.keyFunc[kButton - 1] = functionCode;
        state.derived.dpiStep[kButton - 1] = dpiStep;
    }
    void press(uint8_t code) { dispatchButtonEvent(state, code, {}); }
    void pressButton() { press(pressCodeOf(kButton)); }

    // Byte 2 and 3 of each SetDpiAndLight report.
    std::vector<std::pair<int, int>> dpiReports() const {
        std::vector<std::pair<int, int>> out;
        for (const auto& r : channel->reports()) {
            EXPECT_EQ(r.size(), 9u);
            if (r.size() >= 4 && r[0] == 7 && r[1] == 0x09)
                out.emplace_back(r[2], r[3]);
        }
        return out;
    }
    QString storedDpiLevel(int profile) const {
        return ini::readString(state.shell.configPath, QStringLiteral("Config%1").arg(profile),
                               "DPI_LEVEL", 5);
    }

    QTemporaryDir configDir;
    AppState state;
    // The profile in the mouse, which the mouse's buttons act on.
    ProfileSettings& applied = state.derived.applied.settings;
    test::FakeClock clock;
    test::RecordingInjector injector{&clock};
    test::FakeLauncher launcher;
    std::shared_ptr<RecordingFeatureChannel> channel = std::make_shared<RecordingFeatureChannel>();
    int repaints = 0;
};

TEST_F(ExecutorTest, DpiStepsVisitOnlyEnabledLevels) {
    struct Case {
        int32_t step;
        int32_t from;
        std::vector<int32_t> levels; // after each press
    };
    const Case cases[] = {
        {1, 1, {3, 3}},     // up skips the disabled level 2, then stays at the top
        {2, 1, {3, 0, 1}},  // cycle wraps around
        {-1, 3, {1, 0, 0}}, // down skips level 2, then stays at the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << c.step);
        applied.dpiEnabled = {1, 1, 0, 1};
        applied.dpiLevel = c.from;
        setButton(c.step == 2 ? 6 : c.step == 1 ? 17 : 18, c.step);
        for (int32_t expected : c.levels) {
            pressButton();
            EXPECT_EQ(applied.dpiLevel.load(), expected);
            EXPECT_EQ(storedDpiLevel(2), QString::number(expected));
        }
    }
}

TEST_F(ExecutorTest, DpiStepWithoutAMoveSendsAndStoresTheLevelAgain) {
    applied.dpiEnabled = {1, 1, 1, 1};
    applied.dpiSet = {0, 1, 2, 4};
    state.derived.ledInForce = 1;
    applied.dpiLevel = 3;
    setButton(17, 1);
    pressButton();
    pressButton();
    EXPECT_EQ(applied.dpiLevel.load(), 3);
    EXPECT_EQ(dpiReports(), (std::vector<std::pair<int, int>>{{3, 0xC1}, {3, 0xC1}}));
    EXPECT_EQ(storedDpiLevel(2), "3");
    EXPECT_EQ(repaints, 2);
}

TEST_F(ExecutorTest, DpiCycleWithNoLevelEnabledEnds) {
    applied.dpiEnabled = {0, 0, 0, 0};
    applied.dpiLevel = 2;
    setButton(6, 2);
    pressButton();
    EXPECT_EQ(applied.dpiLevel.load(), 2);
    EXPECT_EQ(dpiReports().size(), 1u);
}

TEST_F(ExecutorTest, DpiStepKeepsTheLightOffWhenToggledOff) {
    applied.dpiEnabled = {1, 1, 1, 1};
    applied.dpiSet = {1, 2, 3, 4};
    state.derived.ledInForce = 1;
    state.derived.ledToggle = 3;
    applied.dpiLevel = 0;
    setButton(17, 1);
    pressButton();
    EXPECT_EQ(dpiReports(), (std::vector<std::pair<int, int>>{{1, 0xA3}}));
}

TEST_F(ExecutorTest, LightToggleSwitchesBetweenOffAndTheProfilesMode) {
    state.derived.ledToggle = 0;
    state.derived.ledInForce = 1;
    applied.dpiLevel = 1;
    applied.dpiSet = {0, 2, 0, 0};
    state.shell.currentProfile = 2;
    setButton(19);
    pressButton();
    EXPECT_EQ(state.derived.ledToggle.load(), 3);
    pressButton();
    EXPECT_EQ(state.derived.ledToggle.load(), 1);
    EXPECT_EQ(dpiReports(), (std::vector<std::pair<int, int>>{{1, 0xA3}, {1, 0xA1}}));
    EXPECT_EQ(repaints, 2);
    EXPECT_EQ(storedDpiLevel(2), ""); // nothing is stored
}

// The mouse's DPI buttons act on the applied profile and store its level in
// its own section, whichever tab the window shows.
TEST_F(ExecutorTest, DpiButtonsActOnTheAppliedProfileNotTheTabShown) {
    // Profile 1: level 1, steps 1, 2, 4, 0, level index 2 off; profile 2:
    // level 0, steps 3 everywhere, all on. Button 4 gets the case's code in both.
    struct Case {
        int applied;
        int shown;
        int32_t code;
        std::pair<int, int> report; // level byte, DPI byte
        const char* level1;         // DPI_LEVEL stored in Config1 and Config2
        const char* level2;
    };
    const Case cases[] = {
        {1, 2, 17, {3, 0x80}, "3", "0"}, // up skips the level that is off
        {1, 2, 18, {0, 0x90}, "0", "0"}, {1, 2, 6, {3, 0x80}, "3", "0"},
        {2, 1, 17, {1, 0xB0}, "1", "1"}, {1, 1, 17, {3, 0x80}, "3", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.applied << " shown " << c.shown << " code " << c.code);
        QFile::remove(state.shell.configPath);
        const QString k4 = QString::number(c.code);
        for (const auto& [n, level, steps, off] :
             {std::tuple{1, "1", "1240", 2}, std::tuple{2, "0", "3333", -1}}) {
            const QString section = QStringLiteral("Config%1").arg(n);
            const auto put = [&](const QString& key, const QString& value) {
                ini::writeString(state.shell.configPath, section, key, value);
            };
            put("K1", "1");
            put("K4", k4);
            put("DPI_LEVEL", level);
            for (int j = 0; j < 4; ++j) {
                put(QStringLiteral("DPI_SET%1").arg(j + 1), QString(QLatin1Char(steps[j])));
                put(QStringLiteral("DPI_SET_EN%1").arg(j + 1), j == off ? "0" : "1");
            }
        }
        state.shell.currentProfile = c.applied;
        loadUserProfile(state, c.applied);
        applySettings(state);
        state.shell.currentProfile = c.shown;
        loadUserProfile(state, c.shown);
        const int shownLevel = state.profile.dpiLevel;
        const std::size_t before = dpiReports().size();

        pressButton();
        const auto reports = dpiReports();
        ASSERT_EQ(reports.size(), before + 1);
        EXPECT_EQ(reports.back(), c.report);
        EXPECT_EQ(state.derived.applied.settings.dpiLevel, c.report.first);
        EXPECT_EQ(storedDpiLevel(1), c.level1);
        EXPECT_EQ(storedDpiLevel(2), c.level2);
        // The window follows only when it shows the applied profile.
        EXPECT_EQ(state.profile.dpiLevel, c.applied == c.shown ? c.report.first : shownLevel);
    }
}

// A DPI level the mouse's buttons chose that config.ini cannot keep is told
// once per run, not at every press; the file stays as it was.
TEST_F(ExecutorTest, AFailedDpiLevelSaveIsToldOncePerRun) {
    const QByteArray before = "[Config2]\r\nDPI_LEVEL=0\r\n";
    ASSERT_TRUE(test::writeReadOnlyFile(state.shell.configPath, before));
    applied.dpiEnabled = {1, 1, 1, 1};
    setButton(6, 2);
    std::vector<UnsavedSetting> told;
    state.hooks.settingNotSaved = [&](UnsavedSetting what) { told.push_back(what); };
    const std::function<bool()> pressThrice = [&] {
        for (int i = 0; i < 3; ++i)
            pressButton();
        return told == std::vector<UnsavedSetting>{UnsavedSetting::DpiLevel} &&
               dpiReports().size() == 3u;
    };
    EXPECT_TRUE(test::runWherePermissionsHold(configDir.path(), pressThrice));
    QFile file(state.shell.configPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(ExecutorTest, NextProfileWrapsAfterTheFifth) {
    for (auto [from, to] : {std::pair{5, 1}, std::pair{2, 3}, std::pair{1, 2}}) {
        SCOPED_TRACE(from);
        ini::writeString(state.shell.configPath, QStringLiteral("Config%1").arg(to), "K4", "40");
        ini::writeString(state.shell.configPath, QStringLiteral("Config%1").arg(to), "FIRE_TIME",
                         QString::number(to));
        state.shell.currentProfile = from;
        state.derived.applied.number = from;
        setButton(40);
        pressButton();
        EXPECT_EQ(state.shell.currentProfile.load(), to);
        // The next profile was loaded and applied from this worker.
        EXPECT_EQ(state.profile.fireTime.load(), to);
        EXPECT_EQ(ini::readString(state.shell.configPath, "Init", "CurConfig", 5),
                  QString::number(to));
    }
    EXPECT_GE(repaints, 3);
}

TEST_F(ExecutorTest, KeyCombinationsPressAndReleaseInOrder) {
    struct Case {
        int32_t code;
        uint8_t modifier, key, scan;
        std::chrono::milliseconds pause;
    };
    const Case cases[] = {
        {31, 0x11, 'C', 0x2E, 20ms}, {32, 0x11, 'V', 0x2F, 20ms}, {33, 0x11, 'A', 0x1E, 20ms},
        {34, 0x11, 'Z', 0x2C, 20ms}, {35, 0x12, 0x73, 0x3E, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        test::FakeClock localClock;
        test::RecordingInjector localInjector{&localClock};
        state.platform.clock = &localClock;
        state.platform.injector = &localInjector;
        setButton(c.code);
        pressButton();
        EXPECT_EQ(localInjector.events(), (std::vector<Injected>{
                                              Injected::key(c.modifier, 0, 0),
                                              Injected::key(c.key, c.scan, 0),
                                              Injected::key(c.key, c.scan, kKeyEventKeyUp),
                                              Injected::key(c.modifier, 0, kKeyEventKeyUp),
                                          }));
        const auto t = localInjector.times();
        ASSERT_EQ(t.size(), 4u);
        EXPECT_EQ(t[2] - t[1], c.pause);
        EXPECT_EQ(t[3], t[2]);
    }
}

TEST_F(ExecutorTest, MuteIsPressedAndReleasedAtOnce) {
    setButton(26);
    pressButton();
    EXPECT_EQ(injector.events(),
              (std::vector<Injected>{Injected::key(173, 0, 0), Injected::key(173, 0, 2)}));
    const auto t = injector.times();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1], t[0]);
}

TEST_F(ExecutorTest, MacroCodesPlayTheirMacroOnlyWhileItExists) {
    for (int m = 0; m < 6; ++m)
        state.macros.entries[static_cast<std::size_t>(m)] =
            test::macroOf({{static_cast<uint8_t>(0x41 + m), 1, 5}});
    state.macros.macroCount = 5;
    setButton(41 + 4);
    pressButton();
    EXPECT_EQ(injector.events(), (std::vector<Injected>{Injected::key(0x45, 0x12, 0)}));
    setButton(41 + 5); // an entry that was deleted
    pressButton();
    setButton(52);
    pressButton();
    EXPECT_EQ(injector.events().size(), 1u);
}

TEST_F(ExecutorTest, CodesWithoutAnActionDoNothing) {
    for (int32_t code : {0, 1, 5, 11, 20, 25, 27, 30, 53, 99, -1, INT32_MIN, INT32_MAX}) {
        setButton(code);
        pressButton();
    }
    // A code of no button (device code 7 is unused), and codes below the range.
    setButton(31);
    for (int code : {0xF7, 0xF0, 0x10, 0})
        press(static_cast<uint8_t>(code));
    EXPECT_TRUE(injector.events().empty());
    EXPECT_TRUE(channel->reports().empty());
    EXPECT_TRUE(launcher.requests().empty());
}

TEST_F(ExecutorTest, EachButtonIsFoundByItsDeviceCode) {
    for (int b = 1; b <= 8; ++b)
        state.derived.applied.settings.keyFunc[static_cast<std::size_t>(b - 1)] = 26;
    state.derived.applied.settings.keyFunc[7] = 31; // button 8, device code 9
    press(249);
    press(245); // button 4, device code 5
    EXPECT_EQ(injector.events().size(), 6u);
    EXPECT_EQ(injector.events().front(), Injected::key(0x11, 0, 0));
    EXPECT_EQ(injector.events().back(), Injected::key(173, 0, kKeyEventKeyUp));
}

// Opening another profile's tab changes what the window edits, not what the
// mouse was given: the button keeps the applied function until the next apply.
TEST_F(ExecutorTest, ThePressCarriesOutTheAppliedFunctionUntilTheNextApply) {
    setButton(31); // applied: Ctrl+C
    for (const int32_t shown : {0, 2, 40, 41}) {
        state.profile.keyFunc[kButton - 1] = shown;
        pressButton();
    }
    ASSERT_EQ(injector.events().size(), 16u);
    for (std::size_t i = 0; i < 16; i += 4)
        EXPECT_EQ(injector.events()[i], Injected::key(0x11, 0, 0));
    EXPECT_EQ(state.shell.currentProfile.load(), 2) << "function 40 was only shown";
}

TEST_F(ExecutorTest, HostActionsStartTheirPrograms) {
    struct Case {
        int32_t code;
        std::vector<std::string> desktop;
        std::vector<std::string> programs;
        LaunchFallback fallback;
    };
    const Case cases[] = {
        {36, {"GNOME"}, {"xdg-open /"}, LaunchFallback::WhenMissing},
        {36, {"X-Cinnamon"}, {"xdg-open computer:///"}, LaunchFallback::WhenMissing},
        {36, {"ubuntu", "MATE"}, {"xdg-open computer:///"}, LaunchFallback::WhenMissing},
        {37, {}, {"loginctl lock-session", "xdg-screensaver lock"}, LaunchFallback::WhenFailed},
        {39,
         {},
         {"xdg-terminal-exec", "x-terminal-emulator", "ptyxis", "kgx", "gnome-terminal", "konsole",
          "xfce4-terminal", "mate-terminal", "lxterminal", "tilix", "alacritty", "kitty", "wezterm",
          "foot", "xterm"},
         LaunchFallback::WhenMissing},
        {38,
         {},
         {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"},
         LaunchFallback::WhenMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        test::FakeLauncher local(c.desktop);
        state.platform.launcher = &local;
        setButton(c.code);
        pressButton();
        ASSERT_EQ(local.requests().size(), 1u);
        EXPECT_EQ(local.requests()[0].programs, c.programs);
        EXPECT_EQ(local.requests()[0].fallback, c.fallback);
    }
}

class FakeScreenSaver final : public ScreenSaver {
public:
    explicit FakeScreenSaver(bool answers) : answers_(answers) {}
    bool lock() override {
        ++calls;
        return answers_;
    }
    int calls = 0;

private:
    bool answers_;
};

TEST_F(ExecutorTest, LockAsksTheScreenSaverBeforeAnyProgram) {
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        FakeScreenSaver screenSaver(answers);
        test::FakeLauncher local;
        state.platform.launcher = &local;
        state.platform.screenSaver = &screenSaver;
        setButton(37);
        pressButton();
        EXPECT_EQ(screenSaver.calls, 1);
        ASSERT_EQ(local.requests().size(), answers ? 0u : 1u);
        if (!answers) {
            EXPECT_EQ(local.requests()[0].whenAllFailed, kLockFailedNote);
        }
    }
}

// The worker itself: a real thread that waits on the mailbox.
class ExecutorLoopTest : public ExecutorTest {
protected:
    void start() {
        worker = std::jthread([this](std::stop_token stop) { executorLoop(state, stop); });
    }
    // What the reader does with a press while the mailbox is empty.
    void post(uint8_t code) {
        ASSERT_EQ(state.mailbox.eventPending.load(), 0);
        state.mailbox.eventCode = code;
        state.mailbox.eventPending.store(1, std::memory_order_release);
        state.mailbox.eventPending.notify_all();
    }
    bool waitUntilEmpty() {
        // The executor empties the mailbox as its last step; watch it change.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (state.mailbox.eventPending.load(std::memory_order_acquire) != 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    std::jthread worker;
};

TEST_F(ExecutorLoopTest, PressIsCarriedOutAndTheMailboxEmptied) {
    setButton(31);
    start();
    post(pressCodeOf(kButton));
    ASSERT_TRUE(injector.waitForCount(4));
    ASSERT_TRUE(waitUntilEmpty());
    post(0xF7); // no such button: nothing, but the mailbox is emptied
    ASSERT_TRUE(waitUntilEmpty());
    post(pressCodeOf(kButton));
    ASSERT_TRUE(injector.waitForCount(8));
    EXPECT_EQ(injector.events().size(), 8u);
}

TEST_F(ExecutorLoopTest, StopThatCameWhileIdleDoesNotCutTheNextMacro) {
    state.macros.entries[0] =
        test::macroOf({{0x41, 1, 10}, {0x41, 2, 10}, {0x42, 1, 10}, {0x42, 2, 10}});
    state.macros.macroCount = 1;
    setButton(41);
    start();
    // In hold mode the release of a button whose action has ended still sets
    // the stop request; it comes while nothing is pending.
    state.mailbox.stopRequest = 1;
    post(pressCodeOf(kButton));
    ASSERT_TRUE(waitUntilEmpty());
    EXPECT_EQ(injector.events().size(), 4u);
    EXPECT_EQ(state.mailbox.stopRequest.load(), 0);
}

TEST_F(ExecutorLoopTest, SecondPressStopsARepeatingMacro) {
    state.macros.entries[0] = test::macroOf({{0x41, 1, 10}, {0x41, 2, 10}}, 1, 1000);
    state.macros.macroCount = 1;
    setButton(41);
    clock.setHook([this](int sleep) {
        if (sleep == 6) // the reader turns a second press into a stop request
            state.mailbox.stopRequest = 1;
    });
    start();
    post(pressCodeOf(kButton));
    ASSERT_TRUE(waitUntilEmpty());
    // Seven events, then the release of the A the seventh pressed.
    const auto events = injector.events();
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[6], Injected::key(0x41, 0x1E, 0));
    EXPECT_EQ(events[7], Injected::key(0x41, 0x1E, kKeyEventKeyUp));
    EXPECT_EQ(state.mailbox.stopRequest.load(), 0);
}

TEST_F(ExecutorLoopTest, StopsWhileIdleAndLeavesTheMailboxEmpty) {
    start();
    worker.request_stop();
    worker.join();
    EXPECT_EQ(state.mailbox.eventPending.load(), 0);
    // A second executor on the same state still takes presses.
    setButton(26);
    start();
    post(pressCodeOf(kButton));
    ASSERT_TRUE(injector.waitForCount(1));
}

TEST_F(ExecutorLoopTest, StopsInTheMiddleOfALongDelay) {
    SteadyClock steady;
    state.platform.clock = &steady;
    state.macros.entries[0] = test::macroOf({{0x41, 1, 60000}, {0x41, 2, 60000}});
    state.macros.macroCount = 1;
    setButton(41);
    start();
    post(pressCodeOf(kButton));
    ASSERT_TRUE(injector.waitForCount(1));
    const auto before = std::chrono::steady_clock::now();
    worker.request_stop();
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);
    // The program ends with A down: the player lets go of it.
    EXPECT_EQ(injector.events(),
              (std::vector<Injected>{Injected::key(0x41, 0x1E, 0),
                                     Injected::key(0x41, 0x1E, kKeyEventKeyUp)}));
}

// The reader's thread turns a second press (or the release in hold mode)
// into a stop request while the executor's thread waits out the longest
// delay on the real clock: the wait ends at once, the held key is let go, and
// the next press plays the macro afresh.
TEST_F(ExecutorLoopTest, AStopFromTheReaderWakesThePlayerOutOfTheLongestDelay) {
    SteadyClock steady;
    state.platform.clock = &steady;
    state.macros.entries[0] = test::macroOf({{0x41, 1, 65535}, {0x41, 2, 65535}});
    state.macros.macroCount = 1;
    state.derived.driverActive = 1;
    setButton(41);
    const Injected down = Injected::key(0x41, 0x1E, 0);
    const Injected up = Injected::key(0x41, 0x1E, kKeyEventKeyUp);
    struct Case {
        const char* name;
        int32_t macroMode;
        std::vector<uint8_t> stopReport;
    };
    for (const Case& c : {Case{"second press", 0, {6, pressCodeOf(kButton)}},
                          Case{"release in hold mode", 1, {6, 0}}}) {
        SCOPED_TRACE(c.name);
        applied.macroMode = c.macroMode; // the mode of the profile in the mouse
        const std::size_t from = injector.events().size();
        start();
        for (int press = 0; press < 2; ++press) {
            post(pressCodeOf(kButton));
            ASSERT_TRUE(injector.waitForCount(from + 2 * press + 1));
            std::jthread reader([&] { handleInputReport(state, c.stopReport); });
            reader.join();
            // Without the wake-up this would take the delay's 65 s.
            ASSERT_TRUE(injector.waitForCount(from + 2 * press + 2, 20s));
            ASSERT_TRUE(waitUntilEmpty());
        }
        worker.request_stop();
        worker.join();
        const auto events = injector.events();
        EXPECT_EQ(
            std::vector<Injected>(events.begin() + static_cast<std::ptrdiff_t>(from), events.end()),
            (std::vector<Injected>{down, up, down, up}));
    }
}

TEST(SteadyClockTest, SleepsUntilTheDeadlineUnlessStopped) {
    SteadyClock clock;
    const auto start = clock.now();
    EXPECT_TRUE(clock.sleepUntil(start + 2ms, {}));
    EXPECT_GE(clock.now(), start + 2ms);
    EXPECT_TRUE(clock.sleepUntil(start - 1s, {})); // a past deadline returns at once

    std::stop_source source;
    std::jthread stopper([&] { source.request_stop(); });
    EXPECT_FALSE(clock.sleepUntil(clock.now() + 1h, source.get_token()));
}

} // namespace
} // namespace vux
