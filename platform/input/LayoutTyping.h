#pragma once
// The virtual-key events of the action engine as key events on the keyboard
// layout in force: a letter (VirtualKeys.h) is sent as the key that types it,
// with Shift or AltGr added around its press where the layout needs them; a
// placed key as the key the layout gives its code; every other key goes to
// its fixed position. Shared by
// the XTest and uinput injectors; the caller serialises the calls.

#include "platform/input/LayoutKeys.h"

#include <array>
#include <bitset>
#include <cstdint>

namespace vux {

class KeySink {
public:
    virtual ~KeySink() = default;
    virtual void key(uint16_t linuxKey, bool down) = 0;
    // A key that types `keysym` when no key of the layout does (X11 binds a
    // spare keycode); 0 when there is none, and the symbol is skipped.
    virtual uint16_t spareKeyFor(uint32_t keysym) = 0;
};

class LayoutTyping {
public:
    // vk, scan, flags as InputInjector::keybdEvent takes them. `layout` may be
    // null when no layout is known: symbols then go to their US position.
    // `group` is the layout index in force.
    void keybdEvent(uint8_t vk, uint8_t scan, uint32_t flags, const LayoutKeys* layout,
                    uint32_t group, KeySink& sink);

private:
    void send(uint16_t linuxKey, bool down, KeySink& sink);
    std::optional<KeyStroke> strokeFor(uint32_t keysym, const LayoutKeys& layout,
                                       uint32_t group) const;
    bool shortcutHeld(const LayoutKeys* layout) const;

    std::bitset<256> down_;                 // Linux keys this injector holds down
    std::array<uint16_t, 256> symbolKey_{}; // per letter or placed key: the key its press went to
};

} // namespace vux
