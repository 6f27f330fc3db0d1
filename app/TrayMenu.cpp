/*
 * Builds the tray menu for the chosen language: a title and two actions, each carrying as data the
 * command id that trayCommandOf maps to Show or Exit.
 */
#include "app/TrayMenu.h"

#include "app/TrayIcon.h"

namespace vux {

std::unique_ptr<QMenu> loadTrayMenu(bool english) {
    auto menu =
        std::make_unique<QMenu>(english ? QStringLiteral("Menu_Tray") : QStringLiteral("托盘菜单"));
    const auto item = [&](const QString& text, int id) { menu->addAction(text)->setData(id); };
    if (english) {
        item(QStringLiteral("Pencereyi Goster"), kTrayShowEnglish);
        item(QStringLiteral("Çıkış"), kTrayExitEnglish);
    } else {
        item(QStringLiteral("显示窗口   "), kTrayShowChinese);
        item(QStringLiteral("关闭驱动"), kTrayExitChinese);
    }
    return menu;
}

} // namespace vux
