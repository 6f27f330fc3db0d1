/*
 * Measures and paints the skin's menu and list items. menuItemSize gives each caption a fixed 8 px
 * per UTF-16 unit. paintMenuItem fills a plain bar, or for the selected item a black frame holding
 * a gradient built line by line from gradientLineColor, then draws the caption and, for a submenu,
 * an arrow. A separator is only the raised line of draw3dRect. paintMenuItem saves and restores
 * the painter around all of this, so the caller's pen, brush and render hints come back unchanged.
 */
#include "ui/MenuItemPainter.h"

#include <QPainter>
#include <QPolygon>

namespace vux {

QSize menuItemSize(const QString& text, bool separator) {
    if (separator)
        return {kItemCharWidth * static_cast<int>(text.size()), kSeparatorHeight};
    return {kItemCharWidth * static_cast<int>(text.size()), kItemHeight};
}

// A non-positive height gives the top colour outright, which also keeps the division below from
// running on zero.
QColor gradientLineColor(int line, int height) {
    if (height <= 0)
        return kItemGradientTop;
    auto channel = [&](int top, int bottom) {
        const int step = static_cast<int>(static_cast<double>(bottom - top) / height);
        // The mask keeps each channel to 8 bits for any line and height the caller passes.
        return (top + line * step) & 0xFF;
    };
    return QColor(channel(kItemGradientTop.red(), kItemGradientBottom.red()),
                  channel(kItemGradientTop.green(), kItemGradientBottom.green()),
                  channel(kItemGradientTop.blue(), kItemGradientBottom.blue()));
}

void draw3dRect(QPainter& painter, const QRect& r, const QColor& light, const QColor& dark) {
    const int x = r.x();
    const int y = r.y();
    const int w = r.width();
    const int h = r.height();
    // An empty or inverted rectangle draws nothing.
    if (w <= 0 || h <= 0)
        return;
    // Light edges first; the dark ones are drawn over them where they meet.
    painter.fillRect(QRect(x, y, w - 1, 1), light);
    painter.fillRect(QRect(x, y, 1, h - 1), light);
    // The right and bottom edges run the full length, so the corner pixels they share with the
    // light edges are dark. On a 1 px separator the bottom edge lands on the top edge's row and
    // the whole line ends up dark.
    painter.fillRect(QRect(x + w - 1, y, 1, h), dark);
    painter.fillRect(QRect(x, y + h - 1, w, 1), dark);
}

void paintMenuItem(QPainter& painter, const QRect& rect, const MenuItemLook& item) {
    painter.save();
    if (item.separator) {
        // Separators start 25 px in from the item's left edge.
        draw3dRect(painter, rect.adjusted(kSeparatorIndent, 0, 0, 0), kSeparatorLight,
                   kSeparatorDark);
        painter.restore();
        return;
    }
    if (!item.selected) {
        painter.fillRect(rect, kItemBarColor);
    } else {
        // A one-pixel frame, then the gradient inside it, one line at a time.
        painter.fillRect(rect, kItemFrameColor);
        const QRect inner = rect.adjusted(1, 1, -1, -1);
        // One 1 px fill per line, each in its own colour: a 20 px item has 18 inner lines.
        for (int k = 0; k < inner.height(); ++k)
            painter.fillRect(QRect(inner.left(), inner.top() + k, inner.width(), 1),
                             gradientLineColor(k, inner.height()));
    }
    painter.setPen(kItemTextColor);
    painter.drawText(rect.adjusted(kItemTextIndent, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.text);
    if (item.submenu) {
        // The arrow is a right-pointing triangle 8 px high, with its tip 4 px inside the item's
        // right edge.
        const int cx = rect.right() - 5;
        const int cy = rect.center().y();
        // Antialiasing is turned on only for the arrow; the restore below undoes it.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(kItemTextColor);
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(
            QPolygon({QPoint(cx - 3, cy - 4), QPoint(cx + 1, cy), QPoint(cx - 3, cy + 4)}));
    }
    painter.restore();
}

} // namespace vux
