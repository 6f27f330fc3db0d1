#pragma once
// How an item of the skin's menus and lists looks: white text on a dark teal
// bar, the highlighted item as a framed blue-to-cyan gradient. The owner-drawn
// menus and the macro page's lists draw their items through these functions so
// that all of them share one look.

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace vux {

inline const QColor kItemBarColor{0, 120, 153};
inline const QColor kItemTextColor{255, 255, 255};
inline const QColor kItemGradientTop{0, 0, 255};
inline const QColor kItemGradientBottom{0, 255, 255};
inline const QColor kItemFrameColor{0, 0, 0};
inline const QColor kSeparatorLight{255, 0, 0};
inline const QColor kSeparatorDark{0, 0, 255};

inline constexpr int kItemCharWidth = 8; // per UTF-16 unit, trailing blanks included
inline constexpr int kItemHeight = 20;
inline constexpr int kSeparatorHeight = 1;
inline constexpr int kItemTextIndent = 10;
inline constexpr int kSeparatorIndent = 25;
// Room a menu adds to every item's measured width, as desktop menus do for
// their mark and submenu-arrow columns: captions in wide faces and the
// arrow then stay clear of each other.
inline constexpr int kMenuColumnRoom = 16;

// Size of an item with this caption: 8 px per UTF-16 unit by 20 px; 1 px high
// for a separator.
QSize menuItemSize(const QString& text, bool separator);

// Colour of line k (0 = top) of a gradient of the given height: each channel
// steps by (bottom - top) / height, truncated once, and is kept to 8 bits.
QColor gradientLineColor(int line, int height);

struct MenuItemLook {
    QString text;
    bool separator = false;
    bool selected = false;
    bool submenu = false; // opens a submenu: a small arrow at the right end
};

// Draws one item into rect with the painter's current font.
void paintMenuItem(QPainter& painter, const QRect& rect, const MenuItemLook& item);

// A raised frame: top and left edges in light, right and bottom edges in dark.
void draw3dRect(QPainter& painter, const QRect& rect, const QColor& light, const QColor& dark);

} // namespace vux
