/*
 * Runs the main page's two-level function menus. openFunctionMenu opens a CMenuDlg under a
 * button's label, and that menu's hoverChanged opens a CSubMenuDlg beside it for categories 7..10.
 * Both share SkinMenuWindow, which sizes bands from the mask picture, tracks the pointer, paints
 * and hands events over the top menu to it. A choice goes through chooseFunction into the profile.
 * The shared FunctionMenuState holds both windows, the hovered item, the sub-item count and a
 * close request; closeFunctionMenus and serviceMenuCloseRequest tear them down.
 */
#include "ui/FunctionMenus.h"

#include "macros/MacroFile.h"
#include "settings/FunctionCodes.h"
#include "state/AppState.h"
#include "ui/SkinPictures.h"
#include "ui/WarningDlg.h"
#include "ui/WindowSystem.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace vux {

namespace {

// Labels are drawn white, and the one under the pointer red.
constexpr QColor kLabelColor{255, 255, 255};
constexpr QColor kHoverLabelColor{255, 0, 0};

// Pop-ups of the window that opened them, like the desktop's menus: the window
// system places them relative to that window (on Wayland only it can), they
// stay with it under a window manager, and the main window keeps the keyboard
// focus.
constexpr Qt::WindowFlags kMenuWindowFlags =
    Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;

// Joins the skins folder, the stem and the suffix; stem "menu" with "_mask.jpg" names
// "menu_mask.jpg" in that folder.
QString pictureOf(const AppState& state, const QString& stem, const char* look) {
    return state.shell.skinsFolder + QLatin1Char('/') + stem + QLatin1String(look);
}

// A default font when the menu state has no fonts yet; otherwise the main font for English and the
// han font for any other language.
QFont labelFont(const AppState& state) {
    const SkinFonts* fonts = state.menus.fonts;
    if (fonts == nullptr)
        return {};
    return state.shell.isEnglish != 0 ? fonts->main : fonts->han;
}

// Null when the object is already gone or is not a widget.
QWidget* widgetOf(const QPointer<QObject>& object) {
    return qobject_cast<QWidget*>(object.data());
}

// The window is hidden at once but deleted by the event loop, so this is usable from inside its
// own event handlers; the pointer is cleared in every case.
void destroyWindow(QPointer<QObject>& window) {
    if (QWidget* w = widgetOf(window)) {
        w->hide();
        w->deleteLater();
    }
    window = nullptr;
}

void repaintMainWindow(const AppState& state) {
    if (QWidget* w = widgetOf(state.menus.mainWindow))
        w->update();
}

} // namespace

// Row 27 makes button 2 (0-based); when it is the last button and none keeps the left click, the
// code just written is replaced by the left click.
void chooseFunction(ProfileSettings& profile, int editSlot, int code) {
    const int button = editSlot - kFirstLabelRow;
    if (button < 0 || button >= kButtonCount)
        return;
    profile.keyFunc[static_cast<std::size_t>(button)] = code;
    if (anyButtonHasLeftClick(profile))
        return;
    const int heir = button == kButtonCount - 1 ? button : button + 1;
    profile.keyFunc[static_cast<std::size_t>(heir)] = kLeftClickCode;
}

// Category 9 follows the macro count, held to 0..kMacroMax, so a negative count opens an empty sub
// menu.
int subItemCountOf(int category, int macroCount) {
    switch (category) {
    case 7:
        return 9;
    case 8:
        return 6;
    case 9:
        return std::clamp(macroCount, 0, kMacroMax);
    case 10:
        return 10;
    default:
        return 0;
    }
}

// Category 8, item 3 gives 23; category 10 and any other category fall to the 30 range.
int subItemCode(int category, int item) {
    switch (category) {
    case 7:
        return 10 + item;
    case 8:
        return 20 + item;
    case 9:
        return 40 + item;
    default:
        return 30 + item;
    }
}

// Bands are 1-based and stacked from y = 0: with itemHeight 20, y = 45 and x inside the width
// gives band 3; points left or right of the column give kNoRow.
int bandAt(QPoint p, int itemWidth, int itemHeight, int count) {
    for (int i = 1; i <= count; ++i)
        if (p.x() >= 0 && p.x() < itemWidth && p.y() >= (i - 1) * itemHeight &&
            p.y() < i * itemHeight)
            return i;
    return kNoRow;
}

