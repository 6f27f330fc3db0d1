#pragma once
// WarningDlg: asks before the last button with the left click is given another
// function. A modal window shaped by the skin's warning mask (light pixels are
// cut out), with a confirm area (result 1, also Enter) and a cancel area
// (result 2, also Escape and closing the window). Without its mask it is a
// plain rectangle of the skin's usual warning size, and so is a window whose
// mask would cut out every pixel.

#include <QDialog>
#include <QImage>
#include <QRegion>

namespace vux {

struct AppState;

inline constexpr int kWarningConfirm = 1;
inline constexpr int kWarningCancel = 2;
inline constexpr int kWarningFallbackWidth = 420;
inline constexpr int kWarningFallbackHeight = 180;

class WarningDlg : public QDialog {
    Q_OBJECT
public:
    // A dialog of owner's window (a pop-up of it on Wayland), centred over it
    // and kept on the screen.
    WarningDlg(AppState& state, QWidget* owner);

    static Qt::WindowFlags windowFlagsFor(bool wayland);

    // Where a dialog of size sits centred over owner's window.
    static QPoint centredOver(const QWidget* owner, QSize size);

    // 1 = pointer in the confirm area, 2 = in the cancel area, 255 elsewhere.
    int hover() const { return hover_; }
    // The shape the mask gives; the window stays unshaped when it is empty.
    const QRegion& shape() const { return shape_; }

    void reject() override;
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppState& state_;
    QImage normal_;
    QImage over_;
    QRegion shape_;
    int hover_ = 255;
    int prevHover_ = 0;
};

} // namespace vux
