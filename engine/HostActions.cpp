/*
 * Carries out the button functions numbered 36 to 39 by starting desktop programs through
 * ProcessLauncher. The screen lock first asks the session's screen saver, then falls back to the
 * lock commands and writes kLockFailedNote to standard error when none succeeded. The other three
 * each pick a list of candidate commands and hand it to the launcher, which tries them in order
 * with WhenMissing fallback.
 */
#include "engine/HostActions.h"

#include "platform/shell/ProcessLauncher.h"
#include "platform/shell/ScreenSaver.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

namespace vux {

namespace {

// File managers that show the computer's places and drives at computer:///
// (Nemo of Cinnamon, Caja of MATE); elsewhere the root folder is opened.
constexpr std::array<std::string_view, 3> kDesktopsWithComputerView{"X-Cinnamon", "Cinnamon",
                                                                    "MATE"};

// Chosen per call by desktopKnowsComputerView; both open their target through xdg-open.
const std::vector<LaunchCommand> kOpenComputerView{{"xdg-open", {"computer:///"}}};
const std::vector<LaunchCommand> kOpenRootFolder{{"xdg-open", {"/"}}};
const std::vector<LaunchCommand> kLockSession{{"loginctl", {"lock-session"}},
                                              {"xdg-screensaver", {"lock"}}};
const std::vector<LaunchCommand> kCalculators{
    {"gnome-calculator", {}}, {"kcalc", {}}, {"galculator", {}}, {"mate-calc", {}}, {"xcalc", {}}};
// The user's choice first (xdg-terminal-exec, then Debian's alternative),
// then the terminals of the desktops and the common stand-alone ones.
const std::vector<LaunchCommand> kTerminals{{"xdg-terminal-exec", {}},
                                            {"x-terminal-emulator", {}},
                                            {"ptyxis", {}},
                                            {"kgx", {}},
                                            {"gnome-terminal", {}},
                                            {"konsole", {}},
                                            {"xfce4-terminal", {}},
                                            {"mate-terminal", {}},
                                            {"lxterminal", {}},
                                            {"tilix", {}},
                                            {"alacritty", {}},
                                            {"kitty", {}},
                                            {"wezterm", {}},
                                            {"foot", {}},
                                            {"xterm", {}}};

// True when any name the launcher reports for the current desktop equals an entry of
// kDesktopsWithComputerView exactly, letter case included.
bool desktopKnowsComputerView(const ProcessLauncher& launcher) {
    for (const std::string& name : launcher.desktopNames())
        if (std::find(kDesktopsWithComputerView.begin(), kDesktopsWithComputerView.end(), name) !=
            kDesktopsWithComputerView.end())
            return true;
    return false;
}

} // namespace

bool isHostAction(int32_t functionCode) {
    // The four codes are consecutive, so a range check covers them: 36 opens the computer view, 39
    // a terminal.
    return functionCode >= kFuncOpenComputer && functionCode <= kFuncTerminal;
}

void runHostAction(int32_t functionCode, ProcessLauncher& launcher, ScreenSaver* screenSaver) {
    if (functionCode == kFuncLockSession) {
        if (screenSaver && screenSaver->lock())
            return;
        // loginctl is present on most systems but fails outside a logind
        // session; then the screensaver's own lock is tried.
        if (!launcher.launch(kLockSession, LaunchFallback::WhenFailed, kLockFailedNote))
            std::fwrite(kLockFailedNote.data(), 1, kLockFailedNote.size(), stderr);
        return;
    }
    struct Action {
        int32_t code;
        const std::vector<LaunchCommand>& candidates;
        LaunchFallback fallback;
    };
    // Built on every call, so the desktop check runs even when the code is not 36.
    const std::array<Action, 3> actions{{
        {kFuncOpenComputer,
         desktopKnowsComputerView(launcher) ? kOpenComputerView : kOpenRootFolder,
         LaunchFallback::WhenMissing},
        {kFuncCalculator, kCalculators, LaunchFallback::WhenMissing},
        {kFuncTerminal, kTerminals, LaunchFallback::WhenMissing},
    }};
    // A code outside the table, such as 37 which returned above, starts nothing.
    for (const Action& a : actions)
        if (a.code == functionCode)
            launcher.launch(a.candidates, a.fallback);
}

} // namespace vux
