// The table of virtual-key meanings: which keys follow the keyboard layout,
// which the layout places and which stay one physical key, and the lookups
// back from what a recorder sees.

#include "platform/input/VirtualKeys.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

namespace vux {
namespace {

TEST(VirtualKeys, MeaningOfEachKind) {
    struct Case {
        uint8_t vk;
        KeyMeaningKind kind;
        uint32_t keysym;
        uint16_t linuxKey;
    } cases[] = {
        {'A', KeyMeaningKind::Symbol, 'a', KEY_A},
        {'Z', KeyMeaningKind::Symbol, 'z', KEY_Z},
        {'Q', KeyMeaningKind::Symbol, 'q', KEY_Q},
        // The digits are the keys of the digit row, whatever the layout types there.
        {'0', KeyMeaningKind::FixedKey, 0, KEY_0},
        {'1', KeyMeaningKind::FixedKey, 0, KEY_1},
        {188, KeyMeaningKind::Placed, ',', KEY_COMMA},
        {189, KeyMeaningKind::Placed, '-', KEY_MINUS},
        {190, KeyMeaningKind::Placed, '.', KEY_DOT},
        {186, KeyMeaningKind::Placed, 0, KEY_SEMICOLON},
        {187, KeyMeaningKind::Placed, 0, KEY_EQUAL},
        {226, KeyMeaningKind::Placed, 0, KEY_102ND},
        {223, KeyMeaningKind::Placed, 0, 0},
        {13, KeyMeaningKind::FixedKey, 0, KEY_ENTER},
        {32, KeyMeaningKind::FixedKey, 0, KEY_SPACE},
        {37, KeyMeaningKind::FixedKey, 0, KEY_LEFT},
        {116, KeyMeaningKind::FixedKey, 0, KEY_F5},
        {16, KeyMeaningKind::FixedKey, 0, KEY_LEFTSHIFT},
        {17, KeyMeaningKind::FixedKey, 0, KEY_LEFTCTRL},
        {161, KeyMeaningKind::FixedKey, 0, KEY_RIGHTSHIFT},
        {165, KeyMeaningKind::FixedKey, 0, KEY_RIGHTALT},
        {97, KeyMeaningKind::FixedKey, 0, KEY_KP1},
        {111, KeyMeaningKind::FixedKey, 0, KEY_KPSLASH},
        {173, KeyMeaningKind::FixedKey, 0, KEY_MUTE},
        {0, KeyMeaningKind::None, 0, 0},
        {7, KeyMeaningKind::None, 0, 0},
        {64, KeyMeaningKind::None, 0, 0},
        {240, KeyMeaningKind::None, 0, 0},
    };
    for (const Case& c : cases) {
        const KeyMeaning m = virtualKeyMeaning(c.vk);
        EXPECT_EQ(m.kind, c.kind) << int(c.vk);
        EXPECT_EQ(m.keysym, c.keysym) << int(c.vk);
        EXPECT_EQ(m.linuxKey, c.linuxKey) << int(c.vk);
    }
}

TEST(VirtualKeys, EverySymbolKeyRoundTripsThroughItsKeysym) {
    int symbols = 0;
    for (unsigned v = 0; v < 256; ++v) {
        const KeyMeaning m = virtualKeyMeaning(static_cast<uint8_t>(v));
        if (m.kind != KeyMeaningKind::Symbol)
            continue;
        ++symbols;
        EXPECT_EQ(virtualKeyFromKeysym(m.keysym), v);
        EXPECT_EQ(virtualKeyFromLinuxKey(m.linuxKey), 0) << v;
        EXPECT_EQ(virtualKeyAtUsPosition(m.linuxKey), v);
    }
    EXPECT_EQ(symbols, 26);
}

TEST(VirtualKeys, KeysymLookups) {
    EXPECT_EQ(virtualKeyFromKeysym('A'), 'A');
    EXPECT_EQ(virtualKeyFromKeysym('a'), 'A');
    EXPECT_EQ(virtualKeyFromKeysym('7'), 0); // digits are keys of the digit row
    EXPECT_EQ(virtualKeyFromKeysym('&'), 0);
    EXPECT_EQ(virtualKeyFromKeysym(';'), 0);
    EXPECT_EQ(virtualKeyFromKeysym(0xE9), 0);   // eacute
    EXPECT_EQ(virtualKeyFromKeysym(0x6C1), 0);  // Cyrillic_a
    EXPECT_EQ(virtualKeyFromKeysym(0xFFBE), 0); // F1 is a fixed key, not a symbol
}

TEST(VirtualKeys, LinuxKeyLookups) {
    struct Case {
        uint16_t key;
        uint8_t fixed;
        uint8_t usPosition;
    } cases[] = {
        {KEY_LEFTSHIFT, 160, 160}, {KEY_RIGHTSHIFT, 161, 161}, {KEY_LEFTCTRL, 162, 162},
        {KEY_RIGHTCTRL, 163, 163}, {KEY_LEFTALT, 164, 164},    {KEY_RIGHTALT, 165, 165},
        {KEY_ENTER, 13, 13},       {KEY_KPENTER, 13, 13},      {KEY_F5, 116, 116},
        {KEY_F24, 135, 135},       {KEY_UP, 38, 38},           {KEY_KP5, 101, 101},
        {KEY_KPDOT, 110, 110},     {KEY_DELETE, 46, 46},       {KEY_LEFTMETA, 91, 91},
        {KEY_SEMICOLON, 0, 186},   {KEY_102ND, 0, 226},        {KEY_Q, 0, 'Q'},
        {KEY_1, '1', '1'},         {KEY_COMMA, 0, 188},        {0, 0, 0},
        {KEY_SELECT, 0, 0}, // beyond the X keycode range: no recorder sees it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(virtualKeyFromLinuxKey(c.key), c.fixed) << c.key;
        EXPECT_EQ(virtualKeyAtUsPosition(c.key), c.usPosition) << c.key;
    }
}

TEST(VirtualKeys, EveryFixedKeyIsFoundAgainFromItsLinuxKey) {
    // Where two codes name one key the lookup gives one of them; its meaning is the same key.
    for (unsigned v = 0; v < 256; ++v) {
        const KeyMeaning m = virtualKeyMeaning(static_cast<uint8_t>(v));
        if (m.kind != KeyMeaningKind::FixedKey || m.linuxKey >= 256)
            continue;
        const uint8_t back = virtualKeyFromLinuxKey(m.linuxKey);
        ASSERT_NE(back, 0) << v;
        EXPECT_EQ(virtualKeyMeaning(back).linuxKey, m.linuxKey) << v;
    }
}

TEST(VirtualKeys, Modifiers) {
    for (uint8_t vk : {16, 17, 18, 91, 92, 160, 161, 162, 163, 164, 165})
        EXPECT_TRUE(isModifierVirtualKey(vk)) << int(vk);
    for (uint8_t vk : {0, 13, 20, 65, 93, 159, 166})
        EXPECT_FALSE(isModifierVirtualKey(vk)) << int(vk);
}

} // namespace
} // namespace vux
