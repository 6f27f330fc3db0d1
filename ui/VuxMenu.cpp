/*
 * Builds the program's pop-up menus from static resource tables and draws them in the skin's
 * colours. menuResource maps a resource id to one of four tables. CVuxMenu::load turns a table
 * into QMenu items and submenus on one popup that lives as long as the CVuxMenu. Every menu it
 * makes shares a single SkinMenuStyle, which hands item measuring and painting to MenuItemPainter
 * and removes Qt's own margins and frame. Each command item emits commandTriggered with its id.
 */
#include "ui/VuxMenu.h"

#include "ui/MenuItemPainter.h"

#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <vector>

namespace vux {

namespace {

// The macro editor's context menu: insert a mouse-button press or release
// before or after the line, change a delay, delete an event.
constexpr MenuResourceLine kContextEnglish[] = {
    {0, u"MENU_CN"},       {1, u"Insert before"},     {2, u"Left button"},   {3, u"Down", 32802},
    {3, u"Up", 32803},     {2, u"Right button"},      {3, u"Down", 32804},   {3, u"Up", 32805},
    {2, u"Middle button"}, {3, u"Down", 32806},       {3, u"Up", 32807},     {1, u"Insert after"},
    {2, u"Left button"},   {3, u"Down", 32809},       {3, u"Up", 32810},     {2, u"Right button"},
    {3, u"Down", 32811},   {3, u"Up", 32812},         {2, u"Middle button"}, {3, u"Down", 32813},
    {3, u"Up", 32814},     {1, u"Edit delay", 32780}, {1, u"Delete", 32781},
};

// The same tree as the English table, with its own command ids.
constexpr MenuResourceLine kContextChinese[] = {
    {0, u"插入菜单"},        {1, u"项前插入    "},   {2, u"左键    "},
    {3, u"向下    ", 32817}, {3, u"向上", 32818},    {2, u"右键"},
    {3, u"向下    ", 32820}, {3, u"向上", 32821},    {2, u"中键"},
    {3, u"向下    ", 32823}, {3, u"向上", 32824},    {1, u"项后插入"},
    {2, u"左键   "},         {3, u"向下  ", 32829},  {3, u"向上", 32830},
    {2, u"右键   "},         {3, u"向下   ", 32831}, {3, u"向上", 32832},
    {2, u"中键   "},         {3, u"向下   ", 32833}, {3, u"向上", 32834},
    {1, u"修改延迟", 32835}, {1, u"删除", 32836},
};

// A flat menu: one level-1 command per line, with no submenus.
constexpr MenuResourceLine kTrayEnglish[] = {
    {0, u"Menu_Tray"},
    {1, u"Show window", kTrayShowEnglish},
    {1, u"Exit", kTrayExitEnglish},
};

constexpr MenuResourceLine kTrayChinese[] = {
    {0, u"托盘菜单"},
    {1, u"显示窗口   ", kTrayShowChinese},
    {1, u"关闭驱动", kTrayExitChinese},
};

// Qt's menu with every item measured and drawn by MenuItemPainter, and no
// margins or frame of its own, so the items tile the popup.
class SkinMenuStyle : public QProxyStyle {
public:
    // Zero panel width, margins and desktop frame, so the items fill the popup edge to edge.
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    // Item width is the painter's own measure plus kMenuColumnRoom. Any other contents type, or an
    // option that is not a menu item, keeps Qt's size.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
                return menuItemSize(item->text,
                                    item->menuItemType == QStyleOptionMenuItem::Separator) +
                       QSize(kMenuColumnRoom, 0);
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                MenuItemLook look;
                look.text = item->text;
                look.separator = item->menuItemType == QStyleOptionMenuItem::Separator;
                look.submenu = item->menuItemType == QStyleOptionMenuItem::SubMenu;
                look.selected = (item->state & State_Selected) != 0;
                painter->setFont(item->font);
                paintMenuItem(*painter, item->rect, look);
                return;
            }
        }
        // The part of the popup not covered by items gets the same colour as the item bars, so no
        // gap shows.
        if (element == CE_MenuEmptyArea) {
            painter->fillRect(option->rect, kItemBarColor);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelMenu) {
            painter->fillRect(option->rect, kItemBarColor);
            return;
        }
        // Drawing nothing here leaves the menu without a frame.
        if (element == PE_FrameMenu)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

// Each non-empty result spans one of the static tables above, so it stays valid for the whole
// program.
std::span<const MenuResourceLine> menuResource(int resourceId) {
    switch (resourceId) {
    case kContextMenuEnglish:
        return kContextEnglish;
    case kContextMenuChinese:
        return kContextChinese;
    case kTrayMenuEnglish:
        return kTrayEnglish;
    case kTrayMenuChinese:
        return kTrayChinese;
    default:
        return {};
    }
}

// style_ is declared before popup_, so it is destroyed after it, and the menus never outlive the
// style they use.
CVuxMenu::CVuxMenu(QObject* parent)
    : QObject(parent), style_(std::make_unique<SkinMenuStyle>()),
      popup_(std::make_unique<QMenu>()) {
    popup_->setStyle(style_.get());
}

// Defined here, where the style's full type is known, because the header only forward-declares
// QStyle for the unique_ptr.
CVuxMenu::~CVuxMenu() = default;

QMenu* CVuxMenu::popup() const {
    return popup_.get();
}

void CVuxMenu::load(int resourceId) {
    load(menuResource(resourceId));
}

void CVuxMenu::load(std::span<const MenuResourceLine> lines) {
    popup_->hide();
    popup_->clear();
    // clear() removes only the actions. Submenus are created as children of popup_, so they are
    // deleted here, and their own nested submenus go with them.
    qDeleteAll(popup_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    popup_->setTitle(QString());
    // A resource must start with its level-0 line. Otherwise the popup stays empty and has no
    // title.
    if (lines.empty() || lines.front().level != 0)
        return;
    popup_->setTitle(QString::fromUtf16(lines.front().caption));

    // The menu at each level while the lines are read; a line deeper than the
    // one before turns that one into a submenu.
    std::vector<QMenu*> open{popup_.get()};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const MenuResourceLine& line = lines[i];
        // Level 0, or a level more than one below the deepest open menu, is skipped. For example,
        // a level-3 line right after a level-1 command finds only one menu open and is dropped.
        if (line.level < 1 || static_cast<std::size_t>(line.level) > open.size())
            continue; // a line that skips a level has no menu to go into
        // Going back to a shallower level drops the deeper menus. In the English context menu,
        // "Right button" at level 2 after a level-3 "Up" trims the list from three menus to two,
        // so it lands in the "Insert before" submenu.
        open.resize(static_cast<std::size_t>(line.level));
        QMenu* parent = open.back();
        const QString caption = QString::fromUtf16(line.caption);
        // Only the next line decides. An item followed by a deeper line becomes a submenu, and its
        // id is never used.
        const bool opensSubmenu = i + 1 < lines.size() && lines[i + 1].level > line.level;
        if (opensSubmenu) {
            auto* sub = new QMenu(caption, parent);
            sub->setStyle(style_.get());
            parent->addMenu(sub);
            open.push_back(sub);
        } else {
            QAction* action = parent->addAction(caption);
            action->setData(line.id);
            // A leaf line with id 0 becomes a separator that emits nothing. Any other id is copied
            // into the lambda, and the connection's context is this menu object.
            if (line.id != kSeparatorItemId) {
                const int id = line.id;
                connect(action, &QAction::triggered, this,
                        [this, id] { emit commandTriggered(id); });
            } else {
                action->setSeparator(true);
            }
        }
    }
}

// The language switch reloads both menus in place, so any object holding a popup() keeps a valid
// pointer.
void loadMenus(OwnerDrawnMenus& menus, bool english) {
    menus.contextMenu.load(english ? kContextMenuEnglish : kContextMenuChinese);
    menus.trayMenu.load(english ? kTrayMenuEnglish : kTrayMenuChinese);
}

} // namespace vux
