// Keys that mean the same on every layout: the keys and modifiers sent for
// letters, digits and shortcuts on layouts compiled with libxkbcommon.

#include "platform/input/InputInjector.h"
#include "platform/input/LayoutKeys.h"
#include "platform/input/LayoutTyping.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vux {
namespace {

// Pressed records each key-down in order. Held adds one per down and subtracts one per up, so zero
// means every pressed key was released. SpareKeyFor records the keysym it was asked for and
// returns 0, which leaves a symbol without a key unsent.
struct RecordingSink : KeySink {
    void key(uint16_t linuxKey, bool down) override {
        if (down)
            pressed.push_back(linuxKey);
        held += down ? 1 : -1;
    }
    uint16_t spareKeyFor(uint32_t keysym) override {
        spareAsked.push_back(keysym);
        return 0;
    }
    std::vector<uint16_t> pressed;
    std::vector<uint32_t> spareAsked;
    int held = 0;
};

constexpr uint8_t kCtrl = 0x11;
using Keys = std::vector<uint16_t>;

// Taps vk (with Ctrl held around it when `ctrl`) and gives the keys pressed, in order.
Keys tap(LayoutTyping& typing, const LayoutKeys* layout, uint8_t vk, bool ctrl,
         RecordingSink& sink) {
    // Only pressed is cleared. Held and spareAsked build up over every tap on one sink, which is
    // what the check after the loop relies on.
    sink.pressed.clear();
    if (ctrl)
        typing.keybdEvent(kCtrl, 0, 0, layout, 0, sink);
    typing.keybdEvent(vk, 0, 0, layout, 0, sink);
    typing.keybdEvent(vk, 0, kKeyEventKeyUp, layout, 0, sink);
    if (ctrl)
        typing.keybdEvent(kCtrl, 0, kKeyEventKeyUp, layout, 0, sink);
    // Checked after the Ctrl release, so a modifier left down is caught too.
    EXPECT_EQ(sink.held, 0) << "a key stayed down after vk " << int(vk);
    return sink.pressed;
}

// The keys expected for each virtual key on one layout. kNone means nothing at all may be pressed.
struct LayoutCase {
    const char* name;
    LayoutNames names;
    Keys a, z, q, m, y, one;
    Keys ctrlA, ctrlC, ctrlV, ctrlZ;
};

const Keys kNone{};
// The third field of LayoutNames is the layout list and the fourth the variant, as the dvorak
// entry shows. As an example, on "fr" the virtual key 'A' must press KEY_Q, and on "de" Ctrl+'Z'
// must press KEY_LEFTCTRL, KEY_Y.
const LayoutCase kLayouts[] = {
    {"us",
     {"", "", "us", "", ""},
     {KEY_A},
     {KEY_Z},
     {KEY_Q},
     {KEY_M},
     {KEY_Y},
     {KEY_1},
     {KEY_LEFTCTRL, KEY_A},
     {KEY_LEFTCTRL, KEY_C},
     {KEY_LEFTCTRL, KEY_V},
     {KEY_LEFTCTRL, KEY_Z}},
    {"fr",
     {"", "", "fr", "", ""},
     {KEY_Q},
     {KEY_W},
     {KEY_A},
     {KEY_SEMICOLON},
     {KEY_Y},
     {KEY_1}, // the '1' key, which types & here
     {KEY_LEFTCTRL, KEY_Q},
     {KEY_LEFTCTRL, KEY_C},
     {KEY_LEFTCTRL, KEY_V},
     {KEY_LEFTCTRL, KEY_W}},
    {"de",
     {"", "", "de", "", ""},
     {KEY_A},
     {KEY_Y},
     {KEY_Q},
     {KEY_M},
     {KEY_Z},
     {KEY_1},
     {KEY_LEFTCTRL, KEY_A},
     {KEY_LEFTCTRL, KEY_C},
     {KEY_LEFTCTRL, KEY_V},
     {KEY_LEFTCTRL, KEY_Y}},
    {"dvorak",
     {"", "", "us", "dvorak", ""},
     {KEY_A},
     {KEY_SLASH},
     {KEY_X},
     {KEY_M},
     {KEY_T},
     {KEY_1},
     {KEY_LEFTCTRL, KEY_A},
     {KEY_LEFTCTRL, KEY_I},
     {KEY_LEFTCTRL, KEY_DOT},
     {KEY_LEFTCTRL, KEY_SLASH}},
    // Russian in force: its letters cannot be typed as Latin text, and shortcuts
    // take their letters from the US layout behind it.
    {"ru+us",
     {"", "", "ru,us", "", ""},
     kNone,
     kNone,
     kNone,
     kNone,
     kNone,
     {KEY_1},
     {KEY_LEFTCTRL, KEY_A},
     {KEY_LEFTCTRL, KEY_C},
     {KEY_LEFTCTRL, KEY_V},
     {KEY_LEFTCTRL, KEY_Z}},
};

TEST(LayoutTyping, LettersDigitsAndShortcutsOnEachLayout) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const auto layout = LayoutKeys::compile(c.names);
        ASSERT_NE(layout, nullptr);
        // A fresh LayoutTyping and sink for each layout, so that no held state or spare requests
        // carry over between layouts.
        LayoutTyping typing;
        RecordingSink sink;
        EXPECT_EQ(tap(typing, layout.get(), 'A', false, sink), c.a);
        EXPECT_EQ(tap(typing, layout.get(), 'Z', false, sink), c.z);
        EXPECT_EQ(tap(typing, layout.get(), 'Q', false, sink), c.q);
        EXPECT_EQ(tap(typing, layout.get(), 'M', false, sink), c.m);
        EXPECT_EQ(tap(typing, layout.get(), 'Y', false, sink), c.y);
        EXPECT_EQ(tap(typing, layout.get(), '1', false, sink), c.one);
        EXPECT_EQ(tap(typing, layout.get(), 'A', true, sink), c.ctrlA);
        EXPECT_EQ(tap(typing, layout.get(), 'C', true, sink), c.ctrlC);
        EXPECT_EQ(tap(typing, layout.get(), 'V', true, sink), c.ctrlV);
        EXPECT_EQ(tap(typing, layout.get(), 'Z', true, sink), c.ctrlZ);
        // This non-letter virtual key must give KEY_F5 on every layout, both alone and with Ctrl.
        EXPECT_EQ(tap(typing, layout.get(), 116, false, sink), Keys{KEY_F5});
        EXPECT_EQ(tap(typing, layout.get(), 116, true, sink), (Keys{KEY_LEFTCTRL, KEY_F5}));
        // A letter the layout cannot type is never sent as another letter.
        const bool latin = c.a != kNone;
        EXPECT_EQ(sink.spareAsked.empty(), latin);
    }
}

