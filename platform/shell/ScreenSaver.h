#pragma once
// The session's screen saver, reached over the session bus: the way today's
// desktops (KDE Plasma, GNOME, Xfce, Cinnamon, MATE) lock the screen.

#include <QString>

#include <memory>

namespace vux {

class ScreenSaver {
public:
    virtual ~ScreenSaver() = default;
    // Asks the session's screen saver to lock the screen; false when none on
    // the bus took the request.
    virtual bool lock() = 0;
};

// Tries org.freedesktop.ScreenSaver, then org.gnome.ScreenSaver, on the bus
// at busAddress (empty: the session bus).
std::unique_ptr<ScreenSaver> makeSessionScreenSaver(QString busAddress = {});

} // namespace vux
