// Injection through the X server's XTest extension, for X11 sessions where
// /dev/uinput is not open to the user. Only X clients see these events.
// Letters go to the keys that type them in the server's layout, punctuation to
// the keys the layout gives its codes.

#include "platform/input/InputBackends.h"
#include "platform/input/KeyMap.h"
#include "platform/input/LayoutTyping.h"
#include "platform/input/X11Keymap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace vux {

namespace {

// How many symbols without a key of their own stay bound at once. A binding is
// kept until its keycode is needed again, since a program may read the keymap
// only when it handles the key event.
constexpr size_t kSpareKeys = 4;

class XTestInjector final : public InputInjector, private KeySink {
public:
    XTestInjector(Display* display, std::unique_ptr<X11Keymap> keymap)
        : display_(display), keymap_(std::move(keymap)) {}
    ~XTestInjector() override {
        for (const SpareKey& spare : spares_)
            bind(spare.keycode, NoSymbol);
        XSync(display_, False);
        XCloseDisplay(display_);
    }
    XTestInjector(const XTestInjector&) = delete;
    XTestInjector& operator=(const XTestInjector&) = delete;

    void keybdEvent(uint8_t vk, uint8_t scan, uint32_t flags) override {
        std::lock_guard guard(lock_);
        const LayoutKeys* layout = nullptr;
        uint32_t group = 0;
        if (keymap_) {
            keymap_->update();
            layout = keymap_->layout();
            group = keymap_->group();
        }
        typing_.keybdEvent(vk, scan, flags, layout, group, *this);
        XSync(display_, False); // processed by the server when this returns
    }

    void mouseEvent(uint32_t flags) override {
        const MouseButtonEvent b = mouseButtonFromFlags(flags);
        const unsigned button = xButtonFromLinuxButton(b.button);
        if (button == 0)
            return;
        std::lock_guard guard(lock_);
        XTestFakeButtonEvent(display_, button, b.down ? True : False, CurrentTime);
        XSync(display_, False); // processed by the server when this returns
    }

private:
    struct SpareKey {
        unsigned keycode;
        KeySym keysym;
    };

    void key(uint16_t linuxKey, bool down) override {
        const unsigned keycode = linuxKey + kXKeycodeOffset;
        // X keycodes end at 255; keys beyond that exist only for uinput.
        if (keycode > 255)
            return;
        XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
    }

    // Binds the symbol to a keycode that the keymap leaves empty: the bound
    // ones first, then a free one, then the one bound longest ago.
    uint16_t spareKeyFor(uint32_t keysym) override {
        const auto bound = std::find_if(spares_.begin(), spares_.end(),
                                        [&](const SpareKey& s) { return s.keysym == keysym; });
        if (bound != spares_.end())
            return static_cast<uint16_t>(bound->keycode - kXKeycodeOffset);
        unsigned keycode = 0;
        if (spares_.size() < kSpareKeys)
            keycode = freeKeycode();
        if (keycode == 0 && !spares_.empty()) {
            keycode = spares_.front().keycode;
            spares_.erase(spares_.begin());
        }
        if (keycode == 0)
            return 0;
        bind(keycode, keysym);
        spares_.push_back({keycode, keysym});
        if (keymap_)
            keymap_->invalidate();
        return static_cast<uint16_t>(keycode - kXKeycodeOffset);
    }

    unsigned freeKeycode() {
        int first = 0, last = 0;
        XDisplayKeycodes(display_, &first, &last);
        int perKey = 0;
        KeySym* syms =
            XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &perKey);
        if (syms == nullptr)
            return 0;
        unsigned found = 0;
        // From the top: the low keycodes are the keys of real keyboards.
        for (int kc = last; kc > first && found == 0; --kc) {
            const KeySym* row = syms + static_cast<ptrdiff_t>(kc - first) * perKey;
            const bool empty =
                std::all_of(row, row + perKey, [](KeySym s) { return s == NoSymbol; });
            const bool ours = std::any_of(spares_.begin(), spares_.end(), [&](const SpareKey& s) {
                return s.keycode == unsigned(kc);
            });
            if (empty && !ours)
                found = static_cast<unsigned>(kc);
        }
        XFree(syms);
        return found;
    }

    void bind(unsigned keycode, KeySym keysym) {
        KeySym lower = keysym, upper = keysym;
        if (keysym != NoSymbol)
            XConvertCase(keysym, &lower, &upper);
        KeySym pair[2] = {lower, upper};
        XChangeKeyboardMapping(display_, static_cast<int>(keycode), 2, pair, 1);
        XSync(display_, False);
    }

    // Xlib connections are not thread-safe; the executor and the close
    // sequence may both inject.
    std::mutex lock_;
    Display* display_;
    std::unique_ptr<X11Keymap> keymap_;
    LayoutTyping typing_;
    std::vector<SpareKey> spares_;
};

} // namespace

std::unique_ptr<InputInjector> makeXTestInjector() {
    // A connection of our own: the Qt connection belongs to the UI thread.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<XTestInjector>(display, X11Keymap::connect());
}

} // namespace vux
