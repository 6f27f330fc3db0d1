#include "ui/WarningDlg.h"

#include "state/AppState.h"
#include "ui/FunctionMenus.h"
#include "ui/MainPainter.h"
#include "ui/SkinPictures.h"
#include "ui/WindowShape.h"
#include "ui/WindowSystem.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vux {

namespace {

constexpr QColor kWarningTextColor{255, 0, 0};

} // namespace

Qt::WindowFlags WarningDlg::windowFlagsFor(bool wayland) {
    // Wayland lets no window say where it opens: a dialog lands wherever the
    // compositor puts new windows (weston anywhere on the output, mutter at
    // its corner). A pop-up of the window is placed relative to it by every
    // compositor; a press outside it cancels, as Escape does.
    return (wayland ? Qt::Popup : Qt::Dialog) | Qt::FramelessWindowHint;
}

WarningDlg::WarningDlg(AppState& state, QWidget* owner)
    : QDialog(owner, windowFlagsFor(onWayland())), state_(state) {
    setModal(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    prepareShapedWindow(*this);
    const QString folder = state.shell.skinsFolder + QLatin1Char('/');
    const QImage mask = loadSkinPicture(folder + QStringLiteral("warning_mask.bmp"));
    normal_ = loadSkinPicture(folder + QStringLiteral("warning_normal.jpg"));
    over_ = loadSkinPicture(folder + QStringLiteral("warning_over.jpg"));
    QSize size(kWarningFallbackWidth, kWarningFallbackHeight);
    if (!mask.isNull()) {
        size = mask.size();
        shape_ = maskRegion(mask);
        // A mask that cuts out everything would leave an invisible modal window
        // holding the program; such a window stays a plain rectangle.
        if (!shape_.isEmpty())
            setMask(shape_);
    }
    setFixedSize(size);
    move(centredOver(owner, size));
}

void WarningDlg::setVisible(bool visible) {
    // A pop-up takes every press and key of the program while it is open, so
    // it needs no modality; a modal one would also lose the keys that
    // compositors such as weston send to the window under it.
    if (visible && windowType() == Qt::Popup)
        setWindowModality(Qt::NonModal);
    QDialog::setVisible(visible);
}

QPoint WarningDlg::centredOver(const QWidget* owner, QSize size) {
    if (owner == nullptr)
        return {};
    const QWidget* window = owner->window();
    const QPoint centre = window->mapToGlobal(window->rect().center());
    const QPoint pos = centre - QPoint((size.width() - 1) / 2, (size.height() - 1) / 2);
    // On Wayland the compositor keeps the pop-up on the output itself.
    return onWayland() ? pos : keepOnScreen(pos, size, screenAreaAt(centre, window));
}

void WarningDlg::reject() {
    done(kWarningCancel);
}

void WarningDlg::paintEvent(QPaintEvent*) {
    const SkinLayout* layout = state_.menus.layout;
    QPainter p(this);
    paintThroughShape(p, *this, mask());
    if (normal_.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(QPoint(0, 0), normal_);
    if (layout != nullptr && (hover_ == 1 || hover_ == 2)) {
        const QRect r = layout->warningRects[static_cast<std::size_t>(hover_ - 1)].toQRect();
        p.drawImage(r.topLeft(), over_, r);
    }
    if (layout == nullptr)
        return;
    if (const SkinFonts* fonts = state_.menus.fonts)
        p.setFont(state_.shell.isEnglish != 0 ? fonts->main : fonts->han);
    for (int k = 0; k < kWarningRows; ++k)
        drawText(p, layout->warningTexts[static_cast<std::size_t>(k)],
                 layout->warningRects[static_cast<std::size_t>(k)], true, kWarningTextColor);
}

void WarningDlg::mouseMoveEvent(QMouseEvent* event) {
    const SkinLayout* layout = state_.menus.layout;
    if (layout == nullptr)
        return;
    const QPoint p = event->position().toPoint();
    hover_ = layout->warningRects[0].contains(p.x(), p.y())   ? 1
             : layout->warningRects[1].contains(p.x(), p.y()) ? 2
                                                              : 255;
    if (hover_ != prevHover_) {
        prevHover_ = hover_;
        update();
    }
}

void WarningDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (hover_ == 1)
        done(kWarningConfirm);
    else if (hover_ == 2)
        done(kWarningCancel);
}

void WarningDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        done(kWarningConfirm);
        break;
    case Qt::Key_Escape:
        done(kWarningCancel);
        break;
    default:
        QDialog::keyPressEvent(event);
        break;
    }
}

} // namespace vux