TEST(LayoutTyping, ReleaseGoesToThePressedKeyWhenTheGroupChanges) {
    const auto layout = LayoutKeys::compile({"", "", "us,fr", "", ""});
    ASSERT_NE(layout, nullptr);
    LayoutTyping typing;
    RecordingSink sink;
    // The press happens in group 1 (fr), where 'A' is the Q key. The release comes in group 0,
    // where 'A' would be KEY_A. Held must still reach 0, so the release has to go to KEY_Q.
    typing.keybdEvent('A', 0, 0, layout.get(), 1, sink); // French: the key of Q
    typing.keybdEvent('A', 0, kKeyEventKeyUp, layout.get(), 0, sink);
    EXPECT_EQ(sink.pressed, Keys{KEY_Q});
    EXPECT_EQ(sink.held, 0);
    // A new press in group 0 uses the US position again, so the pressed key is not remembered past
    // its release.
    EXPECT_EQ(tap(typing, layout.get(), 'A', false, sink), Keys{KEY_A}); // group 0: US again
}

TEST(LayoutTyping, ShiftHeldByTheMacroIsNotPressedAgain) {
    const auto layout = LayoutKeys::compile({"", "", "fr", "", ""});
    ASSERT_NE(layout, nullptr);
    LayoutTyping typing;
    RecordingSink sink;
    // The macro itself holds left Shift before the digit.
    typing.keybdEvent(0xA0, 0, 0, layout.get(), 0, sink); // left Shift
    typing.keybdEvent('1', 0, 0, layout.get(), 0, sink);
    typing.keybdEvent('1', 0, kKeyEventKeyUp, layout.get(), 0, sink);
    typing.keybdEvent(0xA0, 0, kKeyEventKeyUp, layout.get(), 0, sink);
    // Shift appears once. The digit's key is pressed under the Shift the macro already holds,
    // without a second Shift press or any release in between.
    EXPECT_EQ(sink.pressed, (Keys{KEY_LEFTSHIFT, KEY_1}));
    EXPECT_EQ(sink.held, 0);
}

