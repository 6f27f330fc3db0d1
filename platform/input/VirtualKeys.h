#pragma once
// What a virtual-key code means, the one table both directions of the program
// use: the injectors turn a virtual key into input, the macro recorder turns a
// key the user pressed back into a virtual key.
//
// A virtual key means one of two things:
//  - a symbol (kind Symbol): the key that types that keysym on the keyboard
//    layout in force, wherever the layout puts it. These are the letters
//    A..Z (keysyms a..z), the digits 0..9 and the three punctuation keys that
//    name one character on every layout: 188 ',' 189 '-' 190 '.'. On AZERTY
//    'A' is the key left of Z; Ctrl+'Z' is Ctrl+Z on QWERTZ.
//  - a fixed key (kind FixedKey): one physical key, the same on every layout
//    (Linux key code, KEY_* of linux/input-event-codes.h): F-keys, arrows,
//    Enter, Tab, Space, Escape, the modifiers (16/17/18 are the left ones,
//    160..165 name their side), the numeric pad, the media keys, and the
//    punctuation keys whose character differs between layouts (186, 187, 191,
//    192, 219..222, 226), which stay at their US position.
// Codes that name no key (0..7, 10, 11, ...) have kind None.
//
// Keysyms are X keysym values (X11/keysymdef.h); the ones used here are the
// Latin-1 ones, equal to their ASCII code. This file has no system headers.

#include <cstdint>

namespace vux {

enum class KeyMeaningKind : uint8_t { None, Symbol, FixedKey };

struct KeyMeaning {
    KeyMeaningKind kind = KeyMeaningKind::None;
    uint32_t keysym = 0;   // for Symbol: the keysym the key types without Shift (lower case)
    uint16_t linuxKey = 0; // for FixedKey: the Linux key; for Symbol: its US-layout key
};

// The meaning of a virtual-key code.
KeyMeaning virtualKeyMeaning(uint8_t vk);

// The virtual key whose meaning is this keysym, 0 if none. Upper- and
// lower-case letters both give the letter's code ('A' and 'a' give 65).
// A recorder looks up the keysym the key gives without modifiers; a key whose
// keysym has no virtual key (é, &, ö on some layouts) falls back to
// virtualKeyAtUsPosition.
uint8_t virtualKeyFromKeysym(uint32_t keysym);

// The fixed-meaning virtual key of a Linux key, 0 if the key is none of them
// (letter, digit and the symbol punctuation keys give 0: their meaning comes
// from the layout). Modifiers give their sided codes (KEY_LEFTSHIFT 160,
// KEY_RIGHTALT 165); KEY_KPENTER gives 13 like KEY_ENTER; keypad keys give
// the NUMPAD codes 96..111.
uint8_t virtualKeyFromLinuxKey(uint16_t linuxKey);

// The virtual key at this key's position on a US layout, for any key that has
// one (KEY_Q 81, KEY_SEMICOLON 186, KEY_LEFTSHIFT 160); 0 if none.
uint8_t virtualKeyAtUsPosition(uint16_t linuxKey);

// True when a virtual key is a modifier: Shift, Ctrl, Alt (generic and sided)
// and the Windows keys.
bool isModifierVirtualKey(uint8_t vk);

} // namespace vux
