#pragma once
// A keyboard layout turned around: for a keysym, the key that types it and
// whether Shift or AltGr must be held for it. Built from an XKB keymap,
// whether compiled from layout names or read from the X server.

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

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

private:
    void index();

    xkb_keymap* keymap_;
    uint32_t layoutCount_ = 0;
    std::optional<uint32_t> firstLatin_;
    uint16_t altGrKey_ = 0;
    uint32_t shiftMask_ = 0;
    uint32_t altGrMask_ = 0;
    // (layout << 32 | keysym) → key press.
    std::unordered_map<uint64_t, KeyStroke> strokes_;
};

} // namespace vux
