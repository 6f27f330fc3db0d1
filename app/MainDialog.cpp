#include "app/MainDialog.h"

#include "app/AboutDialog.h"
#include "app/AppIcon.h"
#include "app/Startup.h"
#include "macros/MacroFile.h"
#include "platform/shell/ProcessLauncher.h"
#include "state/AppState.h"
#include "ui/MacroPage.h"
#include "ui/ProgramMessage.h"
#include "ui/SkinFont.h"
#include "ui/WindowSystem.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <vector>

namespace vux {

QString windowTitleFor(bool english) {
    return english ? QStringLiteral("TESK GAMING MOUSE")
                   : QStringLiteral("Vand Rox宏编程游戏鼠标驱动");
}

bool minimisedWindowComesBack(bool wayland, const QString& currentDesktop) {
    if (!wayland)
        return true;
    for (const QString& name : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString noTrayMessage(bool english, bool minimised) {
    if (english)
        return minimised ? QStringLiteral("This desktop has no notification area (tray), so the "
                                          "window is minimised instead. Starting VUX_GMouse again "
                                          "brings it back.")
                         : QStringLiteral("This desktop has no notification area (tray), so the "
                                          "window stays open. Whenever it is out of sight, "
                                          "starting VUX_GMouse again brings it back.");
    return minimised ? QStringLiteral(
                           "此桌面没有通知区域（托盘），窗口已最小化。再次启动程序即可恢复窗口。")
                     : QStringLiteral(
                           "此桌面没有通知区域（托盘），窗口保持打开。再次启动程序即可恢复窗口。");
}

QString recordingTitleFor(bool english) {
    return windowTitleFor(english) +
           (english ? QStringLiteral(" – recording a macro") : QStringLiteral(" – 正在录制宏"));
}

CVUX_GMouseDlg::CVUX_GMouseDlg(AppState& state, std::function<bool()> trayHostAvailable,
                               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), state_(state),
      view_(std::make_unique<MainView>(state, static_cast<MainWindowHost&>(*this))),
      tray_(std::move(trayHostAvailable)) {
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    prepareShapedWindow(*this);
    setMouseTracking(true);
    setWindowIcon(appIcon());
    tray_.onShowRequest = [this] { showFromTray(); };
    tray_.onMenuRequest = [this](QPoint at) { showTrayMenu(at); };
    tray_.onCommand = [this](int id) { trayCommand(id); };
    // The skinned tray menu belongs to the window, also while the window is
    // hidden: a menu of no window becomes a window of its own on Wayland.
    QMenu* trayPopup = menus_.trayMenu.popup();
    trayPopup->setParent(this, trayPopup->windowFlags());
    connect(&menus_.trayMenu, &CVuxMenu::commandTriggered, this,
            [this](int id) { trayCommand(id); });
}

CVUX_GMouseDlg::~CVUX_GMouseDlg() = default;

void CVUX_GMouseDlg::createFonts() {
    // "segoeui" and "宋体" are asked for first; fontconfig resolves them to the
    // closest installed faces, with DejaVu and WenQuanYi as the known fallbacks.
    const QStringList latin{QStringLiteral("segoeui"), QStringLiteral("Segoe UI"),
                            QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")};
    const QStringList han{QStringLiteral("宋体"), QStringLiteral("SimSun"),
                          QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")};
    fonts_.main = skinFont(latin, 14, 6);
    fonts_.small = skinFont(latin, 12, 5);
    fonts_.han = skinFont(han, 12, 6);
    view_->setFonts({fonts_.main, fonts_.small, fonts_.han});
}

void CVUX_GMouseDlg::applyShape() {
    const WindowShape& shape = view_->shape();
    if (shape.shaped()) {
        // The window is as large as its skin: no band beyond the picture for
        // the desktop to place and centre.
        setFixedSize(shape.width, shape.height);
        setMask(shape.window);
    } else {
        setFixedSize(kWidth, kHeight);
        clearMask();
    }
}

void CVUX_GMouseDlg::restoreWindow() {
    // A new map in the normal state rather than un-minimising: window managers
    // race a state change against the map (the window stayed iconic), and on
    // Wayland a hidden or minimised window can only come back as a new one.
    const QPoint at = pos();
    hide();
    // Mapped where it was: a position of the program's own, which the
    // window manager keeps, rather than one it picks for a new window.
    if (QWindow* w = windowHandle())
        w->setPosition(at);
    showNormal();
    raise();
    activateWindow();
}

void CVUX_GMouseDlg::requestRepaint() {
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void CVUX_GMouseDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const WindowShape& shape = view_->shape();
    paintThroughShape(painter, *this, shape.shaped() ? shape.window : QRegion());
    view_->paint(painter);
    if (trayMenuOnceDrawn_) {
        trayMenuOnceDrawn_ = false;
        // Queued: the picture reaches the compositor when this returns.
        QMetaObject::invokeMethod(
            this, [this] { menus_.trayMenu.popup()->popup(mapToGlobal(rect().center())); },
            Qt::QueuedConnection);
    }
}

void CVUX_GMouseDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A click acts on the row under it even when no motion came first: a
    // window mapped again under a resting pointer gets none.
    view_->mouseMove(at);
    if (event->button() == Qt::LeftButton)
        view_->leftButtonDown(at);
    else if (event->button() == Qt::RightButton && onHeader(at))
        showWindowMenu(event->globalPosition().toPoint());
    else
        QWidget::mousePressEvent(event);
}

void CVUX_GMouseDlg::mouseReleaseEvent(QMouseEvent* event) {
    view_->mouseMove(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        view_->leftButtonUp(event->position().toPoint());
    else
        QWidget::mouseReleaseEvent(event);
}

void CVUX_GMouseDlg::mouseMoveEvent(QMouseEvent* event) {
    view_->mouseMove(event->position().toPoint());
}

void CVUX_GMouseDlg::startWindowMove() {
    if (QWindow* w = windowHandle())
        w->startSystemMove();
}

void CVUX_GMouseDlg::minimise() {
    showMinimized();
}

void CVUX_GMouseDlg::hideToTray() {
    if (!tray_.hostAvailable()) {
        const bool minimise =
            minimisedWindowComesBack(onWayland(), qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
        if (!noTrayTold_) {
            noTrayTold_ = true;
            const QString told = noTrayMessage(state_.shell.isEnglish != 0, minimise);
            if (minimise && onWayland()) {
                // Closing a notice of the window hands the activation back to
                // the window, and KWin un-minimises an activated window: the
                // window goes first and the notice stands on its own.
                showMinimized();
                openProgramMessage(nullptr, told);
                return;
            }
            QMessageBox* box = openProgramMessage(this, told);
            if (minimise)
                connect(box, &QDialog::finished, this, [this] { showMinimized(); });
            return;
        }
        if (minimise)
            showMinimized();
        return;
    }
    // Hidden only: minimising first leaves the window iconic for the window
    // manager, which a later map may keep.
    const bool english = state_.shell.isEnglish != 0;
    tray_.add(appIcon(),
              state_.macroEditor.recording ? recordingTitleFor(english) : windowTitleFor(english));
    hide();
}

void CVUX_GMouseDlg::removeTrayIcon() {
    tray_.remove();
}

void CVUX_GMouseDlg::showFromTray() {
    // The icon is there only while the window is hidden.
    removeTrayIcon();
    restoreWindow();
}

void CVUX_GMouseDlg::trayCommand(int id) {
    switch (trayCommandOf(id)) {
    case TrayCommand::Show:
        showFromTray();
        break;
    case TrayCommand::Exit:
        closeProgram();
        break;
    case TrayCommand::None:
        break;
    }
}

void CVUX_GMouseDlg::loadMenus(bool english) {
    vux::loadMenus(menus_, english);
    // The panels that draw the tray menu themselves get the same commands
    // with the same captions.
    std::vector<TrayMenuEntry> entries;
    for (const QAction* action : menus_.trayMenu.popup()->actions())
        if (action->menu() == nullptr && !action->isSeparator())
            entries.push_back({action->text(), action->data().toInt()});
    tray_.setMenu(entries);
}

void CVUX_GMouseDlg::showTrayMenu(QPoint at) {
    if (onWayland() && !isVisible()) {
        // A Wayland pop-up opens from a window on screen, and where the panel
        // is, is not the program's to know: the window comes back, as the
        // menu's show item would bring it, and the menu opens over it once
        // the window is drawn.
        trayMenuOnceDrawn_ = true;
        showFromTray();
        return;
    }
    // Its top-left corner at the click; popup() keeps it inside the screen.
    menus_.trayMenu.popup()->popup(at);
}

bool CVUX_GMouseDlg::onHeader(QPoint point) const {
    // The header is the strip above the page tabs.
    const SkinRect& tabs = view_->layout().mainRects[9];
    const int bottom = tabs.height > 0 ? tabs.y : 50;
    return point.y() >= 0 && point.y() < bottom;
}

void CVUX_GMouseDlg::showWindowMenu(QPoint globalPos) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Mi&nimize"), this, [this] { minimise(); });
    menu.addAction(QStringLiteral("&Close"), this, [this] { closeProgram(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("&About VUX_GMouse..."), this,
                   [this] { sysCommand(kSysCommandAbout); });
    menu.exec(globalPos);
}

void CVUX_GMouseDlg::sysCommand(int id) {
    if ((id & 0xFFF0) == kSysCommandAbout) {
        CAboutDlg about(this);
        about.exec();
    }
}

void CVUX_GMouseDlg::switchToChinese() {
    switchLanguage(false);
}

void CVUX_GMouseDlg::switchToEnglish() {
    switchLanguage(true);
}

void CVUX_GMouseDlg::switchLanguage(bool english) {
    // The table is about to be replaced by the other language's macros.
    if (!settleMacros(state_, this, true))
        return;
    ShellState& shell = state_.shell;
    shell.isEnglish = english ? 1 : 0;
    storeLanguage(state_, english);
    // Layouts in their fixed order (main, DPI/light, macro page, then the
    // warning); the window keeps the shape it was given at start-up.
    view_->loadSkinLayouts();
    view_->loadWarningSkin();
    loadMacros();
    if (state_.view.viewMode == kPageMacro) {
        macroLanguageChanged(state_);
        update();
    }
    loadMenus(english);
    showRecordingState();
    update();
}

void CVUX_GMouseDlg::attachMacroPage() {
    MacroPage& page = MacroPage::of(state_, this);
    page.contextMenu = &menus_.contextMenu;
    page.recordingChanged = [this] { showRecordingState(); };
}

void CVUX_GMouseDlg::loadMacros() {
    const MacroFileStatus status = loadUserMacroFile(state_);
    if (status != MacroFileStatus::Loaded)
        showMessage(macroFileMessage(status, state_.shell.macroFilePath.get(),
                                     state_.shell.isEnglish != 0, false));
}

void CVUX_GMouseDlg::showRecordingState() {
    const bool english = state_.shell.isEnglish != 0;
    const bool away = state_.macroEditor.recording && state_.view.viewMode != kPageMacro;
    setWindowTitle(away ? recordingTitleFor(english) : windowTitleFor(english));
}

void CVUX_GMouseDlg::openWebPage(const QUrl& url) {
    if (ProcessLauncher* launcher = state_.platform.launcher) {
        const LaunchCommand open{"xdg-open", {url.toString().toStdString()}};
        launcher->launch({&open, 1}, LaunchFallback::WhenMissing);
        return;
    }
    QDesktopServices::openUrl(url);
}

void CVUX_GMouseDlg::showMessage(const QString& text) {
    // Once closed the program is ending: a box would only flash and vanish
    // (another missing layout file of the same start-up, for one).
    if (closed_)
        return;
    showProgramMessage(this, text);
}

bool CVUX_GMouseDlg::askYesNo(const QString& text) {
    return askProgramQuestion(this, text, state_.shell.isEnglish != 0);
}

void CVUX_GMouseDlg::closeProgram() {
    if (closed_ || !settleMacros(state_, this, true))
        return;
    vux::closeProgram(state_, *this);
}

void CVUX_GMouseDlg::closeProgramUnasked() {
    if (closed_)
        return;
    settleMacros(state_, this, false);
    vux::closeProgram(state_, *this);
}

void CVUX_GMouseDlg::destroyWindow() {
    closed_ = true;
    hide();
    if (onClosed)
        onClosed();
}

void CVUX_GMouseDlg::closeEvent(QCloseEvent* event) {
    // The window manager's close (Alt+F4, the task bar) ends the program the
    // one way, unless the user keeps unsaved macros open.
    closeProgram();
    if (closed_)
        event->accept();
    else
        event->ignore();
}

void CVUX_GMouseDlg::leaveEvent(QEvent* event) {
    view_->mouseLeave();
    QWidget::leaveEvent(event);
}

void CVUX_GMouseDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::AltModifier) {
        showWindowMenu(mapToGlobal(QPoint(0, 0)));
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vux
