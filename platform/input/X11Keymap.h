#pragma once
// The keyboard layout of an X server (XWayland counts) as the injectors need
// it: its XKB keymap turned around, and the layout group in force, followed
// when the user or a program switches either.

#include "platform/input/LayoutKeys.h"

#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace vux {

class X11Keymap {
public:
    // A connection of its own to the server in DISPLAY; nullptr without an X
    // server or its XKB extension.
    static std::unique_ptr<X11Keymap> connect();
    ~X11Keymap();
    X11Keymap(const X11Keymap&) = delete;
    X11Keymap& operator=(const X11Keymap&) = delete;

    // Takes in changes of keymap and group since the last call. Everything
    // the server did before this call (a setxkbmap that has returned) is seen.
    void update();

    // The keymap as of the last update; null if it could not be read.
    const LayoutKeys* layout() const { return layout_.get(); }
    uint32_t group() const {
        return layout_ != nullptr && group_ < layout_->layoutCount() ? group_ : 0;
    }

    // Tells that this program changed the keymap itself (a bound spare key).
    void invalidate() { stale_ = true; }

private:
    X11Keymap(xcb_connection_t* connection, int32_t device, uint8_t eventBase);

    xcb_connection_t* connection_;
    int32_t device_;
    uint8_t eventBase_;
    bool stale_ = true;
    uint32_t group_ = 0;
    std::unique_ptr<LayoutKeys> layout_;
};

} // namespace vux
