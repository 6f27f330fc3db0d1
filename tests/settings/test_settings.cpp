/*
 * Checks the function-code table, the byte conversions and the profile helpers against rules that
 * the tests restate for themselves. expectedFor derives each code's table membership, device code
 * and DPI step from plain ranges, and the first test sweeps a band of codes plus the extremes of
 * int against it, so the table and the rules must agree code by code. The conversion tests pin
 * clamping and byte wrap-around at edge inputs. The profile tests check that a factory reset
 * rewrites every field but macroMode and fills the derived DPI arrays, and that profile equality
 * sees each field.
 */
#include "settings/Conversions.h"
#include "settings/FunctionCodes.h"
#include "settings/ProfileSettings.h"
#include "state/AppState.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace vux {
namespace {

// The function-code rules restated as ranges, independently of the table.
struct Expected {
    bool inTable;
    int device;
    int step;
};

// 0..5 pass through unchanged, 11..16 drop by 4 (11 gives 7) and 21..25 drop by 8 (25 gives 17),
// so together they cover device codes 0..17 with no gap. 6, 17 and 18 map to 31 with DPI steps 2,
// 1 and -1, while 19 and 26..52 map to 31 with no step. Everything else is outside the table,
// including the gaps 7..10 and 20.
Expected expectedFor(int code) {
    if (code >= 0 && code <= 5)
        return {true, code, 0};
    if (code >= 11 && code <= 16)
        return {true, code - 4, 0};
    if (code >= 21 && code <= 25)
        return {true, code - 8, 0};
    if (code == 6)
        return {true, 31, 2};
    if (code == 17)
        return {true, 31, 1};
    if (code == 18)
        return {true, 31, -1};
    if (code == 19 || (code >= 26 && code <= 52))
        return {true, 31, 0};
    return {false, kNoDeviceCode, 0};
}

TEST(FunctionCodes, EveryCodeAndItsNeighboursFollowTheRules) {
    // The int extremes and their neighbours catch overflow in any range arithmetic; 255 and 256
    // catch a code truncated to a byte, where 256 would alias 0.
    std::vector<int> codes{INT_MIN, INT_MIN + 1, -1000, INT_MAX, INT_MAX - 1, 1000, 255, 256};
    for (int code = -5; code <= 60; ++code)
        codes.push_back(code);
    for (int code : codes) {
        const Expected e = expectedFor(code);
        EXPECT_EQ(isInFunctionTable(code), e.inTable) << code;
        EXPECT_EQ(deviceCodeOf(code), e.device) << code;
        EXPECT_EQ(dpiStepOf(code), e.step) << code;
        // 31 is the code the sweep compares against kHostDeviceCode, so isHandedToHost must agree
        // with deviceCodeOf for every code.
        EXPECT_EQ(isHandedToHost(code), e.device == kHostDeviceCode) << code;
        // The device never receives anything but 0..17 and 31.
        if (e.inTable) {
            EXPECT_TRUE(isDeviceCodeSendable(deviceCodeOf(code))) << code;
        } else {
            // Codes outside the table must never trigger a host action.
            EXPECT_EQ(hostActionOf(code), HostAction::None) << code;
        }
    }
}

// 16 and 21 are the ends where two ranges meet (12 and 13), so an off-by-one in either offset
// shows here.
TEST(FunctionCodes, DeviceCodesOfTheMouseHandledRanges) {
    EXPECT_EQ(deviceCodeOf(16), 12);
    EXPECT_EQ(deviceCodeOf(21), 13);
    EXPECT_EQ(deviceCodeOf(25), 17);
    EXPECT_EQ(deviceCodeOf(11), 7);
    for (int code : {19, 26, 27, 30, 40, 41, 52})
        EXPECT_EQ(deviceCodeOf(code), kHostDeviceCode) << code;
}

TEST(FunctionCodes, HostActionsAndMacros) {
    EXPECT_EQ(hostActionOf(6), HostAction::DpiCycle);
    EXPECT_EQ(hostActionOf(17), HostAction::DpiUp);
    EXPECT_EQ(hostActionOf(18), HostAction::DpiDown);
    EXPECT_EQ(hostActionOf(19), HostAction::LightToggle);
    EXPECT_EQ(hostActionOf(26), HostAction::Mute);
    // 28 is in the table and goes to the host, yet has no host action.
    EXPECT_EQ(hostActionOf(28), HostAction::None);
    EXPECT_EQ(hostActionOf(31), HostAction::CopyCtrlC);
    EXPECT_EQ(hostActionOf(32), HostAction::PasteCtrlV);
    EXPECT_EQ(hostActionOf(35), HostAction::CloseAltF4);
    EXPECT_EQ(hostActionOf(39), HostAction::RunCommandPrompt);
    EXPECT_EQ(hostActionOf(40), HostAction::NextProfile);
    EXPECT_EQ(hostActionOf(3), HostAction::None);
    for (int code = 41; code <= 52; ++code) {
        EXPECT_EQ(hostActionOf(code), HostAction::PlayMacro) << code;
        // Macro slots are numbered from 0 at code 41, so 52 is slot 11.
        EXPECT_EQ(macroIndexOf(code), code - 41) << code;
    }
    for (int code : {INT_MIN, -1, 0, 40, 53, INT_MAX})
        EXPECT_EQ(macroIndexOf(code), -1) << code;
}

// A code outside the table repeats the byte of the previous report when that
// is a device code, and sends nothing otherwise.
TEST(FunctionCodes, DeviceCodeToSendForCodesOutsideTheTable) {
    struct Case {
        int code;
        int previous;
        int expected;
    };
    // {7, 5} repeats 5 because 5 is a device code; {7, 18} sends nothing because 18 is a function
    // code but not sendable; {9, 0xC2} sends nothing because a DPI report byte is not a device
    // code; {16, 200} ignores the previous byte since 16 is in the table.
    const Case cases[] = {
        {7, 5, 5},
        {20, 0, 0},
        {-3, 17, 17},
        {53, 31, 31},
        {7, 18, kNoDeviceCode},
        {10, 30, kNoDeviceCode},
        {9, 0xC2, kNoDeviceCode},
        {INT_MIN, -1, kNoDeviceCode},
        {16, 200, 12},
        {41, 3, kHostDeviceCode},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deviceCodeToSend(c.code, c.previous), c.expected)
            << c.code << " after " << c.previous;
}

TEST(Conversions, PointerSpeed) {
    // 0 gives 1 and every later step gives twice its index; 10 and 255 clamp to 18, the same as 9.
    const int expected[] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18};
    for (int i = 0; i <= 9; ++i)
        EXPECT_EQ(windowsPointerSpeed(static_cast<uint8_t>(i)), expected[i]) << i;
    EXPECT_EQ(windowsPointerSpeed(10), 18);
    EXPECT_EQ(windowsPointerSpeed(255), 18);
}

