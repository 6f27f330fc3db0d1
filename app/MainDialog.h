#pragma once
// CVUX_GMouseDlg: the program's one window. It has no controls of its own: the
// skin paints it, and pointer input is hit-tested against the skin's rows.

#include "app/Lifecycle.h"
#include "app/TrayIcon.h"
#include "ui/MainView.h"
#include "ui/VuxMenu.h"

#include <QFont>
#include <QMenu>
#include <QWidget>

#include <functional>
#include <memory>

namespace vux {

struct AppState;

struct Fonts {
    QFont main;  // English texts
    QFont small; // small texts of the painting
    QFont han;   // Chinese texts
};

// The window titles by language; other code finds the window by them.
QString windowTitleFor(bool english);
// The title (or tray tip) that says a macro recording runs.
QString recordingTitleFor(bool english);

// Whether a minimised window can be found again without a tray: X11 window
// managers and the Wayland sessions of GNOME and KDE (desktop names as in
// XDG_CURRENT_DESKTOP, a colon-separated list) list minimised windows; other
// Wayland compositors, such as sway and weston, show them nowhere.
bool minimisedWindowComesBack(bool wayland, const QString& currentDesktop);

// What the user is told, once, when the tray button finds no tray.
QString noTrayMessage(bool english, bool minimised);

// Command id of the window menu's About item.
inline constexpr int kSysCommandAbout = 16;

class CVUX_GMouseDlg : public QWidget, public CloseTarget, private MainWindowHost {
    Q_OBJECT
public:
    // The window's size while no mask picture gives it the skin's.
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 642;

    // hostAvailable: whether a tray host shows the icon (by default Qt asks the desktop).
    explicit CVUX_GMouseDlg(AppState& state, std::function<bool()> trayHostAvailable = {},
                            QWidget* parent = nullptr);
    ~CVUX_GMouseDlg() override;

    AppState& state() { return state_; }
    // The skin, its painting and the pointer rules live in the view.
    MainView& view() { return *view_; }
    // The macro editor's context menu and the tray menu, loaded for the language.
    OwnerDrawnMenus& menus() { return menus_; }
    // Applies the view's outline and size to the window (unshaped without a mask).
    void applyShape();
    const Fonts& fonts() const { return fonts_; }
    void createFonts();

    // Shown again as a new map in the normal state, where it was, raised and
    // active: from the tray, minimised or behind other windows.
    void restoreWindow();
    // The window back and the tray icon gone.
    void showFromTray();

    // Hidden in the tray. Where no tray host exists the user is told once, and
    // the window is minimised where the desktop can bring it back, else kept.
    void hideToTray() override;
    TrayIcon& tray() { return tray_; }
    // The tray menu's commands (show and exit, by the ids of either language).
    void trayCommand(int id);
    // The skinned tray menu at a screen point (the click on the icon).
    void showTrayMenu(QPoint at);
    // The two owner-drawn menus of the language, again on a language switch.
    void loadMenus(bool english);

    // The window menu (Alt+Space, right click on the header): minimise, close, About.
    void showWindowMenu(QPoint globalPos);
    // A window-menu command: kSysCommandAbout shows the About box.
    void sysCommand(int id);

    void switchToChinese() override;
    void switchToEnglish() override;

    // The macro page's object with the window's context menu, telling the window of recordings.
    void attachMacroPage();
    // Loads the user's macro file of the language and tells the user when it could not be read.
    void loadMacros();
    // The title says that a recording runs while the macro page is away.
    void showRecordingState() override;

    // The user's close: a recording ends, unsaved macro edits are saved or
    // dropped as the user answers (Cancel keeps the program running), then the
    // close sequence runs once; later calls do nothing.
    void closeProgram() override;
    // A close from a termination signal or the end of the session: the
    // recording ends, nothing is saved and nothing asked.
    void closeProgramUnasked();
    bool closed() const { return closed_; }

    // CloseTarget
    void removeTrayIcon() override;
    void destroyWindow() override;

    // A message box owned by the window, captioned with the program's name, with OK.
    void showMessage(const QString& text) override;
    bool askYesNo(const QString& text) override;

    // Runs on the window's thread whenever the window is destroyed, however it ends.
    std::function<void()> onClosed;

public slots:
    // Thread-safe: queued to the UI thread.
    void requestRepaint();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // MainWindowHost
    QWidget* widget() override { return this; }
    void repaintWindow() override { update(); }
    void repaintRegion(const QRegion& region) override { update(region); }
    void startWindowMove() override;
    void minimise() override;
    void openWebPage(const QUrl& url) override;
    void switchLanguage(bool english);
    bool onHeader(QPoint point) const;

    AppState& state_;
    Fonts fonts_;
    std::unique_ptr<MainView> view_;
    OwnerDrawnMenus menus_;
    TrayIcon tray_;
    bool closed_ = false;
    bool noTrayTold_ = false;
    // The tray menu opens over the window once it is drawn again (Wayland).
    bool trayMenuOnceDrawn_ = false;
};

} // namespace vux
