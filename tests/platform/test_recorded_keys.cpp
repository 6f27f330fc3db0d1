// The virtual key a typed key records as, and the keys it plays back as, on
// layouts compiled with libxkbcommon: letters by their letter, the digit row
// as the digits, punctuation by the character it types or its place, so that
// on the layout a macro was recorded on every key plays back as itself.

#include "platform/input/InputInjector.h"
#include "platform/input/KeyCapture.h"
#include "platform/input/LayoutKeys.h"
#include "platform/input/LayoutTyping.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vux {
namespace {

const std::map<std::string, LayoutNames> kLayouts{
    {"us", {"evdev", "pc105", "us", "", ""}},
    {"fr", {"evdev", "pc105", "fr", "", ""}},
    {"de", {"evdev", "pc105", "de", "", ""}},
    {"dvorak", {"evdev", "pc105", "us", "dvorak", ""}},
};

std::map<std::string, std::unique_ptr<LayoutKeys>> compileLayouts() {
    std::map<std::string, std::unique_ptr<LayoutKeys>> m;
    for (const auto& [name, names] : kLayouts)
        m.emplace(name, LayoutKeys::compile(names));
    return m;
}

struct KeyCase {
    uint16_t linuxKey;
    std::map<std::string, int> expected; // by layout; layouts not named are not checked
};

TEST(RecordedKeys, EachLayoutRecordsWhatWindowsWouldNumberItsKeys) {
    const auto layouts = compileLayouts();
    for (const auto& [name, layout] : layouts)
        ASSERT_NE(layout, nullptr) << name;

    const std::vector<KeyCase> cases{
        // Letters by the letter they type.
        {KEY_A, {{"us", 'A'}, {"fr", 'Q'}, {"de", 'A'}, {"dvorak", 'A'}}},
        {KEY_Q, {{"us", 'Q'}, {"fr", 'A'}, {"de", 'Q'}}},
        {KEY_Y, {{"us", 'Y'}, {"fr", 'Y'}, {"de", 'Z'}, {"dvorak", 'F'}}},
        {KEY_Z, {{"us", 'Z'}, {"fr", 'W'}, {"de", 'Y'}}},
        {KEY_S, {{"us", 'S'}, {"fr", 'S'}, {"de", 'S'}, {"dvorak", 'O'}}},
        {KEY_SEMICOLON, {{"us", 186}, {"fr", 'M'}, {"de", 186}, {"dvorak", 'S'}}},
        // The digit row is the digits, whatever it types: é is the '2' key.
        {KEY_1, {{"us", '1'}, {"fr", '1'}, {"de", '1'}, {"dvorak", '1'}}},
        {KEY_2, {{"us", '2'}, {"fr", '2'}, {"de", '2'}, {"dvorak", '2'}}},
        {KEY_0, {{"us", '0'}, {"fr", '0'}, {"de", '0'}, {"dvorak", '0'}}},
        // Punctuation by the character it types, as on a US keyboard...
        {KEY_M, {{"us", 'M'}, {"fr", 188}, {"de", 'M'}, {"dvorak", 'M'}}},
        {KEY_COMMA, {{"us", 188}, {"fr", 186}, {"de", 188}, {"dvorak", 'W'}}},
        {KEY_W, {{"dvorak", 188}}},
        {KEY_Q, {{"dvorak", 222}}},
        {KEY_Z, {{"dvorak", 186}}},
        {KEY_SLASH, {{"us", 191}, {"fr", 191}, {"de", 189}, {"dvorak", 'Z'}}},
        {KEY_RIGHTBRACE, {{"us", 221}, {"fr", 221}, {"de", 187}, {"dvorak", 187}}},
        // ...else by its place, except where the place's code stands for a
        // character the layout types elsewhere: then a spare code.
        {KEY_MINUS, {{"us", 189}, {"fr", 223}, {"de", 223}, {"dvorak", 219}}},
        {KEY_LEFTBRACE, {{"us", 219}, {"fr", 219}, {"de", 219}, {"dvorak", 191}}},
        {KEY_102ND, {{"us", 226}, {"fr", 226}, {"de", 226}, {"dvorak", 226}}},
        // Fixed keys are themselves everywhere.
        {KEY_F10, {{"us", 121}, {"fr", 121}, {"de", 121}, {"dvorak", 121}}},
        {KEY_ENTER, {{"us", 13}, {"fr", 13}, {"de", 13}, {"dvorak", 13}}},
        {KEY_SPACE, {{"us", 32}, {"fr", 32}, {"de", 32}, {"dvorak", 32}}},
        {KEY_LEFTSHIFT, {{"us", 160}, {"fr", 160}, {"de", 160}, {"dvorak", 160}}},
        {KEY_RIGHTALT, {{"us", 165}, {"fr", 165}, {"de", 165}, {"dvorak", 165}}},
        {KEY_KP1, {{"us", 97}, {"fr", 97}, {"de", 97}, {"dvorak", 97}}},
        {KEY_KPENTER, {{"us", 13}, {"fr", 13}, {"de", 13}, {"dvorak", 13}}},
    };
    for (const KeyCase& c : cases)
        for (const auto& [name, vk] : c.expected)
            EXPECT_EQ(recordedVirtualKey(c.linuxKey, layouts.at(name).get(), 0), vk)
                << name << ", Linux key " << c.linuxKey;
}

TEST(RecordedKeys, WithoutALayoutAKeyIsItsFixedCodeOrItsUsPlace) {
    EXPECT_EQ(recordedVirtualKey(KEY_Q, nullptr, 0), 'Q');
    EXPECT_EQ(recordedVirtualKey(KEY_F1, nullptr, 0), 112);
    EXPECT_EQ(recordedVirtualKey(KEY_1, nullptr, 0), '1');
    EXPECT_EQ(recordedVirtualKey(KEY_SEMICOLON, nullptr, 0), 186);
    EXPECT_EQ(recordedVirtualKey(0, nullptr, 0), 0);
}

// Keys and whether each went down, as a player sent them.
struct PlayedSink : KeySink {
    void key(uint16_t linuxKey, bool down) override { keys.push_back({linuxKey, down}); }
    uint16_t spareKeyFor(uint32_t) override {
        ++spareAsked;
        return 0;
    }
    std::vector<std::pair<uint16_t, bool>> keys;
    int spareAsked = 0;
};

// What a user types with a key: the character of its first level, or a dead key.
bool typesSomething(uint32_t keysym) {
    const uint32_t c = xkb_keysym_to_utf32(keysym);
    return (c >= 0x20 && c != 0x7F) ||
           (keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_greek);
}

// Every key that types something, typed alone and with Shift, is recorded as
// a code of its own and played back through the same layout as the same key,
// with the same Shift: what it typed is typed again.
TEST(RecordedKeys, EveryTypingKeyOfTheLayoutPlaysBackAsItself) {
    const auto layouts = compileLayouts();
    for (const auto& [name, layout] : layouts) {
        SCOPED_TRACE(name);
        ASSERT_NE(layout, nullptr);
        std::map<uint8_t, uint16_t> keyOfCode;
        int typing = 0;
        for (uint16_t key = 1; key < 256; ++key) {
            const uint32_t keysym = layout->baseKeysym(key, 0);
            if (!typesSomething(keysym))
                continue;
            ++typing;
            const uint8_t vk = recordedVirtualKey(key, layout.get(), 0);
            ASSERT_NE(vk, 0) << "Linux key " << key << " is not recorded";
            const auto [it, added] = keyOfCode.emplace(vk, key);
            EXPECT_TRUE(added) << "Linux keys " << it->second << " and " << key << " share code "
                               << int(vk);
            const uint8_t shift = recordedVirtualKey(KEY_LEFTSHIFT, layout.get(), 0);
            for (bool shifted : {false, true}) {
                LayoutTyping player;
                PlayedSink sink;
                if (shifted)
                    player.keybdEvent(shift, 0, 0, layout.get(), 0, sink);
                player.keybdEvent(vk, 0, 0, layout.get(), 0, sink);
                player.keybdEvent(vk, 0, kKeyEventKeyUp, layout.get(), 0, sink);
                if (shifted)
                    player.keybdEvent(shift, 0, kKeyEventKeyUp, layout.get(), 0, sink);
                std::vector<std::pair<uint16_t, bool>> expected{{key, true}, {key, false}};
                if (shifted) {
                    expected.insert(expected.begin(), {KEY_LEFTSHIFT, true});
                    expected.push_back({KEY_LEFTSHIFT, false});
                }
                EXPECT_EQ(sink.keys, expected)
                    << "Linux key " << key << (shifted ? " with Shift" : "") << ", code "
                    << int(vk);
                EXPECT_EQ(sink.spareAsked, 0);
            }
        }
        EXPECT_GE(typing, 47) << "the layout lacks typing keys";
    }
}

// The keys of the codes stored before recording went by the layout, played
// on another layout: letters follow it, ',' '-' '.' type their character
// wherever the layout has it, the other punctuation keeps its US place.
TEST(RecordedKeys, CodesOfEveryLayoutMeanWhatTheyMeantBefore) {
    const auto layouts = compileLayouts();
    const LayoutKeys& fr = *layouts.at("fr");
    struct Case {
        uint8_t vk;
        std::vector<std::pair<uint16_t, bool>> pressed;
    };
    const Case cases[] = {
        {'A', {{KEY_Q, true}}},
        {189, {{KEY_6, true}}}, // '-' is the 6 key on AZERTY
        {190, {{KEY_LEFTSHIFT, true}, {KEY_COMMA, true}, {KEY_LEFTSHIFT, false}}}, // Shift+;
        {188, {{KEY_M, true}}},
        {191, {{KEY_SLASH, true}}},
    };
    for (const Case& c : cases) {
        LayoutTyping player;
        PlayedSink sink;
        player.keybdEvent(c.vk, 0, 0, &fr, 0, sink);
        EXPECT_EQ(sink.keys, c.pressed) << int(c.vk);
    }
}

} // namespace
} // namespace vux
