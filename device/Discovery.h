#pragma once

#include "platform/hid/HidBackend.h"

#include <cstdint>

namespace vux {

struct AppState;

// At most this many interface indices are examined by one search.
inline constexpr int kMaxInterfaceIndex = 100;

// Looks for the mouse's read and write channels; returns connected (0 or 1):
// the match result of the last interface examined.
uint8_t discoverDevice(AppState& state);

// True when the notice names the mouse's interface path, letter case aside.
bool matchesDevicePath(const AppState& state, const hid::DeviceChange& change);

// The command of the README that lets the user at the seat open the mouse.
inline constexpr const char* kUdevRuleCommand =
    "sudo install -m 644 packaging/udev/70-vux-gmouse.rules /etc/udev/rules.d/ && "
    "sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw";

// What the user is told when a channel of the mouse cannot be opened for want
// of permission: the cause and the command that mends it.
QString accessDeniedMessage();

// True once per run, after a search that could not open a channel of the
// mouse for want of permission: the caller tells the user.
bool takeAccessDeniedNotice(AppState& state);

enum class DeviceChangeOutcome {
    None,
    MouseRemoved, // the program must end: tray icon removed, window destroyed
};

// The window's reaction to a hot-plug notice: an arrival of the known path
// searches again while not connected; its removal disconnects.
DeviceChangeOutcome handleDeviceChange(AppState& state, const hid::DeviceChange& change);

} // namespace vux
