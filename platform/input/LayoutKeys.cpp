#include "platform/input/LayoutKeys.h"

#include "platform/input/VirtualKeys.h"

#include <bit>

namespace vux {

namespace {

constexpr xkb_keycode_t kEvdevOffset = 8;
// Keys the injectors can send: X keycodes end at 255, and the virtual device
// announces Linux keys below 256.
constexpr xkb_keycode_t kLastUsableKeycode = 255;
constexpr xkb_keycode_t kRightAltKeycode = 100 + kEvdevOffset;
constexpr uint64_t kKeysymBits = 32;

uint64_t strokeIndex(uint32_t keysym, uint32_t layout) {
    return (uint64_t{layout} << kKeysymBits) | keysym;
}

// The punctuation codes a key gets for the character it types, as on a US
// layout (and '+' for 187, as Windows has it).
struct CharacterCode {
    uint32_t keysym;
    uint8_t vk;
};
constexpr CharacterCode kCharacterCodes[] = {{';', 186}, {'=', 187},  {'+', 187}, {',', 188},
                                             {'-', 189}, {'.', 190},  {'/', 191}, {'`', 192},
                                             {'[', 219}, {'\\', 220}, {']', 221}, {'\'', 222}};

// Codes that mean a character wherever a layout has no key typing it: no key
// gets them for its place alone.
constexpr bool onlyByCharacter(uint8_t vk) {
    return vk == 188 || vk == 189 || vk == 190;
}

bool typesCharacter(xkb_keysym_t keysym) {
    const uint32_t c = xkb_keysym_to_utf32(keysym);
    return (c >= 0x20 && c != 0x7F) ||
           (keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_greek);
}

struct ContextDeleter {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct StateDeleter {
    void operator()(xkb_state* s) const { xkb_state_unref(s); }
};

} // namespace

LayoutKeys::LayoutKeys(xkb_keymap* keymap) : keymap_(xkb_keymap_ref(keymap)) {
    index();
}

LayoutKeys::~LayoutKeys() {
    xkb_keymap_unref(keymap_);
}

std::unique_ptr<LayoutKeys> LayoutKeys::compile(const LayoutNames& names) {
    std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context)
        return nullptr;
    const auto field = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    const xkb_rule_names rmlvo{field(names.rules), field(names.model), field(names.layout),
                               field(names.variant), field(names.options)};
    xkb_keymap* keymap =
        xkb_keymap_new_from_names(context.get(), &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr)
        return nullptr;
    auto keys = std::make_unique<LayoutKeys>(keymap);
    xkb_keymap_unref(keymap);
    return keys;
}

void LayoutKeys::index() {
    layoutCount_ = xkb_keymap_num_layouts(keymap_);
    const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
    shiftMask_ = shift == XKB_MOD_INVALID ? 0 : 1u << shift;

    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap_);
    const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(keymap_), kLastUsableKeycode);

    // AltGr is whichever key types ISO_Level3_Shift; the modifier it sets is
    // what the levels that need it ask for. The right Alt key is preferred.
    for (xkb_keycode_t kc = first; kc <= last; ++kc) {
        const xkb_keysym_t* syms = nullptr;
        if (kc <= kEvdevOffset || xkb_keymap_key_get_syms_by_level(keymap_, kc, 0, 0, &syms) != 1 ||
            syms[0] != XKB_KEY_ISO_Level3_Shift)
            continue;
        if (altGrKey_ != 0 && kc != kRightAltKeycode)
            continue;
        std::unique_ptr<xkb_state, StateDeleter> state(xkb_state_new(keymap_));
        xkb_state_update_key(state.get(), kc, XKB_KEY_DOWN);
        altGrMask_ = xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED);
        altGrKey_ = static_cast<uint16_t>(kc - kEvdevOffset);
    }

    const uint32_t usable = shiftMask_ | altGrMask_;
    for (xkb_keycode_t kc = std::max(first, kEvdevOffset + 1); kc <= last; ++kc) {
        const xkb_layout_index_t keyLayouts = xkb_keymap_num_layouts_for_key(keymap_, kc);
        if (keyLayouts == 0)
            continue;
        for (uint32_t layout = 0; layout < layoutCount_; ++layout) {
            // A key with fewer layouts than the keymap wraps around, as the server does.
            const xkb_layout_index_t keyLayout = layout % keyLayouts;
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, kc, keyLayout);
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t* syms = nullptr;
                if (xkb_keymap_key_get_syms_by_level(keymap_, kc, keyLayout, level, &syms) != 1)
                    continue;
                xkb_mod_mask_t masks[16] = {};
                const size_t count =
                    xkb_keymap_key_get_mods_for_level(keymap_, kc, keyLayout, level, masks, 16);
                std::optional<xkb_mod_mask_t> best;
                for (size_t i = 0; i < count; ++i)
                    if ((masks[i] & ~usable) == 0 &&
                        (!best || std::popcount(masks[i]) < std::popcount(*best)))
                        best = masks[i];
                if (!best)
                    continue;
                const KeyStroke stroke{static_cast<uint16_t>(kc - kEvdevOffset),
                                       (*best & shiftMask_) != 0,
                                       altGrMask_ != 0 && (*best & altGrMask_) == altGrMask_};
                const auto [it, added] = strokes_.try_emplace(strokeIndex(syms[0], layout), stroke);
                const auto cost = [](const KeyStroke& k) { return int(k.shift) + int(k.altGr); };
                if (!added && cost(stroke) < cost(it->second))
                    it->second = stroke;
            }
        }
    }

    numbers_.resize(layoutCount_);
    for (uint32_t layout = 0; layout < layoutCount_; ++layout)
        numberKeys(layout);

    for (uint32_t layout = 0; layout < layoutCount_ && !firstLatin_; ++layout) {
        bool latin = true;
        for (uint32_t letter = XKB_KEY_a; letter <= XKB_KEY_z && latin; ++letter)
            latin = strokes_.contains(strokeIndex(letter, layout));
        if (latin)
            firstLatin_ = layout;
    }
}

