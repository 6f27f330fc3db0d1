// The virtual key a typed key records as, on layouts compiled with
// libxkbcommon: the same key positions give the letters each layout types, and
// the fixed keys give themselves everywhere.

#include "platform/input/KeyCapture.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vux {
namespace {

struct KeymapDeleter {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
using Keymap = std::unique_ptr<xkb_keymap, KeymapDeleter>;

Keymap compile(const char* layout, const char* variant) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", layout, variant, ""};
    Keymap keymap(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    xkb_context_unref(context);
    return keymap;
}

// What the recorder sees of a key: its keysyms level by level in the first group.
uint8_t recorded(xkb_keymap* keymap, uint16_t linuxKey) {
    const xkb_keycode_t code = linuxKey + 8;
    std::vector<uint32_t> levels;
    const xkb_level_index_t count = xkb_keymap_num_levels_for_key(keymap, code, 0);
    for (xkb_level_index_t level = 0; level < count; ++level) {
        const xkb_keysym_t* syms = nullptr;
        const int n = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms);
        levels.push_back(n > 0 ? syms[0] : 0);
    }
    return recordedVirtualKey(linuxKey, levels);
}

struct KeyCase {
    uint16_t linuxKey;
    std::map<std::string, int> expected; // by layout; layouts not named are not checked
};

TEST(RecordedKeys, EachLayoutRecordsWhatItTypes) {
    const std::map<std::string, Keymap> layouts = [] {
        std::map<std::string, Keymap> m;
        m.emplace("us", compile("us", ""));
        m.emplace("fr", compile("fr", ""));
        m.emplace("de", compile("de", ""));
        m.emplace("dvorak", compile("us", "dvorak"));
        return m;
    }();
    for (const auto& [name, keymap] : layouts)
        ASSERT_NE(keymap, nullptr) << name;

    const std::vector<KeyCase> cases{
        {KEY_A, {{"us", 'A'}, {"fr", 'Q'}, {"de", 'A'}, {"dvorak", 'A'}}},
        {KEY_Q, {{"us", 'Q'}, {"fr", 'A'}, {"de", 'Q'}}},
        {KEY_W, {{"us", 'W'}, {"fr", 'Z'}, {"de", 'W'}, {"dvorak", 188}}},
        {KEY_Y, {{"us", 'Y'}, {"fr", 'Y'}, {"de", 'Z'}, {"dvorak", 'F'}}},
        {KEY_Z, {{"us", 'Z'}, {"fr", 'W'}, {"de", 'Y'}}},
        {KEY_S, {{"us", 'S'}, {"fr", 'S'}, {"de", 'S'}, {"dvorak", 'O'}}},
        {KEY_J, {{"us", 'J'}, {"dvorak", 'H'}}},
        {KEY_SEMICOLON, {{"us", 186}, {"fr", 'M'}, {"dvorak", 'S'}}},
        {KEY_M, {{"us", 'M'}, {"fr", 188}, {"de", 'M'}, {"dvorak", 'M'}}},
        // Digits wherever they sit on a level: the AZERTY digit row types them shifted.
        {KEY_1, {{"us", '1'}, {"fr", '1'}, {"de", '1'}, {"dvorak", '1'}}},
        {KEY_0, {{"us", '0'}, {"fr", '0'}, {"de", '0'}, {"dvorak", '0'}}},
        // Fixed keys are themselves everywhere.
        {KEY_F5, {{"us", 116}, {"fr", 116}, {"de", 116}, {"dvorak", 116}}},
        {KEY_F10, {{"us", 121}, {"fr", 121}, {"de", 121}, {"dvorak", 121}}},
        {KEY_ENTER, {{"us", 13}, {"fr", 13}, {"de", 13}, {"dvorak", 13}}},
        {KEY_ESC, {{"us", 27}, {"fr", 27}, {"de", 27}, {"dvorak", 27}}},
        {KEY_SPACE, {{"us", 32}, {"fr", 32}, {"de", 32}, {"dvorak", 32}}},
        {KEY_LEFTSHIFT, {{"us", 160}, {"fr", 160}, {"de", 160}, {"dvorak", 160}}},
        {KEY_RIGHTCTRL, {{"us", 163}, {"fr", 163}, {"de", 163}, {"dvorak", 163}}},
        {KEY_LEFTALT, {{"us", 164}, {"fr", 164}, {"de", 164}, {"dvorak", 164}}},
        {KEY_LEFT, {{"us", 37}, {"fr", 37}, {"de", 37}, {"dvorak", 37}}},
        {KEY_KP1, {{"us", 97}, {"fr", 97}, {"de", 97}, {"dvorak", 97}}},
        {KEY_KPENTER, {{"us", 13}, {"fr", 13}, {"de", 13}, {"dvorak", 13}}},
    };
    for (const KeyCase& c : cases)
        for (const auto& [name, vk] : c.expected)
            EXPECT_EQ(recorded(layouts.at(name).get(), c.linuxKey), vk)
                << name << ", Linux key " << c.linuxKey;
}

TEST(RecordedKeys, AKeyWithoutKeysymsFallsBackToItsUsPlace) {
    EXPECT_EQ(recordedVirtualKey(KEY_Q, {}), 'Q');
    EXPECT_EQ(recordedVirtualKey(KEY_F1, {}), 112);
    EXPECT_EQ(recordedVirtualKey(0, {}), 0);
    const uint32_t ampersand[] = {'&'};
    EXPECT_EQ(recordedVirtualKey(KEY_1, ampersand), '1'); // the window backend's AZERTY key
}

} // namespace
} // namespace vux