TEST(LayoutTyping, OnlyANonLatinLayoutSkipsTextButKeepsShortcutsAtTheirUsPosition) {
    // This is "ru" alone, unlike the "ru,us" case, so there is no Latin group to borrow from.
    const auto layout = LayoutKeys::compile({"", "", "ru", "", ""});
    ASSERT_NE(layout, nullptr);
    LayoutTyping typing;
    RecordingSink sink;
    // Text 'C' sends nothing, but Ctrl+'C' still lands on KEY_C, its US place.
    EXPECT_EQ(tap(typing, layout.get(), 'C', false, sink), Keys{});
    EXPECT_EQ(tap(typing, layout.get(), 'C', true, sink), (Keys{KEY_LEFTCTRL, KEY_C}));
}

TEST(LayoutTyping, WithoutALayoutSymbolsKeepTheirUsPosition) {
    LayoutTyping typing;
    RecordingSink sink;
    // A null layout is allowed and falls back to US positions for both shortcuts and digits.
    EXPECT_EQ(tap(typing, nullptr, 'A', true, sink), (Keys{KEY_LEFTCTRL, KEY_A}));
    EXPECT_EQ(tap(typing, nullptr, '1', false, sink), Keys{KEY_1});
}

TEST(LayoutKeys, LevelsAltGrAndLatinLayouts) {
    const auto de = LayoutKeys::compile({"", "", "de", "", ""});
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(de->altGrKey(), KEY_RIGHTALT);
    // The two expected strokes differ only in their flags: on German, '@' is on the AltGr level of
    // the Q key, and 'Z' is on the Shift level of the Y key.
    EXPECT_EQ(de->find('@', 0), (KeyStroke{KEY_Q, false, true}));
    EXPECT_EQ(de->find('Z', 0), (KeyStroke{KEY_Y, true, false}));
    EXPECT_EQ(de->find(0xE9, 0), std::nullopt); // eacute: no key on German
    EXPECT_EQ(de->firstLatinLayout(), 0u);

    const auto ru = LayoutKeys::compile({"", "", "ru,us", "", ""});
    ASSERT_NE(ru, nullptr);
    // Group 0 is Russian, so firstLatinLayout is 1. The Cyrillic keysym is still found in group 0
    // on KEY_A.
    EXPECT_EQ(ru->layoutCount(), 2u);
    EXPECT_EQ(ru->firstLatinLayout(), 1u);
    EXPECT_EQ(ru->find(0x6C6, 0), (KeyStroke{KEY_A})); // Cyrillic_ef
    const auto onlyRu = LayoutKeys::compile({"", "", "ru", "", ""});
    ASSERT_NE(onlyRu, nullptr);
    // With no Latin group at all, the answer is nullopt rather than a fallback index.
    EXPECT_EQ(onlyRu->firstLatinLayout(), std::nullopt);
}

} // namespace
} // namespace vux
