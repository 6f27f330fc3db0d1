#pragma once
// The rows of a skinned menu as its popup shows them: each caption as the
// style is asked to paint it, in the order a user walks them, every submenu's
// rows right after the row that opens it.

#include "ui/VuxMenu.h"

#include <QAction>
#include <QMenu>
#include <QString>

#include <vector>

namespace vux::test {

// The id of a row that opens a submenu; a separator's is kSeparatorItemId.
inline constexpr int kSubmenuItemId = -1;

struct MenuRow {
    QString text;
    int id = kSeparatorItemId;
};

inline void appendMenuRows(const QMenu& menu, std::vector<MenuRow>& rows) {
    for (const QAction* action : menu.actions()) {
        if (const QMenu* sub = action->menu()) {
            rows.push_back({action->text(), kSubmenuItemId});
            appendMenuRows(*sub, rows);
        } else {
            rows.push_back({action->text(),
                            action->isSeparator() ? kSeparatorItemId : action->data().toInt()});
        }
    }
}

// Row 0 is the popup itself, the bar's item that opens it (its title); then
// every row at every level. Nothing for a menu that loaded nothing.
inline std::vector<MenuRow> menuRows(const CVuxMenu& menu) {
    const QMenu& popup = *menu.popup();
    if (popup.title().isEmpty() && popup.actions().isEmpty())
        return {};
    std::vector<MenuRow> rows{{popup.title(), kSubmenuItemId}};
    appendMenuRows(popup, rows);
    return rows;
}

// The action a user chooses for a command id at any level, or null.
inline QAction* commandAction(const QMenu& menu, int id) {
    for (QAction* action : menu.actions()) {
        if (const QMenu* sub = action->menu()) {
            if (QAction* found = commandAction(*sub, id))
                return found;
        } else if (!action->isSeparator() && action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

inline QAction* commandAction(const CVuxMenu& menu, int id) {
    return commandAction(*menu.popup(), id);
}

} // namespace vux::test
