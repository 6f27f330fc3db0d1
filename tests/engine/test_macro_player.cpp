#include "engine/MacroPlayer.h"

#include "state/AppState.h"
#include "tests/engine/FakeClock.h"
#include "tests/engine/RecordingInjector.h"
#include "tests/support/MacroSlots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>

namespace vux {
namespace {

using namespace std::chrono_literals;
using test::Injected;
using test::macroOf;
using test::MacroStep;

constexpr uint8_t kA = 0x41;
constexpr uint8_t kScanA = 0x1E;

class MacroPlayerTest : public ::testing::Test {
protected:
    void play(const MacroSlot& macro, bool holdMode = false) {
        playMacroSlot(macro, holdMode,
                      PlaybackContext{injector, clock, stopRequest, stopSource.get_token()});
    }

    test::FakeClock clock;
    test::RecordingInjector injector{&clock};
    StopRequest stopRequest;
    std::stop_source stopSource;
};

const MacroSlot kTypeA = macroOf({{kA, 1, 30}, {kA, 2, 30}});

TEST_F(MacroPlayerTest, RepeatSettingsGiveTheNumberOfRepetitions) {
    struct Case {
        uint8_t repeatEnabled;
        uint16_t repeatCount;
        std::size_t expectedTypings;
    };
    for (const Case& c : {Case{0, 7, 1}, Case{1, 0, 0}, Case{1, 1, 1}, Case{1, 3, 3}}) {
        SCOPED_TRACE(::testing::Message()
                     << "repeatEnabled " << int(c.repeatEnabled) << " count " << c.repeatCount);
        test::FakeClock localClock;
        test::RecordingInjector localInjector{&localClock};
        MacroSlot macro = kTypeA;
        macro.repeatEnabled = c.repeatEnabled;
        macro.repeatCount = c.repeatCount;
        playMacroSlot(macro, false, PlaybackContext{localInjector, localClock, stopRequest, {}});
        EXPECT_EQ(localInjector.events().size(), 2 * c.expectedTypings);
        EXPECT_EQ(localClock.elapsed(), 60ms * c.expectedTypings);
    }
}

TEST_F(MacroPlayerTest, ThreeRepetitionsTypeTheKeyThreeTimesIn180Milliseconds) {
    play(macroOf({{kA, 1, 30}, {kA, 2, 30}}, 1, 3));
    const auto down = Injected::key(kA, kScanA, 0);
    const auto up = Injected::key(kA, kScanA, kKeyEventKeyUp);
    EXPECT_EQ(injector.events(), (std::vector<Injected>{down, up, down, up, down, up}));
    const auto t = injector.times();
    ASSERT_EQ(t.size(), 6u);
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_EQ(t[i] - t[0], 30ms * i) << "event " << i;
    EXPECT_EQ(clock.elapsed(), 180ms);
}

TEST_F(MacroPlayerTest, HoldModeRepeatsUntilTheReleaseWhateverTheRepeatSettings) {
    // The release comes during the delay after the 11th event (rep 6, event 1).
    clock.setHook([&](int sleep) {
        if (sleep == 10)
            stopRequest = 1;
    });
    play(macroOf({{kA, 1, 30}, {kA, 2, 30}}, 1, 2), true);
    // Eleven events, the last a press of A, which the stop lets go of.
    ASSERT_EQ(injector.events().size(), 12u);
    EXPECT_EQ(injector.events().back(), Injected::key(kA, kScanA, kKeyEventKeyUp));
    EXPECT_EQ(clock.elapsed(), 11 * 30ms);
}

TEST_F(MacroPlayerTest, HoldModeRunsOutAfter100000Repetitions) {
    play(macroOf({{kA, 1, 0}}), true);
    EXPECT_EQ(injector.events().size(), 100000u);
}

TEST_F(MacroPlayerTest, EmptyMacroInjectsNothingAndNeverSleeps) {
    play(macroOf({}), false);
    play(macroOf({}, 1, 5), false);
    play(macroOf({}), true);
    EXPECT_TRUE(injector.events().empty());
    EXPECT_TRUE(clock.sleeps().empty());
}

TEST_F(MacroPlayerTest, StopDuringAnEventsDelayEndsThePlaybackThere) {
    // Five repetitions of three events; the second press comes while the
    // second event of the second repetition waits out its delay.
    const MacroSlot macro = macroOf({{kA, 1, 10}, {0x42, 1, 20}, {0x43, 1, 40}}, 1, 5);
    clock.at(70ms + 10ms + 5ms, [&] { stopRequest = 1; });
    play(macro);
    const auto events = injector.events();
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[3].vk, kA);
    EXPECT_EQ(events[4].vk, 0x42);
    // Then the releases of the three keys it holds, in reverse order of their first press.
    EXPECT_EQ(events[5], Injected::key(0x43, 0x2E, kKeyEventKeyUp));
    EXPECT_EQ(events[6], Injected::key(0x42, 0x30, kKeyEventKeyUp));
    EXPECT_EQ(events[7], Injected::key(kA, kScanA, kKeyEventKeyUp));
    // The rest of the delay is not waited; nothing after it is played.
    EXPECT_EQ(clock.elapsed(), 70ms + 10ms + 5ms);
}

// Shift down, A down, left button down, A up, then a long wait: cut short
// during the wait, the player lets go of the button and Shift, last first,
// and not of A, which the macro released itself.
TEST_F(MacroPlayerTest, AStopReleasesWhatTheMacroStillHoldsInReverseOrder) {
    const MacroSlot macro = macroOf(
        {{0x10, 1, 5}, {kA, 1, 5}, {kKeyMouseLeft, 1, 5}, {kA, 2, 500}, {kKeyMouseLeft, 2, 5}}, 1,
        10);
    const std::vector<Injected> played{Injected::key(0x10, 0x2A, 0), Injected::key(kA, kScanA, 0),
                                       Injected::mouse(kMouseLeftDown),
                                       Injected::key(kA, kScanA, kKeyEventKeyUp)};
    const std::vector<Injected> releases{Injected::mouse(kMouseLeftUp),
                                         Injected::key(0x10, 0x2A, kKeyEventKeyUp)};
    enum class Stop { SecondPress, HoldRelease, ProgramEnd };
    struct Case {
        const char* name;
        Stop stop;
        bool holdMode;
    };
    for (const Case& c : {Case{"second press", Stop::SecondPress, false},
                          Case{"release in hold mode", Stop::HoldRelease, true},
                          Case{"program end or unplug", Stop::ProgramEnd, false}}) {
        SCOPED_TRACE(c.name);
        test::FakeClock localClock;
        test::RecordingInjector localInjector{&localClock};
        StopRequest localStop;
        std::stop_source programEnd;
        localClock.setHook([&](int sleep) {
            if (sleep != 3)
                return;
            if (c.stop == Stop::ProgramEnd)
                programEnd.request_stop();
            else
                localStop = 1;
        });
        playMacroSlot(
            macro, c.holdMode,
            PlaybackContext{localInjector, localClock, localStop, programEnd.get_token()});
        std::vector<Injected> expected = played;
        expected.insert(expected.end(), releases.begin(), releases.end());
        EXPECT_EQ(localInjector.events(), expected);
    }
}

TEST_F(MacroPlayerTest, AMacroThatEndsByItselfSendsNothingMore) {
    // A macro that means to leave a key down (a toggle) keeps it down.
    play(macroOf({{0x10, 1, 5}, {kA, 1, 5}, {kA, 2, 5}}));
    EXPECT_EQ(injector.events().size(), 3u);
}

TEST_F(MacroPlayerTest, ReleasesNameTheKeyAsPlayedAndEveryMiddleCodeOnce) {
    // 242..255 are all the middle button: two presses of it, one release.
    clock.setHook([&](int sleep) {
        if (sleep == 3)
            stopRequest = 1;
    });
    play(macroOf({{250, 1, 5}, {242, 1, 5}, {91, 1, 5}, {91, 2, 5}}));
    EXPECT_EQ(injector.events(),
              (std::vector<Injected>{Injected::mouse(kMouseMiddleDown),
                                     Injected::mouse(kMouseMiddleDown), Injected::key(91, 0x5B, 1),
                                     Injected::key(91, 0x5B, 3), Injected::mouse(kMouseMiddleUp)}));
}

TEST(HeldInputs, KeepsPressOrderAndForgetsWhatWasReleased) {
    HeldInputs held;
    for (uint8_t input : {1, 2, 3, 2, 4})
        held.pressed(input);
    held.released(2);
    held.released(9);
    std::vector<int> order;
    held.releaseAll([&](uint8_t input) { order.push_back(input); });
    EXPECT_EQ(order, (std::vector<int>{4, 3, 1}));
    EXPECT_EQ(held.size(), 0u);
}

TEST_F(MacroPlayerTest, StopRequestLeftFromBeforeCutsAfterTheFirstEvent) {
    // A quick click in hold mode: the release is in before the first delay
    // ends, which is then not waited out.
    stopRequest = 1;
    play(macroOf({{kA, 1, 30}, {kA, 2, 30}}), true);
    EXPECT_EQ(injector.events(),
              (std::vector<Injected>{Injected::key(kA, kScanA, 0),
                                     Injected::key(kA, kScanA, kKeyEventKeyUp)}));
    EXPECT_EQ(clock.elapsed(), 0ms);
}

// A second press or the release in hold mode during a long delay: the wait
// ends at once, what the macro holds is let go, and the rest is not played.
TEST_F(MacroPlayerTest, AStopEndsTheDelayBeingWaitedAtOnce) {
    constexpr auto kStopAt = 1300ms;
    constexpr auto kMostAfterStop = 10ms;
    struct Case {
        const char* name;
        uint16_t delayMs;
        bool holdMode;
    };
    for (const Case& c : {Case{"second press, 5 s delay", 5000, false},
                          Case{"release in hold mode, 5 s delay", 5000, true},
                          Case{"second press, longest delay", 65535, false}}) {
        SCOPED_TRACE(c.name);
        test::FakeClock localClock;
        test::RecordingInjector localInjector{&localClock};
        StopRequest localStop;
        localClock.at(kStopAt, [&] { localStop = 1; });
        playMacroSlot(macroOf({{kA, 1, 20}, {0x42, 1, c.delayMs}, {0x42, 2, 20}}, 1, 3), c.holdMode,
                      PlaybackContext{localInjector, localClock, localStop, {}});
        EXPECT_EQ(localInjector.events(),
                  (std::vector<Injected>{Injected::key(kA, kScanA, 0), Injected::key(0x42, 0x30, 0),
                                         Injected::key(0x42, 0x30, kKeyEventKeyUp),
                                         Injected::key(kA, kScanA, kKeyEventKeyUp)}));
        const auto t = localInjector.times();
        ASSERT_EQ(t.size(), 4u);
        EXPECT_GE(t[2] - t[0], kStopAt);
        EXPECT_LE(t[3] - t[0], kStopAt + kMostAfterStop);
    }
}

// The stop of one press belongs to it alone: once cleared, the next playback
// waits its delays out again.
TEST_F(MacroPlayerTest, AClearedStopDoesNotCutTheNextPlayback) {
    clock.at(5ms, [&] { stopRequest = 1; });
    play(macroOf({{kA, 1, 10}, {kA, 2, 10}}));
    ASSERT_EQ(injector.events().size(), 2u);
    stopRequest = 0;
    const auto before = clock.elapsed();
    play(macroOf({{kA, 1, 10}, {kA, 2, 10}}));
    EXPECT_EQ(injector.events().size(), 4u);
    EXPECT_EQ(clock.elapsed() - before, 20ms);
}

TEST_F(MacroPlayerTest, EventsBecomeTheInjectionsOfTheirTable) {
    struct Case {
        MacroEvent event;
        std::vector<Injected> expected;
    };
    const Case cases[] = {
        {{240, 1}, {Injected::mouse(kMouseLeftDown)}},
        {{240, 2}, {Injected::mouse(kMouseLeftUp)}},
        {{241, 1}, {Injected::mouse(0x0008)}},
        {{241, 2}, {Injected::mouse(0x0010)}},
        {{242, 1}, {Injected::mouse(0x0020)}},
        {{250, 2}, {Injected::mouse(0x0040)}},
        {{255, 1}, {Injected::mouse(0x0020)}},
        {{44, 1}, {Injected::key(44, 0x37, 1)}},
        {{19, 2}, {Injected::key(19, 0x45, 2)}},
        {{91, 2}, {Injected::key(91, 0x5B, 3)}},
        {{161, 1}, {Injected::key(161, 0x36, 1)}},
        {{0x25, 1}, {Injected::key(0x25, 0x4B, 1)}}, // left arrow
        {{0x2E, 2}, {Injected::key(0x2E, 0x53, 3)}}, // Delete
        {{0x90, 1}, {Injected::key(0x90, 0x45, 1)}}, // Num Lock
        {{0xA3, 1}, {Injected::key(0xA3, 0x1D, 1)}}, // right Ctrl
        {{0x10, 1}, {Injected::key(0x10, 0x2A, 0)}}, // Shift
        {{kA, 1}, {Injected::key(kA, kScanA, 0)}},
        {{kA, 0}, {}},
        {{kA, 3}, {}},
        {{240, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "event {" << int(c.event.keyCode) << ", " << int(c.event.action) << "}");
        test::FakeClock localClock;
        test::RecordingInjector localInjector{&localClock};
        MacroSlot macro = macroOf({{c.event.keyCode, c.event.action, 25}});
        playMacroSlot(macro, false, PlaybackContext{localInjector, localClock, stopRequest, {}});
        EXPECT_EQ(localInjector.events(), c.expected);
        // The delay is waited also for an event that injected nothing.
        EXPECT_EQ(localClock.elapsed(), 25ms);
    }
}

TEST_F(MacroPlayerTest, LateWakeUpsDoNotAddUp) {
    // Every wake-up comes 1 ms late: with absolute deadlines the macro still
    // ends 1 ms after its nominal length, not 100 ms after.
    clock.setLateness(1ms);
    std::initializer_list<MacroStep> none{};
    MacroSlot macro = macroOf(none);
    for (int k = 0; k < 100; ++k) {
        macro.events[k] = {kA, static_cast<uint8_t>(k % 2 + 1)};
        macro.delays[k] = 5;
    }
    macro.eventCount = 100;
    play(macro);
    EXPECT_EQ(clock.elapsed(), 500ms + 1ms);
    const auto t = injector.times();
    ASSERT_EQ(t.size(), 100u);
    for (std::size_t k = 1; k < t.size(); ++k)
        EXPECT_EQ(t[k] - t[0], 5ms * k + 1ms) << "event " << k;
}

TEST_F(MacroPlayerTest, AStallIsNotReplayedAsABurst) {
    // The second wake-up comes 300 ms late: the following events keep their
    // recorded spacing from there instead of firing at once to catch up.
    clock.setLatenessOf({0ms, 300ms});
    play(macroOf({{kA, 1, 20}, {kA, 2, 20}, {kA, 1, 20}, {kA, 2, 20}}));
    const auto t = injector.times();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1] - t[0], 20ms);
    EXPECT_EQ(t[2] - t[1], 320ms);
    EXPECT_EQ(t[3] - t[2], 20ms);
}