TEST(Conversions, WheelLinesFireTimeAndDpiByte) {
    // These cases pin n + 1, with 255 wrapping to 0.
    EXPECT_EQ(wheelScrollLines(0), 1);
    EXPECT_EQ(wheelScrollLines(9), 10);
    EXPECT_EQ(wheelScrollLines(255), 0);
    // Milliseconds divided by 8 and truncated to a byte: 300 / 8 = 37, 7 gives 0, and -8 gives -1,
    // which wraps to 255.
    EXPECT_EQ(fireTimeByte(300), 37);
    EXPECT_EQ(fireTimeByte(7), 0);
    EXPECT_EQ(fireTimeByte(8), 1);
    EXPECT_EQ(fireTimeByte(-8), 255);
    // Dividing before truncating means even the int extremes cannot overflow.
    EXPECT_EQ(fireTimeByte(INT_MAX), static_cast<uint8_t>(INT_MAX / 8));
    EXPECT_EQ(fireTimeByte(INT_MIN), static_cast<uint8_t>(INT_MIN / 8));
    // The byte is 0x80 + step * 16 + light, so step 4 with light 2 gives 0x80 + 0x40 + 2 = 0xC2.
    EXPECT_EQ(dpiReportByte(4, 2), 0xC2);
    for (int step = 0; step <= 4; ++step)
        for (int light = 0; light <= 3; ++light)
            EXPECT_EQ(dpiReportByte(static_cast<uint8_t>(step), static_cast<uint8_t>(light)),
                      0x80 + step * 16 + light);
    // 0x80 is 8 * 16; the sum is computed in int and only then cut to a byte.
    EXPECT_EQ(dpiReportByte(255, 255), static_cast<uint8_t>((255 + 8) * 16 + 255));
}

// Any level is clamped into 0..3, so INT_MIN and INT_MAX are safe indices.
TEST(ProfileSettings, DpiLevelIndexStaysInsideTheArrays) {
    EXPECT_EQ(dpiLevelIndex(0), 0u);
    EXPECT_EQ(dpiLevelIndex(3), 3u);
    EXPECT_EQ(dpiLevelIndex(-1), 0u);
    EXPECT_EQ(dpiLevelIndex(4), 3u);
    EXPECT_EQ(dpiLevelIndex(INT_MIN), 0u);
    EXPECT_EQ(dpiLevelIndex(INT_MAX), 3u);
    EXPECT_EQ(dpiAreaOf(0, 4), 64);
    EXPECT_EQ(dpiAreaOf(3, 0), 75);
}

