#pragma once
// The notification-area icon: StatusNotifierItem where the desktop hosts one,
// XEmbed elsewhere (QSystemTrayIcon chooses). Present only while the window is
// hidden in the tray.
//
// A StatusNotifierItem panel draws the menu itself from the exported one (the
// show and exit commands with their captions) and sends a click as Activate;
// an XEmbed tray leaves the clicks to the program: a double click shows the
// window and a right click (press and release) asks for the skinned menu.

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace vux {

// The tray menu's commands (ids in ui/VuxMenu.h) by what they do.
enum class TrayCommand { None, Show, Exit };
TrayCommand trayCommandOf(int id);

// One command of the menu the desktop may draw for the icon.
struct TrayMenuEntry {
    QString text;
    int id = 0;
};

class TrayIcon : public QObject {
    Q_OBJECT
public:
    // hostAvailable says whether some tray host would show the icon; by default
    // QSystemTrayIcon::isSystemTrayAvailable.
    explicit TrayIcon(std::function<bool()> hostAvailable = {}, QObject* parent = nullptr);
    ~TrayIcon() override;

    bool hostAvailable() const;
    // Adds the icon (again); an icon already there gets the new icon and tip.
    void add(const QIcon& icon, const QString& tip);
    // Removes the icon; removing an icon that is not there does nothing.
    void remove();

    // The commands a panel shows in a menu of its own (exported over D-Bus).
    void setMenu(const std::vector<TrayMenuEntry>& entries);
    QMenu* exportedMenu() const { return exported_.get(); }

    // The icon asks for the window: a double click, or the panel's Activate.
    std::function<void()> onShowRequest;
    // A right click (or the panel's menu request) at the given screen point.
    std::function<void(QPoint)> onMenuRequest;
    // A command chosen in the panel's own menu.
    std::function<void(int)> onCommand;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchEmbeddedIcon();
    // Later, on this thread: a request may remove the icon whose event is
    // still being delivered.
    void post(std::function<void()> request);

    std::function<bool()> hostAvailable_;
    std::unique_ptr<QMenu> exported_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    // The XEmbed icon's own window, when the icon lives in an XEmbed tray.
    QObject* embedded_ = nullptr;
};

} // namespace vux