TEST_F(MacroPlayerTest, ProgramEndStopsPlaybackInTheMiddleOfADelay) {
    clock.setHook([&](int sleep) {
        if (sleep == 1)
            stopSource.request_stop();
    });
    play(macroOf({{kA, 1, 10}, {kA, 2, 10}, {kA, 1, 10}}, 1, 100), true);
    EXPECT_EQ(injector.events().size(), 2u);
}

TEST_F(MacroPlayerTest, PlaysACopySoTheTableMayChangeMeanwhile) {
    AppState state;
    state.platform.injector = &injector;
    state.platform.clock = &clock;
    state.macros.entries[2] = macroOf({{kA, 1, 10}, {kA, 2, 10}});
    state.macros.macroCount = 3;
    clock.setHook([&](int) {
        // The UI thread reloads the macro file while the macro plays.
        std::lock_guard lock(state.macros.lock);
        state.macros.entries[2] = MacroSlot{};
        state.macros.entries[2].eventCount = 255;
    });
    playMacro(state, 2, {});
    EXPECT_EQ(injector.events(),
              (std::vector<Injected>{Injected::key(kA, kScanA, 0),
                                     Injected::key(kA, kScanA, kKeyEventKeyUp)}));
}

TEST_F(MacroPlayerTest, HoldModeComesFromTheProfile) {
    AppState state;
    state.platform.injector = &injector;
    state.platform.clock = &clock;
    state.macros.entries[0] = macroOf({{kA, 1, 10}}, 1, 2);
    state.macros.macroCount = 1;
    state.derived.applied.settings.macroMode = 1;
    clock.setHook([&](int sleep) {
        if (sleep == 4)
            state.mailbox.stopRequest = 1;
    });
    playMacro(state, 0, {});
    EXPECT_EQ(injector.events().size(), 5u + 1u); // five presses of A, one release
}

} // namespace
} // namespace vux
