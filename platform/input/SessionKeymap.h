#pragma once
// The keyboard layout in force in the session: the X server's when there is
// one (XWayland included), as it follows switches; else the layout the
// session names (SessionLayout.h), else US.

#include "platform/input/LayoutKeys.h"
#include "platform/input/X11Keymap.h"

#include <cstdint>
#include <memory>

namespace vux {

class SessionKeymap {
public:
    SessionKeymap();

    // Takes in switches of the X server's layout since the last call.
    void update() {
        if (x11_)
            x11_->update();
    }
    const LayoutKeys* layout() const { return x11_ ? x11_->layout() : named_.get(); }
    uint32_t group() const { return x11_ ? x11_->group() : 0; }
    // The X server's keymap, to tell it of keys this program bound; null without one.
    X11Keymap* x11() const { return x11_.get(); }

private:
    std::unique_ptr<X11Keymap> x11_;
    std::unique_ptr<LayoutKeys> named_;
};

} // namespace vux
