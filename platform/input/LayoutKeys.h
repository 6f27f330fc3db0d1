#pragma once
// A keyboard layout turned around: for a keysym, the key that types it and
// whether Shift or AltGr must be held for it; and the virtual key each key of
// the layout records as, the way Windows numbers the keys of a layout. Built
// from an XKB keymap, whether compiled from layout names or read from the X
// server.

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vux {

// One key press that types a keysym: the Linux key and the modifiers of its level.
struct KeyStroke {
    uint16_t linuxKey = 0;
    bool shift = false;
    bool altGr = false;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// XKB rule names as setxkbmap takes them; layouts and variants are
// comma-separated lists ("ru,us"). Empty fields take libxkbcommon's defaults.
struct LayoutNames {
    std::string rules, model, layout, variant, options;
    friend bool operator==(const LayoutNames&, const LayoutNames&) = default;
};

class LayoutKeys {
public:
    // Takes a reference of its own on the keymap. The keymap's keycodes must
    // be evdev ones (Linux key + 8), as on every current X server and compositor.
    explicit LayoutKeys(xkb_keymap* keymap);
    ~LayoutKeys();
    LayoutKeys(const LayoutKeys&) = delete;
    LayoutKeys& operator=(const LayoutKeys&) = delete;

    // Compiles the layout from its names; nullptr when libxkbcommon cannot.
    static std::unique_ptr<LayoutKeys> compile(const LayoutNames& names);

    // The key of layout `layout` (a group index) that types `keysym`, the level
    // with fewest modifiers first; nullopt when no key of that layout types it.
    std::optional<KeyStroke> find(uint32_t keysym, uint32_t layout) const;

    // The first layout that types all the letters a..z, the one toolkits
    // match shortcuts in while a non-Latin layout is in force.
    std::optional<uint32_t> firstLatinLayout() const { return firstLatin_; }

    uint32_t layoutCount() const { return layoutCount_; }
    std::string layoutName(uint32_t layout) const;

    // The Linux key that selects the third level (AltGr); 0 when the keymap has none.
    uint16_t altGrKey() const { return altGrKey_; }

    // The virtual key a key of layout `layout` records as: a fixed key its own
    // code (the digit row its digits); a key that types a letter the letter;
    // a punctuation key the code of the character it types where it types
    // one of ; = + , - . / ` [ \ ] ', else the code of its place on a US
    // layout, else a spare code. No two keys of a layout share a code.
    // 0 for a key that types nothing.
    uint8_t virtualKeyOf(uint16_t linuxKey, uint32_t layout) const;
    // The key a placed virtual key (VirtualKeys.h) is in layout `layout`;
    // 0 when the layout gave it to no key.
    uint16_t placedKey(uint8_t vk, uint32_t layout) const;
    // The keysym a key types without modifiers in layout `layout`; 0 for none.
    uint32_t baseKeysym(uint16_t linuxKey, uint32_t layout) const;

private:
    void index();
    void numberKeys(uint32_t layout);

    // Per layout: the virtual key of each Linux key, and the key of each virtual key.
    struct KeyNumbers {
        std::array<uint8_t, 256> virtualKeyOf{};
        std::array<uint16_t, 256> keyOf{};
    };

    xkb_keymap* keymap_;
    uint32_t layoutCount_ = 0;
    std::optional<uint32_t> firstLatin_;
    uint16_t altGrKey_ = 0;
    uint32_t shiftMask_ = 0;
    uint32_t altGrMask_ = 0;
    // (layout << 32 | keysym) → key press.
    std::unordered_map<uint64_t, KeyStroke> strokes_;
    std::vector<KeyNumbers> numbers_;
};

} // namespace vux
