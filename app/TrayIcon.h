#pragma once
// The notification-area icon: StatusNotifierItem where the desktop hosts one,
// XEmbed elsewhere (QSystemTrayIcon chooses). Present only while the window is
// hidden in the tray.

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class QIcon;
class QSystemTrayIcon;

namespace vux {

// The tray menu's commands (ids in ui/VuxMenu.h) by what they do.
enum class TrayCommand { None, Show, Exit };
TrayCommand trayCommandOf(int id);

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
    bool present() const { return present_; }

    // A double click on the icon.
    std::function<void()> onDoubleClick;
    // A right click (or the desktop's menu request) at the given screen point.
    std::function<void(QPoint)> onMenuRequest;

private:
    std::function<bool()> hostAvailable_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    bool present_ = false;
};

} // namespace vux
