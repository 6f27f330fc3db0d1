// Key capture through an active grab of the X keyboard: while the grab holds,
// every key event of the server (typed, or sent by another client through
// XTest) comes to this connection and to no other client.

#include "platform/input/KeyCapture.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>

namespace vux {

namespace {

constexpr int kLevels = 4;

class X11KeyCapture final : public KeyCapture {
public:
    explicit X11KeyCapture(Display* display) : display_(display) {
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
    bool global() const override { return true; }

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
        unsigned group = XkbGroupForCoreState(key.state);
        if (XkbKeycodeToKeysym(display_, keycode, static_cast<int>(group), 0) == NoSymbol)
            group = 0;
        std::array<uint32_t, kLevels> levels{};
        for (int level = 0; level < kLevels; ++level)
            levels[static_cast<std::size_t>(level)] = static_cast<uint32_t>(
                XkbKeycodeToKeysym(display_, keycode, static_cast<int>(group), level));
        const uint16_t linuxKey = keycode >= 8 ? static_cast<uint16_t>(keycode - 8) : 0;
        const uint8_t vk = recordedVirtualKey(linuxKey, levels);
        if (vk == 0)
            return;
        const bool down = key.type == KeyPress;
        const KeySym base = levels[0];
        const bool system =
            (key.state & Mod1Mask) != 0 || base == XK_Alt_L || base == XK_Alt_R || base == XK_F10;
        const int32_t kind = system ? (down ? kCapturedSysKeyDown : kCapturedSysKeyUp)
                                    : (down ? kCapturedKeyDown : kCapturedKeyUp);
        if (sink_)
            sink_(kind, vk);
    }

    Display* display_;
    std::unique_ptr<QSocketNotifier> notifier_;
    Sink sink_;
    bool running_ = false;
};

} // namespace

std::unique_ptr<KeyCapture> makeX11KeyCapture() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return std::make_unique<X11KeyCapture>(display);
}

} // namespace vux
