#include "app/Lifecycle.h"

#include "device/CommandReports.h"
#include "platform/desktop/DesktopSettings.h"
#include "platform/input/InputInjector.h"
#include "state/AppState.h"

namespace vux {

void closeProgram(AppState& state, CloseTarget& target) {
    if (InputInjector* injector = state.platform.injector)
        for (int i = 0; i < kCloseAltReleases; ++i)
            injector->keybdEvent(kVkMenu, 0, kKeyEventKeyUp);
    target.removeTrayIcon();
    // Sent only while the write channel is open; the report builder checks it.
    sendCloseNotice(state);
    if (DesktopSettings* desktop = state.platform.desktop)
        if (desktop->pointerSpeed())
            desktop->setPointerSpeed(kClosePointerSpeed);
    target.destroyWindow();
}

} // namespace vux
