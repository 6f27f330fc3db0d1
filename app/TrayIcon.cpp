#include "app/TrayIcon.h"

#include "ui/VuxMenu.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QWidget>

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
    : QObject(parent), hostAvailable_(std::move(hostAvailable)),
      exported_(std::make_unique<QMenu>()) {
    if (!hostAvailable_)
        hostAvailable_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::hostAvailable() const {
    return hostAvailable_();
}

void TrayIcon::setMenu(const std::vector<TrayMenuEntry>& entries) {
    exported_->clear();
    for (const TrayMenuEntry& entry : entries) {
        const int id = entry.id;
        exported_->addAction(entry.text, this, [this, id] {
            if (onCommand)
                post([this, id] { onCommand(id); });
        });
    }
}

void TrayIcon::post(std::function<void()> request) {
    QMetaObject::invokeMethod(this, std::move(request), Qt::QueuedConnection);
}

void TrayIcon::add(const QIcon& icon, const QString& tip) {
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>(this);
        // Exported for panels that draw their own menu; an XEmbed tray never
        // shows it, its right clicks are taken before Qt sees them.
        icon_->setContextMenu(exported_.get());
        connect(icon_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    switch (reason) {
                    case QSystemTrayIcon::DoubleClick:
                        if (onShowRequest)
                            post(onShowRequest);
                        break;
                    case QSystemTrayIcon::Trigger:
                        // Activate of a StatusNotifierItem panel (a single click,
                        // or GNOME's double click). In an XEmbed tray the first
                        // press of a double click, which shows nothing yet.
                        if (!embedded_ && onShowRequest)
                            post(onShowRequest);
                        break;
                    case QSystemTrayIcon::Context:
                        // The panel asks for the program's own menu.
                        if (onMenuRequest)
                            post([this, at = QCursor::pos()] { onMenuRequest(at); });
                        break;
                    default:
                        break;
                    }
                });
    }
    // An icon already shown stays as it is: showing it again re-docks it.
    icon_->setToolTip(tip);
    if (!icon_->isVisible()) {
        icon_->setIcon(icon);
        icon_->show();
    }
    watchEmbeddedIcon();
}

void TrayIcon::watchEmbeddedIcon() {
    // In an XEmbed tray the icon is a small window of this program, created by
    // show(); there the menu opens on the release of a right click, when the
    // press's own pointer grab has ended and the menu's grab can hold.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != embedded_ && w->inherits("QSystemTrayIconSys")) {
            embedded_ = w;
            w->installEventFilter(this);
            connect(w, &QObject::destroyed, this, [this, w] {
                if (embedded_ == w)
                    embedded_ = nullptr;
            });
        }
    }
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched != embedded_)
        return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton)
        return false;
    if (event->type() == QEvent::MouseButtonRelease && onMenuRequest)
        post([this, at = mouse->globalPosition().toPoint()] { onMenuRequest(at); });
    return true;
}

void TrayIcon::remove() {
    if (icon_)
        icon_->hide();
}

} // namespace vux
