#pragma once
// What a virtual-key code means, the one table both directions of the program
// use: the injectors turn a virtual key into input, the macro recorder turns a
// key the user pressed back into a virtual key.
//
// A virtual key means one of three things:
//  - a letter (kind Symbol): the key that types that letter on the keyboard
//    layout in force, wherever the layout puts it. On AZERTY 'A' is the key
//    left of Z; Ctrl+'Z' is Ctrl+Z on QWERTZ.
//  - a fixed key (kind FixedKey): one physical key, the same on every layout
//    (Linux key code, KEY_* of linux/input-event-codes.h): F-keys, arrows,
//    Enter, Tab, Space, Escape, the modifiers (16/17/18 are the left ones,
//    160..165 name their side), the numeric pad, the media keys, and the
//    digits 0..9, which are the keys of the digit row (on AZERTY the key that
//    types é, and 2 with Shift, is '2').
//  - a key the layout places (kind Placed): the punctuation keys 186..192,
//    219..223 and 226, and a few codes Windows leaves to keyboard makers for
//    keys beyond them. Each layout gives them to its keys by what a key types
//    (LayoutKeys), so that a key records and plays back as itself on the
//    layout it was recorded on; where a layout has no key for one, 188 ','
//    189 '-' and 190 '.' stand for their character, the others for their
//    place on a US layout.
// Codes that name no key (0..7, 10, 11, ...) have kind None.
//
// Keysyms are X keysym values (X11/keysymdef.h); the ones used here are the
// Latin-1 ones, equal to their ASCII code. This file has no system headers.

#include <cstdint>

namespace vux {

enum class KeyMeaningKind : uint8_t { None, Symbol, FixedKey, Placed };

struct KeyMeaning {
    KeyMeaningKind kind = KeyMeaningKind::None;
    // For Symbol: the keysym the key types without Shift (lower case); for
    // Placed: the character it stands for where the layout has no key for it, or 0.
    uint32_t keysym = 0;
    uint16_t linuxKey = 0; // for FixedKey: the Linux key; otherwise: its US-layout key, if any
};

// The meaning of a virtual-key code.
KeyMeaning virtualKeyMeaning(uint8_t vk);

// The letter's virtual key for a letter keysym ('A' and 'a' give 65), 0 for
// any other keysym.
uint8_t virtualKeyFromKeysym(uint32_t keysym);

// The fixed-meaning virtual key of a Linux key, 0 if the key is none of them
// (letter and punctuation keys give 0: their meaning comes from the layout;
// the digit row gives its digits). Modifiers give their sided codes
// (KEY_LEFTSHIFT 160, KEY_RIGHTALT 165); KEY_KPENTER gives 13 like KEY_ENTER;
// keypad keys give the NUMPAD codes 96..111.
uint8_t virtualKeyFromLinuxKey(uint16_t linuxKey);

// The virtual key at this key's position on a US layout, for any key that has
// one (KEY_Q 81, KEY_SEMICOLON 186, KEY_LEFTSHIFT 160); 0 if none.
uint8_t virtualKeyAtUsPosition(uint16_t linuxKey);

// The codes a layout hands out, in this order, to keys that neither a letter,
// nor a character, nor a place gave one: first the codes without a key on a US
// layout, then the punctuation codes whose place another key took (never ','
// '-' '.', which stand for their character).
inline constexpr uint8_t kSpareVirtualKeys[] = {223, 225, 227, 228, 230, 233, 234,
                                                235, 236, 237, 238, 239, 186, 187,
                                                191, 192, 219, 220, 221, 222, 226};

// True when a virtual key is a modifier: Shift, Ctrl, Alt (generic and sided)
// and the Windows keys.
bool isModifierVirtualKey(uint8_t vk);

} // namespace vux