// Tries the screen under pos, then near's screen, then the primary screen; an empty rectangle when
// there is no screen at all.
QRect screenAreaAt(QPoint pos, const QWidget* near) {
    QScreen* screen = QGuiApplication::screenAt(pos);
    if (screen == nullptr && near != nullptr)
        screen = near->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// QRect::right() is the last pixel column, hence the +1. With a screen 0..1919 and width 200, x =
// 1800 becomes 1720. A window bigger than the screen is pinned to its left or top edge.
QPoint keepOnScreen(QPoint pos, QSize size, const QRect& screen) {
    if (screen.isEmpty())
        return pos;
    const int x = std::max(screen.left(), std::min(pos.x(), screen.right() + 1 - size.width()));
    const int y = std::max(screen.top(), std::min(pos.y(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

// ---- the shared menu window

SkinMenuWindow::SkinMenuWindow(AppState& state, const QString& stem, int bandDivisor,
                               QWidget* parent)
    : QWidget(parent, kMenuWindowFlags), state_(state) {
    // paintEvent covers the whole visible area, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_DeleteOnClose);
    // Tracking gives move events without a pressed button, which is what drives hover.
    setMouseTracking(true);
    const QImage mask = loadSkinPicture(pictureOf(state, stem, "_mask.jpg"));
    // Without its mask the menu has no size: it stays empty and shows nothing.
    if (!mask.isNull()) {
        itemWidth_ = mask.width();
        // A mask 240 pixels high with 12 bands gives items 20 pixels high.
        itemHeight_ = mask.height() / bandDivisor;
    }
    normal_ = loadSkinPicture(pictureOf(state, stem, "_normal.jpg"));
    over_ = loadSkinPicture(pictureOf(state, stem, "_over.jpg"));
    down_ = loadSkinPicture(pictureOf(state, stem, "_down.jpg"));
}

void SkinMenuWindow::setItems(const QStringList& labels, int hitBands) {
    labels_ = labels;
    hitBands_ = hitBands;
    // Ten labels of 20 pixels give a height of 201. Zeroing the width as well keeps visibleSize
    // empty whether the mask or the labels are missing.
    visibleHeight_ = labels.isEmpty() || itemHeight_ <= 0
                         ? 0
                         : static_cast<int>(labels.size()) * itemHeight_ + 1;
    if (visibleHeight_ == 0)
        itemWidth_ = 0;
    setFixedSize(visibleSize());
}

void SkinMenuWindow::placeAt(QPoint pos) {
    // Wayland tells no window where it is: the compositor keeps the pop-up on
    // the output itself, relative to its parent.
    move(onWayland() ? pos : keepOnScreen(pos, visibleSize(), screenAreaAt(pos, parentWidget())));
    // A window of no size cannot be shown; an empty menu simply stays hidden.
    if (!visibleSize().isEmpty())
        show();
}

void SkinMenuWindow::paintEvent(QPaintEvent*) {
    // A copy of normal_; QImage detaches on the first write, so the stored picture stays
    // untouched.
    QImage frame = normal_.isNull() ? QImage(visibleSize(), QImage::Format_RGB32) : normal_;
    if (normal_.isNull())
        frame.fill(Qt::black);
    // The hovered band is copied from the same rectangle of the down picture while the left button
    // is held on this menu, else of the over picture.
    if (hover_ != kNoRow) {
        const QRect band(0, (hover_ - 1) * itemHeight_, itemWidth_, itemHeight_);
        blit(frame, band.topLeft(), pressed_ ? down_ : over_, band);
    }
    {
        QPainter p(&frame);
        p.setFont(labelFont(state_));
        for (int i = 1; i <= labels_.size(); ++i) {
            const SkinRect band{0, (i - 1) * itemHeight_, itemWidth_, itemHeight_};
            drawText(p, labels_[i - 1], band, true, i == hover_ ? kHoverLabelColor : kLabelColor);
        }
    }
    QPainter window(this);
    // Only the visible size is drawn, even when the normal picture is larger.
    window.drawImage(QRect(QPoint(0, 0), visibleSize()), frame, QRect(QPoint(0, 0), visibleSize()));
}

// Only a SkinMenuWindow parent counts: for the top-level menu the parent is the main window, so
// this always yields null there.
SkinMenuWindow* SkinMenuWindow::openerUnder(const QMouseEvent& event) const {
    if (rect().contains(event.position().toPoint()))
        return nullptr;
    auto* opener = qobject_cast<SkinMenuWindow*>(parentWidget());
    if (opener == nullptr || !opener->isVisible())
        return nullptr;
    const QPoint at = opener->mapFromGlobal(event.globalPosition().toPoint());
    return opener->rect().contains(at) ? opener : nullptr;
}

bool SkinMenuWindow::passToOpener(QMouseEvent* event) {
    SkinMenuWindow* opener = openerUnder(*event);
    if (opener == nullptr)
        return false;
    const QPointF at = opener->mapFromGlobal(event->globalPosition());
    // The copy carries the same buttons and modifiers, with a local position recomputed for the
    // opener, and is delivered synchronously.
    QMouseEvent moved(event->type(), at, event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers());
    QCoreApplication::sendEvent(opener, &moved);
    return true;
}

void SkinMenuWindow::keyPressEvent(QKeyEvent* event) {
    // While a pop-up is open the keyboard reaches the newest one, whichever
    // window the key was typed into: Escape closes both menus from either.
    if (event->key() == Qt::Key_Escape)
        closeFunctionMenus(state_);
    else
        QWidget::keyPressEvent(event);
}

void SkinMenuWindow::mouseMoveEvent(QMouseEvent* event) {
    // The open pop-up receives every pointer event; those over the menu that
    // opened it belong to that menu.
    if (passToOpener(event))
        return;
    // hitBands_ limits the bands that can be hovered; hoverChanged runs only when the band
    // changes, not on every move.
    hover_ = bandAt(event->position().toPoint(), itemWidth_, itemHeight_, hitBands_);
    if (hover_ != prevHover_) {
        prevHover_ = hover_;
        update();
        hoverChanged();
    }
}

void SkinMenuWindow::mousePressEvent(QMouseEvent* event) {
    if (passToOpener(event))
        return;
    if (!rect().contains(event->position().toPoint())) {
        // A press anywhere else closes the menus, as the desktop's menus do.
        closeFunctionMenus(state_);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Makes paintEvent use the down picture and arms mouseReleaseEvent.
    pressed_ = true;
    update();
}

void SkinMenuWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (passToOpener(event))
        return;
    // A release only counts after a left press on this same menu.
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    update();
    released();
}

// ---- the top-level menu

CMenuDlg::CMenuDlg(AppState& state, QWidget* mainWindow)
    : SkinMenuWindow(state, QStringLiteral("menu"), kMenuItems, mainWindow) {
    // The object name and title are set to the same fixed string.
    setObjectName(QStringLiteral("MainMenuDlg"));
    setWindowTitle(QStringLiteral("MainMenuDlg"));
    QStringList labels;
    // Item i takes funStrings[i] for i in 1..10; without a layout the labels are empty.
    const SkinLayout* layout = state.menus.layout;
    for (int i = 1; i <= kMenuItems; ++i)
        labels << (layout != nullptr ? layout->funStrings[static_cast<std::size_t>(i)] : QString());
    setItems(labels, kMenuBands);
    state.menus.menuHover = kNoRow;
    // The filter lets eventFilter see the main window hiding, closing or being minimised.
    if (mainWindow != nullptr)
        mainWindow->installEventFilter(this);
}

// Each hover change destroys the old sub menu first, so at most one exists; only items 7..10 open
// a new one.
void CMenuDlg::hoverChanged() {
    FunctionMenuState& m = state_.menus;
    m.menuHover = hover();
    destroyWindow(m.subMenu);
    if (m.menuHover < 7 || m.menuHover > 10)
        return;
    // The sub menu's constructor sets m.subItemCount, which case 9 below reads.
    auto* sub = new CSubMenuDlg(state_, this, m.menuHover);
    m.subMenu = sub;
    const QPoint r = mapToGlobal(QPoint(0, 0));
    const int h = itemHeight();
    int y = r.y();
    switch (m.menuHover) {
    case 7:
        y -= h;
        break;
    case 8:
        y += 2 * h;
        break;
    case 9:
        // Four macros move the macro menu five bands down from the top menu's top edge.
        y += (9 - m.subItemCount) * h;
        break;
    default:
        break;
    }
    int x = r.x() + itemWidth();
    // Where there is no room to the right, the sub menu opens to the left.
    const QRect screen = screenAreaAt(QPoint(x, y), this);
    // The room check uses the available area of the screen at the intended position.
    if (!screen.isEmpty() && x + sub->visibleSize().width() > screen.right() + 1)
        x = r.x() - sub->visibleSize().width();
    sub->placeAt(QPoint(x, y));
}

void CMenuDlg::released() {
    const int item = state_.menus.menuHover;
    // Items 1..6 are themselves function codes; category items do nothing on release.
    if (item < 1 || item > 6)
        return;
    // Writes through the edit slot set by openFunctionMenu.
    chooseFunction(state_.profile, state_.shell.editSlot, item);
    repaintMainWindow(state_);
    closeFunctionMenus(state_);
}

bool CMenuDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Hide:
        case QEvent::Close:
            closeFunctionMenus(state_);
            break;
        case QEvent::WindowStateChange:
            if (parentWidget()->isMinimized())
                closeFunctionMenus(state_);
            break;
        default:
            break;
        }
    }
    // Events are never swallowed; the main window still handles them.
    return SkinMenuWindow::eventFilter(watched, event);
}

// ---- the second-level menu

CSubMenuDlg::CSubMenuDlg(AppState& state, CMenuDlg* menu, int category)
    : SkinMenuWindow(state, QStringLiteral("advanced menu"), kSubMenuBands, menu),
      category_(category) {
    setObjectName(QStringLiteral("SubMenuDlg"));
    setWindowTitle(QStringLiteral("SubMenuDlg"));
    FunctionMenuState& m = state.menus;
    const int macroCount = state.macros.macroCount;
    // Stored in the shared state so CMenuDlg::hoverChanged can place this menu by its height.
    m.subItemCount = subItemCountOf(category, macroCount);
    QStringList labels;
    for (int d = 1; d <= m.subItemCount; ++d) {
        // Macro labels come from the macro snapshots, 0-based, so sub-item d shows macro d-1.
        if (category == 9)
            labels << macroName(state.macros.snapshot(d - 1));
        else if (state.menus.layout != nullptr)
            labels << state.menus.layout
                          ->funStrings[static_cast<std::size_t>(subItemCode(category, d))];
        else
            labels << QString();
    }
    // Hit bands equal the item count, so the empty bands of the picture cannot be hovered or
    // chosen.
    setItems(labels, m.subItemCount);
    m.closeMenuRequest = false;
}

void CSubMenuDlg::released() {
    const int item = hover();
    if (item == kNoRow)
        return;
    // Category 9, item 2 writes code 42.
    chooseFunction(state_.profile, state_.shell.editSlot, subItemCode(category_, item));
    // The main window's next paint destroys the menus.
    state_.menus.closeMenuRequest = true;
    // Both menus are hidden now; the flag is acted on by serviceMenuCloseRequest.
    if (QWidget* menu = widgetOf(state_.menus.menuDlg))
        menu->hide();
    hide();
    repaintMainWindow(state_);
}

// The sub menu goes before the top-level menu that is its parent.
void closeFunctionMenus(AppState& state) {
    FunctionMenuState& m = state.menus;
    destroyWindow(m.subMenu);
    destroyWindow(m.menuDlg);
    m.menuHover = kNoRow;
    state.shell.menuOpen = 0;
}

// ---- the main window's entry points

void openFunctionMenu(AppState& state, QWidget* window, const SkinLayout& layout,
                      const SkinFonts& fonts, int row) {
    // Any open menu is closed first, so reopening on another label replaces it.
    closeFunctionMenus(state);
    if (row < kFirstLabelRow || row > kLastLabelRow)
        return;
    // The edit slot changes even when window is null.
    state.shell.editSlot = row;
    if (window == nullptr)
        return;
    FunctionMenuState& m = state.menus;
    m.mainWindow = window;
    // Pointers to the caller's layout and fonts are kept, so these must outlive the open menus.
    m.layout = &layout;
    m.fonts = &fonts;
    const SkinRect& r = layout.mainRects[static_cast<std::size_t>(row)];
    // The pop-up's corner is the bottom-left corner of the label, in screen coordinates.
    m.popupPos = window->mapToGlobal(QPoint(r.x, r.y + r.height));

    // When the check fails, WarningDlg runs modally; a cancel leaves no menu open and menuOpen
    // still 0.
    if (!anyButtonHasLeftClick(state.profile, row - kFirstLabelRow)) {
        WarningDlg warning(state, window);
        if (warning.exec() == kWarningCancel)
            return;
    }

    auto* menu = new CMenuDlg(state, window);
    m.menuDlg = menu;
    state.shell.menuOpen = 1;
    menu->placeAt(m.popupPos);
    // The pop-up takes the release of the press that opened it.
    state.view.buttonHeld = 0;
}

// The flag is cleared before closing, so a close that triggers another paint acts only once.
void serviceMenuCloseRequest(AppState& state) {
    if (!state.menus.closeMenuRequest)
        return;
    state.menus.closeMenuRequest = false;
    closeFunctionMenus(state);
}

} // namespace vux
