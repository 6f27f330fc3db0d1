#pragma once
// The function-choice menus of the main page. A click on a button's label opens
// the top-level menu (CMenuDlg) under the label: items 1..6 are functions,
// items 7..10 categories whose functions (or the user's macros) the
// second-level menu (CSubMenuDlg) shows beside it while the category is under
// the pointer. Both are skinned pop-ups (of the main window, and of the
// top-level menu) painted from the menu pictures and driven by the pointer; a
// choice writes the button's function code and closes them. Escape, a press
// outside them and hiding, minimising or closing the main window close them too.

#include "settings/ProfileSettings.h"
#include "ui/MainPainter.h"
#include "ui/SkinLayout.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

namespace vux {

struct AppState;

inline constexpr int kFirstLabelRow = 25; // label of button 1; button 8's is 32
inline constexpr int kLastLabelRow = 32;
inline constexpr int kMenuItems = 10;
inline constexpr int kMenuBands = 12;
inline constexpr int kSubMenuBands = 12;

// Writes code as the function of the button of label row editSlot. Some
// button must keep the left click: when none has code 1 afterwards, button 8
// gets it back if it was the one assigned, otherwise the next button gets it.
void chooseFunction(ProfileSettings& profile, int editSlot, int code);

// The category's item count (7: 9, 8: 6, 9: the macros, 10: 10) and the code
// of its sub-item d (1-based).
int subItemCountOf(int category, int macroCount);
int subItemCode(int category, int item);

// The first band 1..count of height itemHeight and width itemWidth holding
// point, or 255.
int bandAt(QPoint point, int itemWidth, int itemHeight, int count);

// The usable area of the screen at pos (or of the screen near is on).
QRect screenAreaAt(QPoint pos, const QWidget* near);

// Where a window of size sits at pos, moved back onto screen if it would leave it.
QPoint keepOnScreen(QPoint pos, QSize size, const QRect& screen);

// What the two menus share: pictures, band size, pointer tracking and painting.
class SkinMenuWindow : public QWidget {
    Q_OBJECT
public:
    int itemWidth() const { return itemWidth_; }
    int itemHeight() const { return itemHeight_; }
    // The visible size: the item bands and one pixel row below them; empty
    // when the mask picture is missing or there are no items.
    QSize visibleSize() const { return {itemWidth_, visibleHeight_}; }
    int hover() const { return hover_; }
    // Shows the menu at a screen position, moved back onto the screen if it
    // would leave it; an empty menu stays hidden.
    void placeAt(QPoint screenPos);

protected:
    SkinMenuWindow(AppState& state, const QString& pictureStem, int bandDivisor, QWidget* parent);
    void setItems(const QStringList& labels, int hitBands);

    virtual void hoverChanged() {}
    virtual void released() = 0;

    // The menu that opened this one when the event's point lies on it.
    SkinMenuWindow* openerUnder(const QMouseEvent& event) const;
    // Hands a pointer event over that menu to it; false when it is elsewhere.
    bool passToOpener(QMouseEvent* event);

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    AppState& state_;
    bool pressed_ = false;

private:
    QImage normal_;
    QImage over_;
    QImage down_;
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    int visibleHeight_ = 0;
    int hitBands_ = 0;
    QStringList labels_;
    int hover_ = kNoRow;
    int prevHover_ = 0;
};

class CMenuDlg : public SkinMenuWindow {
    Q_OBJECT
public:
    CMenuDlg(AppState& state, QWidget* mainWindow);

protected:
    void hoverChanged() override;
    void released() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CSubMenuDlg : public SkinMenuWindow {
    Q_OBJECT
public:
    CSubMenuDlg(AppState& state, CMenuDlg* menu, int category);
    int category() const { return category_; }

protected:
    void released() override;

private:
    int category_;
};

// The function menu of the button of label row (25..32), opened under that
// label in place of a menu that is open; the row becomes the one edited.
void openFunctionMenu(AppState& state, QWidget* window, const SkinLayout& layout,
                      const SkinFonts& fonts, int row);
// Closes both menus at once (hidden now, destroyed by the event loop).
void closeFunctionMenus(AppState& state);
// Destroys the menus when they asked to be closed (checked at every paint).
void serviceMenuCloseRequest(AppState& state);

} // namespace vux
