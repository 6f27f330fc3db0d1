#pragma once
// The close sequence, the one way the program ends on purpose: from the
// window's close, the tray menu's exit item, a start without the mouse, a
// termination signal or the end of the desktop session.

#include <cstdint>

namespace vux {

struct AppState;

// What the close sequence needs from the window.
class CloseTarget {
public:
    virtual ~CloseTarget() = default;
    virtual void removeTrayIcon() = 0;
    // Destroys the window; its event loop then ends with status 0.
    virtual void destroyWindow() = 0;
};

// Alt key-up events the close sends, so that no Alt a macro pressed stays down.
inline constexpr int kCloseAltReleases = 8;
inline constexpr uint8_t kVkMenu = 0x12;
// The desktop pointer speed the close leaves behind (no scaling).
inline constexpr int kClosePointerSpeed = 10;

// In order: eight Alt releases, the tray icon removed, the close notice to the
// mouse when its write channel is open, the pointer speed set to 10 where the
// desktop has that setting, the window destroyed. No setting is saved.
void closeProgram(AppState& state, CloseTarget& target);

} // namespace vux
