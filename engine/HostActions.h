#pragma once
// The button functions that start something on the desktop: the file
// manager's view of the computer, the screen lock, a calculator, a terminal.

#include <cstdint>
#include <string_view>

namespace vux {

class ProcessLauncher;
class ScreenSaver;

inline constexpr int32_t kFuncOpenComputer = 36;
inline constexpr int32_t kFuncLockSession = 37;
inline constexpr int32_t kFuncCalculator = 38;
inline constexpr int32_t kFuncTerminal = 39;

bool isHostAction(int32_t functionCode);

// Starts what the function stands for; a program that is missing or fails is
// passed over in silence. The lock asks the session's screen saver first
// (screenSaver may be null), and says on standard error when nothing locked.
void runHostAction(int32_t functionCode, ProcessLauncher& launcher,
                   ScreenSaver* screenSaver = nullptr);

// What standard error gets when no way of locking the screen worked.
inline constexpr std::string_view kLockFailedNote =
    "VUX_GMouse: the screen could not be locked: no screen saver on the session bus took the "
    "request, and neither \"loginctl lock-session\" nor \"xdg-screensaver lock\" worked\n";

} // namespace vux
