/*
 * Builds four lookup tables over all 256 virtual-key codes, once, and answers each query by
 * indexing them: meaning by code, letter code by keysym, fixed code by Linux key, and US-position
 * code by Linux key. Codes are visited in ascending order, so where two codes name one Linux key
 * the higher one stays.
 */
#include "platform/input/VirtualKeys.h"

#include "platform/input/KeyMap.h"

#include <array>

namespace vux {

namespace {

constexpr uint8_t kVkShift = 16, kVkControl = 17, kVkMenu = 18;
constexpr uint8_t kVkLeftWin = 91, kVkRightWin = 92;
constexpr uint8_t kVkLeftShift = 160, kVkRightMenu = 165;
constexpr uint8_t kVkReturn = 13;
constexpr uint16_t kLinuxKpEnter = 96;

// The punctuation codes that stand for one character where a layout has no key for them.
struct CharacterKey {
    uint8_t vk;
    char keysym;
};
constexpr CharacterKey kCharacterKeys[] = {{188, ','}, {189, '-'}, {190, '.'}};

// Only 'A'..'Z' (65..90) are letters: 65 gives 97, its lower-case keysym, and every other code
// gives 0.
constexpr uint32_t letterOf(uint8_t vk) {
    return vk >= 'A' && vk <= 'Z' ? uint32_t{vk} - 'A' + 'a' : 0;
}

// Besides the two punctuation ranges, codes such as 223, 225 and 226 are Placed only because
// kSpareVirtualKeys lists them.
constexpr bool isPlaced(uint8_t vk) {
    if ((vk >= 186 && vk <= 192) || (vk >= 219 && vk <= 222))
        return true;
    for (const uint8_t spare : kSpareVirtualKeys)
        if (spare == vk)
            return true;
    return false;
}

// Gives 0 for every code but 188, 189 and 190, so most Placed meanings carry keysym 0 and fall
// back on their US position.
constexpr uint32_t characterOf(uint8_t vk) {
    for (const CharacterKey& k : kCharacterKeys)
        if (k.vk == vk)
            return static_cast<uint8_t>(k.keysym);
    return 0;
}

struct Tables {
    std::array<KeyMeaning, 256> meaning{};
    std::array<uint8_t, 128> byKeysym{};   // letter keysyms
    std::array<uint8_t, 256> fixedByKey{}; // Linux keys below 256 (X keycodes end there)
    std::array<uint8_t, 256> usPosition{};
};

const Tables& tables() {
    // Built on the first call; C++ runs this initialisation once even when threads race to it.
    static const Tables t = [] {
        Tables r;
        for (unsigned v = 1; v < 256; ++v) {
            const auto vk = static_cast<uint8_t>(v);
            const uint16_t key = linuxKeyCode(vk, 0, false);
            const uint32_t letter = letterOf(vk);
            if (letter != 0) {
                r.meaning[v] = {KeyMeaningKind::Symbol, letter, key};
                r.byKeysym[letter] = vk;
                r.byKeysym[letter - 'a' + 'A'] = vk;
            } else if (isPlaced(vk)) {
                r.meaning[v] = {KeyMeaningKind::Placed, characterOf(vk), key};
            } else if (key != 0) {
                r.meaning[v] = {KeyMeaningKind::FixedKey, 0, key};
            }
            // Linux keys of 256 and above keep their meaning but get no reverse entry, since both
            // reverse tables stop at 255.
            if (key == 0 || key >= r.usPosition.size())
                continue;
            // Later codes win where two name one key: the sided modifiers
            // (160..165) over the generic ones (16..18), NUMPAD5 over CLEAR.
            r.usPosition[key] = vk;
            if (r.meaning[v].kind == KeyMeaningKind::FixedKey)
                r.fixedByKey[key] = vk;
        }
        // KEY_KPENTER maps back to 13 like Enter, overriding what the loop left there.
        r.fixedByKey[kLinuxKpEnter] = kVkReturn;
        r.usPosition[kLinuxKpEnter] = kVkReturn;
        return r;
    }();
    return t;
}

} // namespace

KeyMeaning virtualKeyMeaning(uint8_t vk) {
    return tables().meaning[vk];
}

uint8_t virtualKeyFromKeysym(uint32_t keysym) {
    return keysym < tables().byKeysym.size() ? tables().byKeysym[keysym] : 0;
}

uint8_t virtualKeyFromLinuxKey(uint16_t linuxKey) {
    return linuxKey < tables().fixedByKey.size() ? tables().fixedByKey[linuxKey] : 0;
}

uint8_t virtualKeyAtUsPosition(uint16_t linuxKey) {
    return linuxKey < tables().usPosition.size() ? tables().usPosition[linuxKey] : 0;
}

bool isModifierVirtualKey(uint8_t vk) {
    return vk == kVkShift || vk == kVkControl || vk == kVkMenu || vk == kVkLeftWin ||
           vk == kVkRightWin || (vk >= kVkLeftShift && vk <= kVkRightMenu);
}

} // namespace vux
