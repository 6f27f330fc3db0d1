#pragma once
// The tray menu of the language: its show and exit items with the command ids
// of TrayIcon.h. Each item's id is its action's data.

#include <QMenu>

#include <memory>

namespace vux {

std::unique_ptr<QMenu> loadTrayMenu(bool english);

} // namespace vux
