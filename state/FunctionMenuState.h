#pragma once
// State of the function-choice menus and the left-button warning. The window
// thread alone uses it.

#include <QObject>
#include <QPoint>
#include <QPointer>

namespace vux {

struct SkinLayout;
struct SkinFonts;

struct FunctionMenuState {
    QPoint popupPos;     // where the menu opens, in screen coordinates
    int menuHover = 255; // top-level item under the pointer, 1..12, or 255
    int subItemCount = 0;
    bool closeMenuRequest = false; // the main window destroys the menu at its next paint
    QPointer<QObject> menuDlg;     // CMenuDlg
    QPointer<QObject> subMenu;     // CSubMenuDlg
    QPointer<QObject> mainWindow;
    // The main window's, set when it opens a menu; they live as long as it does.
    const SkinLayout* layout = nullptr;
    const SkinFonts* fonts = nullptr;
};

} // namespace vux
