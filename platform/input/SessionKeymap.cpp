#include "platform/input/SessionKeymap.h"

#include "platform/input/KeyCapture.h"
#include "platform/input/SessionLayout.h"
#include "platform/input/VirtualKeys.h"

#include <xkbcommon/xkbcommon.h>

#include <array>

namespace vux {

SessionKeymap::SessionKeymap() : x11_(X11Keymap::connect()) {
    if (x11_)
        return;
    named_ = LayoutKeys::compile(sessionLayoutNames());
    if (!named_)
        named_ = LayoutKeys::compile({"", "", "us", "", ""});
}

uint8_t recordedVirtualKey(uint16_t linuxKey, const LayoutKeys* layout, uint32_t group) {
    if (layout != nullptr)
        return layout->virtualKeyOf(linuxKey, group);
    if (const uint8_t fixed = virtualKeyFromLinuxKey(linuxKey))
        return fixed;
    return virtualKeyAtUsPosition(linuxKey);
}

namespace {

// Dead keys type nothing by themselves; they show as the accent they put on.
struct DeadKeyText {
    uint32_t keysym;
    const char* text;
};
constexpr DeadKeyText kDeadKeys[] = {
    {XKB_KEY_dead_grave, "`"},       {XKB_KEY_dead_acute, "´"},     {XKB_KEY_dead_circumflex, "^"},
    {XKB_KEY_dead_tilde, "~"},       {XKB_KEY_dead_macron, "¯"},    {XKB_KEY_dead_breve, "˘"},
    {XKB_KEY_dead_abovedot, "˙"},    {XKB_KEY_dead_diaeresis, "¨"}, {XKB_KEY_dead_abovering, "°"},
    {XKB_KEY_dead_doubleacute, "˝"}, {XKB_KEY_dead_caron, "ˇ"},     {XKB_KEY_dead_cedilla, "¸"},
    {XKB_KEY_dead_ogonek, "˛"},
};

class SessionKeyboardLayout final : public KeyboardLayout {
public:
    uint8_t recordedVirtualKey(uint16_t linuxKey) override {
        SessionKeymap& keymap = opened();
        keymap.update();
        return vux::recordedVirtualKey(linuxKey, keymap.layout(), keymap.group());
    }

    std::string typedText(uint8_t vk) override {
        SessionKeymap& keymap = opened();
        keymap.update();
        const LayoutKeys* layout = keymap.layout();
        if (layout == nullptr)
            return {};
        const uint16_t key = layout->placedKey(vk, keymap.group());
        if (key == 0)
            return {};
        const uint32_t keysym = layout->baseKeysym(key, keymap.group());
        for (const DeadKeyText& dead : kDeadKeys)
            if (dead.keysym == keysym)
                return dead.text;
        std::array<char, 8> utf8{};
        const int length = xkb_keysym_to_utf8(keysym, utf8.data(), utf8.size());
        // Control characters (Tab, Return) and keysyms without a character give none.
        if (length <= 1 || static_cast<unsigned char>(utf8[0]) < 0x20 || utf8[0] == 0x7F)
            return {};
        return std::string(utf8.data());
    }

private:
    // Opened on first use: asking the session for its layout may start programs.
    SessionKeymap& opened() {
        if (!keymap_)
            keymap_ = std::make_unique<SessionKeymap>();
        return *keymap_;
    }
    std::unique_ptr<SessionKeymap> keymap_;
};

} // namespace

std::unique_ptr<KeyboardLayout> makeSessionKeyboardLayout() {
    return std::make_unique<SessionKeyboardLayout>();
}

} // namespace vux
