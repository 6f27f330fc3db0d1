#include "platform/input/LayoutTyping.h"

#include "platform/input/InputInjector.h"
#include "platform/input/KeyMap.h"
#include "platform/input/VirtualKeys.h"

#include <utility>

namespace vux {

namespace {

// Linux keys of the modifiers (linux/input-event-codes.h).
constexpr uint16_t kLeftCtrl = 29, kLeftShift = 42, kRightShift = 54, kLeftAlt = 56;
constexpr uint16_t kRightCtrl = 97, kRightAlt = 100, kLeftMeta = 125, kRightMeta = 126;

} // namespace

void LayoutTyping::send(uint16_t linuxKey, bool down, KeySink& sink) {
    if (linuxKey < down_.size())
        down_[linuxKey] = down;
    sink.key(linuxKey, down);
}

bool LayoutTyping::shortcutHeld(const LayoutKeys* layout) const {
    const bool rightAltIsAlt = layout == nullptr || layout->altGrKey() != kRightAlt;
    return down_[kLeftCtrl] || down_[kRightCtrl] || down_[kLeftAlt] || down_[kLeftMeta] ||
           down_[kRightMeta] || (rightAltIsAlt && down_[kRightAlt]);
}

std::optional<KeyStroke> LayoutTyping::strokeFor(uint32_t keysym, const LayoutKeys& layout,
                                                 uint32_t group) const {
    if (auto stroke = layout.find(keysym, group))
        return stroke;
    // Toolkits match a shortcut's letter in the first Latin layout when the
    // one in force has none (Ctrl+C on a Russian layout is the key of c).
    if (shortcutHeld(&layout))
        if (const auto latin = layout.firstLatinLayout())
            return layout.find(keysym, *latin);
    return std::nullopt;
}

void LayoutTyping::keybdEvent(uint8_t vk, uint8_t scan, uint32_t flags, const LayoutKeys* layout,
                              uint32_t group, KeySink& sink) {
    const bool down = (flags & kKeyEventKeyUp) == 0;
    const KeyMeaning meaning = virtualKeyMeaning(vk);
    if (meaning.kind == KeyMeaningKind::FixedKey || meaning.kind == KeyMeaningKind::None) {
        const uint16_t key = linuxKeyCode(vk, scan, (flags & kKeyEventExtendedKey) != 0);
        if (key != 0)
            send(key, down, sink);
        return;
    }

    // The release goes to the key the press went to, even if the layout changed since.
    if (!down && symbolKey_[vk] != 0) {
        send(std::exchange(symbolKey_[vk], 0), false, sink);
        return;
    }

    if (meaning.kind == KeyMeaningKind::Placed) {
        // The key the layout numbers so, pressed as it is: the layout types
        // on it what was typed when the macro was recorded.
        uint16_t key = layout != nullptr ? layout->placedKey(vk, group) : 0;
        // A layout without such a key: its place on a US layout, except for
        // the codes that stand for a character, which is typed as below.
        if (key == 0 && meaning.keysym == 0)
            key = meaning.linuxKey;
        if (key != 0) {
            send(key, down, sink);
            symbolKey_[vk] = down ? key : 0;
        }
        if (key != 0 || meaning.keysym == 0)
            return;
    }

    if (!down) {
        uint16_t key = 0;
        if (layout != nullptr)
            if (const auto stroke = strokeFor(meaning.keysym, *layout, group))
                key = stroke->linuxKey;
        if (key == 0 && layout == nullptr)
            key = meaning.linuxKey;
        if (key != 0)
            send(key, false, sink);
        return;
    }

    std::optional<KeyStroke> stroke;
    if (layout == nullptr)
        stroke = KeyStroke{meaning.linuxKey};
    else
        stroke = strokeFor(meaning.keysym, *layout, group);
    if (!stroke) {
        uint16_t key = sink.spareKeyFor(meaning.keysym);
        // A shortcut on a keymap with no Latin layout at all: the US position,
        // which some toolkits fall back to; text is skipped instead.
        if (key == 0 && shortcutHeld(layout))
            key = meaning.linuxKey;
        if (key == 0)
            return;
        stroke = KeyStroke{key};
    }

    // The level's modifiers are held for the press alone, so that they reach
    // neither the next key nor a modifier the macro holds itself.
    const bool addShift = stroke->shift && !down_[kLeftShift] && !down_[kRightShift];
    const uint16_t altGr = layout != nullptr ? layout->altGrKey() : 0;
    const bool addAltGr = stroke->altGr && altGr != 0 && !down_[altGr];
    if (addShift)
        send(kLeftShift, true, sink);
    if (addAltGr)
        send(altGr, true, sink);
    send(stroke->linuxKey, true, sink);
    if (addAltGr)
        send(altGr, false, sink);
    if (addShift)
        send(kLeftShift, false, sink);
    symbolKey_[vk] = stroke->linuxKey;
}

} // namespace vux
