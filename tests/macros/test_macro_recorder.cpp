// The recorder on an injected clock with keys handed in as the key source would.

#include "macros/MacroRecorder.h"

#include "macros/MacroFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace vux {
namespace {

// Key codes are given as character values.
constexpr uint32_t kA = 'A';
constexpr uint32_t kB = 'B';

// Slot 2 starts with a name, repeat settings, events and a stray delay at index 5, so that the
// clearing done on start can be seen.
class Recorder : public ::testing::Test {
protected:
    Recorder() {
        MacroSlot& m = table.slotAt(2);
        setMacroName(m, QStringLiteral("Combo"));
        m.repeatEnabled = 1;
        m.repeatCount = 7;
        m.eventCount = 3;
        m.events[0] = {'X', kActionDown};
        m.delays[5] = 999;
        table.macroCount = 3;
    }

    void start() { recorder.start(2, QStringLiteral("Combo")); }
    bool down(uint32_t key, int32_t at = -1) { return send(kKeyDownMessage, key, at); }
    bool up(uint32_t key, int32_t at = -1) { return send(kKeyUpMessage, key, at); }
    // A negative time leaves the clock as it was; the result is whether the recorder took the
    // message.
    bool send(int32_t kind, uint32_t key, int32_t at) {
        if (at >= 0)
            now = at;
        return recorder.take(kind, key);
    }
    const MacroSlot& slot() const { return table.slotAt(2); }