uint32_t LayoutKeys::baseKeysym(uint16_t linuxKey, uint32_t layout) const {
    const xkb_keycode_t kc = linuxKey + kEvdevOffset;
    const xkb_layout_index_t keyLayouts = xkb_keymap_num_layouts_for_key(keymap_, kc);
    if (keyLayouts == 0)
        return 0;
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap_, kc, layout % keyLayouts, 0, &syms) < 1)
        return 0;
    return syms[0];
}

// Letters first, then the characters of the punctuation codes, then the
// places on a US layout, then the spare codes: each step takes only codes no
// earlier step gave, so every key keeps a code of its own.
void LayoutKeys::numberKeys(uint32_t layout) {
    KeyNumbers& n = numbers_[layout];
    std::vector<uint16_t> open; // keys that type something and have no fixed code
    for (uint16_t key = 1; key < n.virtualKeyOf.size(); ++key) {
        if (const uint8_t fixed = virtualKeyFromLinuxKey(key)) {
            n.virtualKeyOf[key] = fixed;
            continue;
        }
        if (baseKeysym(key, layout) != XKB_KEY_NoSymbol)
            open.push_back(key);
    }
    const auto give = [&](uint16_t key, uint8_t vk) {
        if (vk == 0 || n.virtualKeyOf[key] != 0 || n.keyOf[vk] != 0)
            return;
        n.virtualKeyOf[key] = vk;
        n.keyOf[vk] = key;
    };
    for (const uint16_t key : open)
        give(key, virtualKeyFromKeysym(baseKeysym(key, layout)));
    for (const uint16_t key : open)
        for (const CharacterCode& c : kCharacterCodes)
            if (c.keysym == baseKeysym(key, layout))
                give(key, c.vk);
    for (const uint16_t key : open) {
        const uint8_t vk = virtualKeyAtUsPosition(key);
        const KeyMeaningKind kind = virtualKeyMeaning(vk).kind;
        if ((kind == KeyMeaningKind::Symbol || kind == KeyMeaningKind::Placed) &&
            !onlyByCharacter(vk))
            give(key, vk);
    }
    // Keys that type a character first: the spare codes are few, and a
    // keyboard has many function keys (mail, browser) without a fixed code.
    for (const bool typing : {true, false})
        for (const uint16_t key : open)
            if (typesCharacter(baseKeysym(key, layout)) == typing)
                for (const uint8_t vk : kSpareVirtualKeys)
                    give(key, vk);
}

uint8_t LayoutKeys::virtualKeyOf(uint16_t linuxKey, uint32_t layout) const {
    if (linuxKey >= 256 || numbers_.empty())
        return virtualKeyFromLinuxKey(linuxKey);
    return numbers_[layout % numbers_.size()].virtualKeyOf[linuxKey];
}

uint16_t LayoutKeys::placedKey(uint8_t vk, uint32_t layout) const {
    if (numbers_.empty() || virtualKeyMeaning(vk).kind != KeyMeaningKind::Placed)
        return 0;
    return numbers_[layout % numbers_.size()].keyOf[vk];
}

std::optional<KeyStroke> LayoutKeys::find(uint32_t keysym, uint32_t layout) const {
    const auto it = strokes_.find(strokeIndex(keysym, layout));
    if (it == strokes_.end())
        return std::nullopt;
    return it->second;
}

std::string LayoutKeys::layoutName(uint32_t layout) const {
    const char* name = xkb_keymap_layout_get_name(keymap_, layout);
    return name != nullptr ? name : std::string();
}

} // namespace vux
