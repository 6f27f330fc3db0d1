#pragma once
// CVuxMenu: one of the program's two pop-up menus (the macro editor's context
// menu and the tray menu), drawn in the skin's colours.
//
// A menu resource is a bar with one popup; `popup()` is that popup, a QMenu
// whose items, submenus, keyboard navigation and placement at screen edges are
// Qt's own, and whose items are measured and drawn by MenuItemPainter. A
// command item carries its id as the action's data.
//
// Use:
//   OwnerDrawnMenus menus;                 // owned by the main window
//   loadMenus(menus, english);             // at start-up and on a language switch
//   connect(&menus.trayMenu, &CVuxMenu::commandTriggered, ..., handler(int id));
//   menus.trayMenu.popup()->popup(QCursor::pos());
// `popup()` is the same QMenu object for the menu's whole life, so a tray icon
// can hold it; a reload only replaces its items.

#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>

class QMenu;
class QStyle;

namespace vux {

// Menu resources by language.
inline constexpr int kContextMenuEnglish = 154;
inline constexpr int kContextMenuChinese = 161;
inline constexpr int kTrayMenuEnglish = 157;
inline constexpr int kTrayMenuChinese = 162;

// Commands of the tray menu.
inline constexpr int kTrayShowEnglish = 32801;
inline constexpr int kTrayExitEnglish = 32800;
inline constexpr int kTrayShowChinese = 32837;
inline constexpr int kTrayExitChinese = 32838;

// The id of a resource line that is a separator, not a command.
inline constexpr int32_t kSeparatorItemId = 0;

// One line of a menu resource: level 0 is the bar's popup, 1 its items, 2 and
// 3 the items of their submenus. An item followed by a deeper line opens a
// submenu (its id is ignored).
struct MenuResourceLine {
    int level = 0;
    const char16_t* caption = u"";
    int32_t id = kSeparatorItemId;
};

// The lines of a resource; empty for an id the program does not have.
std::span<const MenuResourceLine> menuResource(int resourceId);

class CVuxMenu : public QObject {
    Q_OBJECT
public:
    explicit CVuxMenu(QObject* parent = nullptr);
    ~CVuxMenu() override;

    // Lets go of the previous items and loads a resource; an unknown id leaves
    // the popup empty.
    void load(int resourceId);
    void load(std::span<const MenuResourceLine> lines);

    // The popup to show; never null.
    QMenu* popup() const;

signals:
    // A command item was chosen (by pointer or keyboard).
    void commandTriggered(int id);

private:
    std::unique_ptr<QStyle> style_;
    std::unique_ptr<QMenu> popup_;
};

struct OwnerDrawnMenus {
    CVuxMenu contextMenu; // the macro editor's event list
    CVuxMenu trayMenu;
};

// Both menus of the language: 154 and 157 in English, 161 and 162 in Chinese.
void loadMenus(OwnerDrawnMenus& menus, bool english);

} // namespace vux
