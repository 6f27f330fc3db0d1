// Key capture through an active grab of the X keyboard: while the grab holds,
// every key event of the server (typed, or sent by another client through
// XTest) comes to this connection and to no other client.

#include "platform/input/KeyCapture.h"
#include "platform/input/X11Keymap.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace vux {

namespace {

class X11KeyCapture final : public KeyCapture {
public:
    X11KeyCapture(Display* display, std::unique_ptr<X11Keymap> keymap)
        : display_(display), keymap_(std::move(keymap)) {
        // Held keys repeat as presses alone, which the recorder drops.
        XkbSetDetectableAutoRepeat(display_, True, nullptr);
        notifier_ =
            std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    }

    ~X11KeyCapture() override {
        stop();
        notifier_.reset();
        XCloseDisplay(display_);
    }

    bool start(Sink sink) override {
        if (running_)
            return true;
        const int status = XGrabKeyboard(display_, DefaultRootWindow(display_), False,
                                         GrabModeAsync, GrabModeAsync, CurrentTime);
        if (status != GrabSuccess)
            return false;
        sink_ = std::move(sink);
        running_ = true;
        return true;
    }

    void stop() override {
        if (!running_)
            return;
        running_ = false;
        XUngrabKeyboard(display_, CurrentTime);
        XSync(display_, False);
        readEvents(); // what was queued before the release is dropped
    }

    bool running() const override { return running_; }

private:
    void readEvents() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (!running_ || (event.type != KeyPress && event.type != KeyRelease))
                continue;
            deliver(event.xkey);
        }
    }

    void deliver(const XKeyEvent& key) {
        const auto keycode = static_cast<KeyCode>(key.keycode);
        const LayoutKeys* layout = nullptr;
        if (keymap_) {
            keymap_->update();
            layout = keymap_->layout();
        }
        // The layout the key was typed in, which may differ from the one in force by now.
        const unsigned group = XkbGroupForCoreState(key.state);
        const uint16_t linuxKey = keycode >= 8 ? static_cast<uint16_t>(keycode - 8) : 0;
        const uint8_t vk = recordedVirtualKey(linuxKey, layout, group);
        if (vk == 0)
            return;
        const bool down = key.type == KeyPress;
        const KeySym base = XkbKeycodeToKeysym(display_, keycode, 0, 0);
        const bool system =
            (key.state & Mod1Mask) != 0 || base == XK_Alt_L || base == XK_Alt_R || base == XK_F10;
        const int32_t kind = system ? (down ? kCapturedSysKeyDown : kCapturedSysKeyUp)
                                    : (down ? kCapturedKeyDown : kCapturedKeyUp);
        if (sink_)
            sink_(kind, vk);
    }

    Display* display_;
    std::unique_ptr<X11Keymap> keymap_; // what the keys mean in the server's layout
    std::unique_ptr<QSocketNotifier> notifier_;
    Sink sink_;
    bool running_ = false;
};

} // namespace

std::unique_ptr<KeyCapture> makeX11KeyCapture() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return std::make_unique<X11KeyCapture>(display, X11Keymap::connect());
}

} // namespace vux
