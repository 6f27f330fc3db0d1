#include "app/TrayIcon.h"

#include "ui/VuxMenu.h"

#include <QCursor>
#include <QSystemTrayIcon>

namespace vux {

TrayCommand trayCommandOf(int id) {
    switch (id) {
    case kTrayShowEnglish:
    case kTrayShowChinese:
        return TrayCommand::Show;
    case kTrayExitEnglish:
    case kTrayExitChinese:
        return TrayCommand::Exit;
    default:
        return TrayCommand::None;
    }
}

TrayIcon::TrayIcon(std::function<bool()> hostAvailable, QObject* parent)
    : QObject(parent), hostAvailable_(std::move(hostAvailable)) {
    if (!hostAvailable_)
        hostAvailable_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::hostAvailable() const {
    return hostAvailable_();
}

void TrayIcon::add(const QIcon& icon, const QString& tip) {
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        // No context menu of Qt's own: the right click arrives as Context and
        // the window shows its skinned tray menu at the pointer.
        connect(icon_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::DoubleClick && onDoubleClick)
                        onDoubleClick();
                    else if (reason == QSystemTrayIcon::Context && onMenuRequest)
                        onMenuRequest(QCursor::pos());
                });
    }
    // An icon already shown stays as it is: showing it again re-docks it.
    icon_->setToolTip(tip);
    if (!icon_->isVisible()) {
        icon_->setIcon(icon);
        icon_->show();
    }
    present_ = true;
}

void TrayIcon::remove() {
    if (icon_)
        icon_->hide();
    present_ = false;
}

} // namespace vux
