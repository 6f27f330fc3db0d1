#pragma once
// Which window system the program's own windows live on.

#include <QGuiApplication>

namespace vux {

// True when the windows are native Wayland windows: no X server sees them
// or their keys, and they cannot place themselves on the screen.
inline bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace vux