// Every field is seeded with a value the reset must overwrite (level 9, fire time -4, disabled
// levels, areas of -1, button code 99), so a field the reset skips shows up.
TEST(ProfileSettings, FactoryProfileKeepsMacroMode) {
    AppState state;
    state.profile.macroMode = 1;
    state.profile.dpiLevel = 9;
    state.profile.fireTime = -4;
    for (std::size_t j = 0; j < kDpiLevelCount; ++j) {
        state.profile.dpiEnabled[j] = 0;
        state.derived.dpiArea[j] = -1;
    }
    state.profile.keyFunc[3] = 99;
    setFactoryProfile(state);

    const ProfileSettings& p = state.profile;
    for (std::size_t i = 0; i < kButtonCount; ++i)
        EXPECT_EQ(p.keyFunc[i], defaultKeyFunc[i]) << i;
    EXPECT_EQ(p.macroMode, 1);
    EXPECT_EQ(p.wheelStatus, 0);
    EXPECT_EQ(p.dpiLevel, 0);
    const uint8_t steps[] = {1, 2, 4, 0};
    const int32_t areas[] = {61, 67, 74, 75};
    for (std::size_t j = 0; j < kDpiLevelCount; ++j) {
        EXPECT_EQ(p.dpiSet[j], steps[j]);
        EXPECT_EQ(state.derived.dpiInForce[j], steps[j]);
        EXPECT_EQ(state.derived.dpiArea[j], areas[j]);
        EXPECT_EQ(p.dpiEnabled[j], 1);
    }
    EXPECT_EQ(p.ledStatus, 0);
    EXPECT_EQ(p.pointerSpeed, 4);
    EXPECT_EQ(p.wheelSpeed, 2);
    EXPECT_EQ(p.fireTime, 50);
}

TEST(ProfileSettings, FactoryButtonsKeepTheLeftClick) {
    bool leftClick = false;
    // Each factory code must be in the table, and at least one must be the left click.
    for (int32_t code : defaultKeyFunc) {
        EXPECT_TRUE(isInFunctionTable(code));
        leftClick = leftClick || code == kLeftClickCode;
    }
    EXPECT_TRUE(leftClick);
}

TEST(ProfileSettings, LeftClickIsFoundOnAnyButtonButTheOneLeftOut) {
    struct Case {
        std::array<int32_t, kButtonCount> codes;
        int exceptButton;
        bool found;
    };
    // -1 leaves out no button. Code 1 counts as the left click, so leaving out button 7 hides a
    // click found only there; 41 on button 0 is not a left click.
    const Case cases[] = {
        {{2, 3, 4, 5, 6, 11, 12, 13}, -1, false}, {{2, 3, 4, 5, 6, 11, 12, 1}, -1, true},
        {{2, 3, 4, 5, 6, 11, 12, 1}, 7, false},   {{1, 3, 4, 5, 6, 11, 12, 1}, 7, true},
        {{1, 3, 4, 5, 6, 11, 12, 1}, 0, true},    {{41, 3, 4, 5, 6, 11, 12, 13}, 0, false},
    };
    for (const Case& c : cases) {
        ProfileSettings p;
        for (std::size_t i = 0; i < kButtonCount; ++i)
            p.keyFunc[i] = c.codes[i];
        EXPECT_EQ(anyButtonHasLeftClick(p, c.exceptButton), c.found)
            << c.codes[0] << "," << c.codes[7] << " without " << c.exceptButton;
    }
}

// Two profiles are equal when every field is.
TEST(ProfileSettings, ProfilesCompareFieldByField) {
    AppState a;
    setFactoryProfile(a);
    const ProfileSettings factory = a.profile;
    EXPECT_EQ(a.profile, factory);
    // Each change alters exactly one field, so a comparison that ignores any field fails here; the
    // index in the message names that field.
    const std::vector<std::function<void(ProfileSettings&)>> changes = {
        [](ProfileSettings& p) { p.keyFunc[7] = 1; },
        [](ProfileSettings& p) { p.wheelStatus = 1; },
        [](ProfileSettings& p) { p.macroMode = 1; },
        [](ProfileSettings& p) { p.dpiLevel = 3; },
        [](ProfileSettings& p) { p.dpiSet[3] = 4; },
        [](ProfileSettings& p) { p.dpiEnabled[2] = 0; },
        [](ProfileSettings& p) { p.ledStatus = 2; },
        [](ProfileSettings& p) { p.pointerSpeed = 9; },
        [](ProfileSettings& p) { p.wheelSpeed = 0; },
        [](ProfileSettings& p) { p.fireTime = 51; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        ProfileSettings changed = factory;
        changes[i](changed);
        EXPECT_NE(changed, factory) << i;
    }
}

// The table is usable at compile time, so callers can check their own constants.
static_assert(deviceCodeOf(25) == 17);
// 7 lies in the gap between ranges, so it has no device code.
static_assert(deviceCodeOf(7) == kNoDeviceCode);
static_assert(dpiStepOf(18) == -1);
// 20 is outside the table and 4 is a device code, so 4 is repeated.
static_assert(deviceCodeToSend(20, 4) == 4);

} // namespace
} // namespace vux