    MacroTable table;
    MacroEditorState editor;
    StringListSink list;
    int32_t now = 0;
    // Declared last because the recorder is built with references to the table, editor, list and
    // clock, which must be constructed first.
    MacroRecorder recorder{table, editor, list, true, [this] { return now; }};
};

// Starting clears the whole slot except its name, sets it to play once and selects it.
TEST_F(Recorder, StartClearsTheMacroButKeepsItsNameAndPlaysOnce) {
    start();
    EXPECT_TRUE(editor.recording);
    EXPECT_EQ(macroName(slot()), QStringLiteral("Combo"));
    EXPECT_EQ(slot().repeatEnabled, 0);
    EXPECT_EQ(int{slot().repeatCount}, 1);
    EXPECT_EQ(slot().eventCount, 0);
    EXPECT_EQ(slot().events[0].keyCode, 0);
    EXPECT_EQ(int{slot().delays[5]}, 0);
    EXPECT_EQ(table.selectedMacro, 2);
}

// Delay k is the gap from event k to event k+1: 1100-1000 = 100, 1250-1100 = 150, 1400-1250 = 150.
// Stopping gives the final release 30 ms. The list shows events and gaps on alternating lines, and
// selection 6 is its last line.
TEST_F(Recorder, TwoKeysGiveFourEventsWithTheMeasuredGapsAndThirtyAfterTheLast) {
    start();
    EXPECT_TRUE(down(kA, 1000));
    EXPECT_TRUE(up(kA, 1100));
    EXPECT_TRUE(down(kB, 1250));
    EXPECT_TRUE(up(kB, 1400));
    recorder.stop();
    ASSERT_EQ(slot().eventCount, 4);
    const std::vector<MacroEvent> expected{
        {'A', kActionDown}, {'A', kActionUp}, {'B', kActionDown}, {'B', kActionUp}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(slot().events[k].keyCode, expected[k].keyCode) << k;
        EXPECT_EQ(slot().events[k].action, expected[k].action) << k;
    }
    EXPECT_EQ(int{slot().delays[0]}, 100);
    EXPECT_EQ(int{slot().delays[1]}, 150);
    EXPECT_EQ(int{slot().delays[2]}, 150);
    EXPECT_EQ(int{slot().delays[3]}, 30);
    EXPECT_EQ(list.lines,
              (QStringList{"[↓]A", "    100ms", "[↑]A", "    150ms", "[↓]B", "    150ms", "[↑]B"}));
    EXPECT_EQ(list.selection, 6); // the newest line stays in view
    EXPECT_EQ(editor.lines.downLines, 2);
    EXPECT_EQ(editor.lines.upLines, 2);
}

// While A is held, repeated presses are not recorded, so the one delay runs from the first press
// at 1000 to the release at 2000.
TEST_F(Recorder, AutoRepeatOfAHeldKeyIsOnePress) {
    start();
    for (int i = 0; i < 20; ++i)
        down(kA, 1000 + 33 * i);
    up(kA, 2000);
    recorder.stop();
    ASSERT_EQ(slot().eventCount, 2);
    EXPECT_EQ(int{slot().delays[0]}, 1000); // from the first press, not the last repeat
}

// The last event here is a press, and stopping leaves its delay at 0.
TEST_F(Recorder, ASinglePressIsFollowedByNoWait) {
    start();
    down(kA, 500);
    recorder.stop();
    EXPECT_EQ(slot().eventCount, 1);
    EXPECT_EQ(int{slot().delays[0]}, 0);
}

// A release is taken only for a key whose press was recorded.
TEST_F(Recorder, AReleaseWithoutItsPressIsDropped) {
    start();
    EXPECT_FALSE(up(kA));
    EXPECT_TRUE(down(kB));
    EXPECT_FALSE(up(kA));
    recorder.stop();
    EXPECT_EQ(slot().eventCount, 1);
}

// Nine keys may be held at once, and a refused press also refuses its release. Releasing C frees
// room, giving 9 presses, 1 release and 1 press: 11 events, with 9 keys held.
TEST_F(Recorder, ATenthHeldKeyIsRefusedAndItsReleaseToo) {
    start();
    for (uint32_t k = 0; k < 9; ++k)
        EXPECT_TRUE(down('A' + k));
    EXPECT_FALSE(down('Z'));
    EXPECT_FALSE(up('Z'));
    EXPECT_TRUE(up('C'));
    EXPECT_TRUE(down('Z')); // room again
    recorder.stop();
    EXPECT_EQ(slot().eventCount, 11);
    EXPECT_EQ(editor.heldCount, 9);
}

// 104 press-release pairs make 208 events, and four more presses reach the 108-press limit. So the
// 109th press is refused, while the four releases still bring the total to 216. After that,
// nothing is taken.
TEST_F(Recorder, PressesStopAt108ReleasesGoOnUntil216Events) {
    start();
    uint32_t key = 'A';
    for (int i = 0; i < 104; ++i, key = key == 'Z' ? 'A' : key + 1) {
        ASSERT_TRUE(down(key));
        ASSERT_TRUE(up(key));
    }
    for (uint32_t k : {'0', '1', '2', '3'})
        ASSERT_TRUE(down(k)); // 108 presses, 212 events
    EXPECT_FALSE(down('9'));
    for (uint32_t k : {'0', '1', '2', '3'})
        EXPECT_TRUE(up(k));
    EXPECT_EQ(editor.recCount, 216);
    EXPECT_FALSE(down('9'));
    EXPECT_FALSE(up('9'));
    recorder.stop();
    EXPECT_EQ(slot().eventCount, 216);
    EXPECT_EQ(editor.lines.downLines, 108);
    EXPECT_EQ(editor.lines.upLines, 108);
}

// System key messages count as ordinary presses and releases.
TEST_F(Recorder, SystemKeyMessagesRecordAsPressAndRelease) {
    start();
    EXPECT_TRUE(send(kSysKeyDownMessage, 164, 0));
    EXPECT_TRUE(send(kSysKeyUpMessage, 164, 40));
    recorder.stop();
    EXPECT_EQ(slot().events[0].action, kActionDown);
    EXPECT_EQ(slot().events[1].action, kActionUp);
    EXPECT_EQ(int{slot().delays[0]}, 40);
}

// Before start nothing is recorded, and the slot keeps its three events.
TEST_F(Recorder, NothingIsTakenWhileNotRecording) {
    EXPECT_FALSE(down(kA));
    EXPECT_EQ(table.slotAt(2).eventCount, 3);
}

struct ElapsedCase {
    int32_t previous;
    int32_t now;
    int32_t expected;
};

// When now is smaller, the gap wraps over kMillisecondsPerDay: 1000 before midnight to 500 after
// gives 1500. Results cap at 65535, and lastEventTime becomes now.
TEST(ElapsedMs, MeasuresAcrossMidnightAndCapsAt65535) {
    const std::vector<ElapsedCase> cases{
        {1000, 1250, 250},
        {0, 65535, 65535},
        {0, 70000, 65535},
        {kMillisecondsPerDay - 1000, 500, 1500},     // over midnight
        {kMillisecondsPerDay - 1000, 70'000, 65535}, // over midnight, capped
        {5000, 5000, 0},
    };
    for (const ElapsedCase& c : cases) {
        MacroEditorState editor;
        editor.lastEventTime = c.previous;
        EXPECT_EQ(elapsedMs(editor, c.now), c.expected) << c.previous << " -> " << c.now;
        EXPECT_EQ(editor.lastEventTime, c.now);
    }
}

} // namespace
} // namespace vux
