/*
 * Renders a still preview of one skin page from that page's background images and the layout held
 * in a Skin. Pages 0 to 2 are the three main pages, page 3 is the warning dialog, and any higher
 * page shows the popup menus. For a main page the normal image is the canvas. Rectangles named by
 * the skin's rows are copied onto it from the over and down images to show a fixed sample state
 * and the hovered row, and the row texts are drawn on top. Last, the window mask turns every pixel
 * outside the window shape into a checker pattern.
 */
#include "Preview.h"

#include "ui/StatusTexts.h"

#include <QFontMetrics>
#include <QPainter>

namespace skin {

namespace {

// Copies rectangle r of the source image to the same position on the target. The over and down
// images must share the normal image's size and layout, or the copy would not land on the matching
// control.
void copyRow(QPainter& p, const QImage& from, const QRect& r) {
    p.drawImage(r.topLeft(), from, r);
}

void text(QPainter& p, const QRect& r, const QString& t, const QColor& c,
          bool leftAligned = false) {
    const QFontMetrics fm(p.font());
    // Centres the text horizontally in r, or indents it 5 pixels when left-aligned. For a
    // zero-size anchor row this centres the text on the point: an anchor at x 400 with text 100
    // pixels wide starts at 400 + (0 - 100) / 2 = 350.
    const int x = leftAligned ? r.x() + 5 : r.x() + (r.width() - fm.horizontalAdvance(t)) / 2;
    const int y = r.y() + (r.height() - fm.height()) / 2;
    p.setPen(c);
    // drawText takes the baseline, so the vertically centred top edge is moved down by the ascent.
    p.drawText(QPoint(x, y + fm.ascent()), t);
}

} // namespace

namespace {

// Page 3: the warning dialog; page 4: the top menu with the second menu beside it.
QImage previewPopups(const Skin& s, const Fonts& fonts, const QString& dir, int page, bool english,
                     int hover) {
    auto load = [&](const QString& n) {
        return QImage(dir + QLatin1Char('/') + n).convertToFormat(QImage::Format_RGB32);
    };
    QFont font = english ? fonts.main : fonts.han;
    if (page == 3) {
        QImage img = load(QStringLiteral("warning_normal.jpg"));
        const QImage over = load(QStringLiteral("warning_over.jpg"));
        QPainter p(&img);
        // Only the two buttons, rows 0 and 1, have a hover image; the message row is never lit.
        if (hover == 0 || hover == 1)
            copyRow(p, over, s.warningRows[static_cast<size_t>(hover)].rect);
        p.setFont(font);
        // Every warning text, button captions included, is drawn in red on top of the highlight.
        for (const Row& r : s.warningRows)
            text(p, r.rect, english ? r.en : r.cn, Qt::red);
        return img;
    }
    const auto& fun = english ? s.funEn : s.funCn;
    QImage top = load(QStringLiteral("menu_normal.jpg"));
    QImage sub = load(QStringLiteral("advanced menu_normal.jpg"));
    const int band = s.menuBand;
    // The canvas is as tall as the second menu and wide enough for both menus side by side; the
    // fill colour shows wherever neither menu is drawn.
    QImage img(top.width() + sub.width(), sub.height(), QImage::Format_RGB32);
    img.fill(0xff3b4656);
    QPainter p(&img);
    QPainter pt(&top);
    pt.setFont(font);
    const QImage topOver = load(QStringLiteral("menu_over.jpg"));
    // Lights band 9, the tenth item, which is also the item drawn in red below.
    copyRow(pt, topOver, QRect(0, 9 * band, top.width(), band));
    // Top menu items 1 to 10 show function codes 1 to 10, one per band.
    for (int i = 1; i <= 10; ++i)
        text(pt, QRect(0, (i - 1) * band, top.width(), band), fun[static_cast<size_t>(i)],
             i == 10 ? Qt::red : Qt::white);
    pt.end();
    QPainter ps(&sub);
    ps.setFont(font);
    const QImage subOver = load(QStringLiteral("advanced menu_over.jpg"));
    // Band 2 is the third second-menu item, matching the red text at d == 3.
    copyRow(ps, subOver, QRect(0, 2 * band, sub.width(), band));
    // The second menu lists function codes 31 to 40.
    for (int d = 1; d <= 10; ++d)
        text(ps, QRect(0, (d - 1) * band, sub.width(), band), fun[static_cast<size_t>(30 + d)],
             d == 3 ? Qt::red : Qt::white);
    ps.end();
    // Item 10's second menu opens level with the top menu's top.
    p.drawImage(0, 0, top, 0, 0, top.width(), 10 * band + 1);
    // Both menus are cropped to ten bands plus one line, so the rest of the taller second menu is
    // never copied and that area keeps the fill colour.
    p.drawImage(top.width(), 0, sub, 0, 0, sub.width(), 10 * band + 1);
    return img;
}

} // namespace

QImage preview(const Skin& s, const Fonts& fonts, const QString& dir, int page, bool english,
               int hover) {
    if (page >= 3)
        return previewPopups(s, fonts, dir, page, english, hover);
    // Background names per main page, in the order normal, over, down. page indexes this table, so
    // only pages 0 to 2 may reach here.
    const char* names[3][3] = {{"main_normal", "main_over", "main_down"},
                               {"advanced_normal", "advanced_over", "advanced_down"},
                               {"color_normal_pink", "color_over_red", "color_down_purple"}};
    auto load = [&](const char* n) {
        return QImage(dir + QLatin1Char('/') + QLatin1String(n) + QStringLiteral(".jpg"));
    };
    // Only the canvas is converted, so the painter and setPixel work on a 32-bit image; over and
    // down are only read.
    QImage normal = load(names[page][0]).convertToFormat(QImage::Format_RGB32);
    const QImage over = load(names[page][1]);
    const QImage down = load(names[page][2]);
    QPainter p(&normal);
    // Fixed sample state drawn on every preview: profile 1 active, DPI level 1 in force, the step
    // each of the four levels sits on, and which levels are switched on.
    const int profile = 1;
    const int dpiLevel = 1;
    const int dpiSet[4] = {1, 2, 4, 0};
    const bool enabled[4] = {true, true, true, false};
    if (page == 0) {
        if (hover >= 0)
            copyRow(p, over, s.main[static_cast<size_t>(hover)].rect);
        // Row 80 + level is that level's in-use marker, so row 81 lights for level 1.
        copyRow(p, down, s.main[static_cast<size_t>(80 + dpiLevel)].rect);
        const QImage knob(dir + QStringLiteral("/dpi_slider.jpg"));
        for (int j = 0; j < 4; ++j) {
            // Row 60 + 5 * level + step is that level's step cell. The knob image is cropped to
            // the cell's size and drawn over it, so level 0 shows its knob on step 1 and level 2
            // on step 4.
            const QRect& r = s.main[static_cast<size_t>(60 + 5 * j + dpiSet[j])].rect;
            p.drawImage(r.topLeft(), knob, QRect(0, 0, r.width(), r.height()));
            if (enabled[j])
                copyRow(p, down, s.main[static_cast<size_t>(46 + j)].rect);
        }
        // Row 41 is wheel mode 1.
        copyRow(p, down, s.main[41].rect);
        // Hovering a button label (rows 25 to 32) also lights the matching part of the mouse
        // drawing in rows 90 to 97: label 25 maps to 25 + 65 = 90.
        if (hover >= 25 && hover <= 32)
            copyRow(p, over, s.main[static_cast<size_t>(hover + 65)].rect);
    } else if (page == 1) {
        if (hover >= 0)
            copyRow(p, over, s.advance[static_cast<size_t>(hover)].rect);
        // Row 12 is the pointer step with arg 5, and row 20 is the wheel step with arg 3.
        copyRow(p, down, s.advance[8 + 4].rect);
        copyRow(p, down, s.advance[18 + 2].rect);
        const QRect& bar = s.advance[30].rect;
        // Lights the first 50/300 of the fire bar: on the 132-pixel bar that is 50 * 132 / 300 =
        // 22 pixels.
        copyRow(p, down, QRect(bar.x(), bar.y(), 50 * bar.width() / 300, bar.height()));
        // Row 6 is the repeat toggle.
        copyRow(p, down, s.advance[6].rect);
    } else {
        if (hover >= 0)
            copyRow(p, over, s.color[static_cast<size_t>(hover)].rect);
        // Row 0 is the first light mode.
        copyRow(p, down, s.color[0].rect);
    }
    for (int i = 0; i < 20; ++i) {
        // These header rows show as pressed: the profile 1 tab (row 4), the page tab 9, 10 or 11
        // for pages 0, 1 and 2, and the current language segment, 17 for Chinese or 18 for
        // English.
        if (i == profile + 3 ||
            i == 9 + (page == 0   ? 0
                      : page == 1 ? 1
                                  : 2) ||
            (i == 17 && !english) || (i == 18 && english))
            copyRow(p, down, s.main[static_cast<size_t>(i)].rect);
    }
    p.setFont(english ? fonts.main : fonts.han);
    auto t = [&](const Row& r) { return english ? r.en : r.cn; };
    const auto& fun = english ? s.funEn : s.funCn;
    const int keyFunc[8] = {1, 2, 3, 5, 4, 18, 17, 13};
    for (int i = 0; i < 20; ++i) {
        QString value = t(s.main[static_cast<size_t>(i)]);
        // The status row shows a sample status text in yellow in place of its stored text.
        if (i == 1)
            value = vux::statusText(english, false, 6, true);
        text(p, s.main[static_cast<size_t>(i)].rect, value,
             i == 1 ? QColor(255, 255, 0) : Qt::white);
    }
    if (page == 0) {
        for (int i = 20; i < 54; ++i) {
            const Row& r = s.main[static_cast<size_t>(i)];
            // Button labels show the name of the function assigned to them in keyFunc,
            // left-aligned, and red when hovered.
            if (i >= 25 && i <= 32) {
                text(p, r.rect, fun[static_cast<size_t>(keyFunc[i - 25])],
                     i == hover ? Qt::red : Qt::white, true);
                continue;
            }
            QColor c = Qt::white;
            if (i >= 50) {
                // From row 50 on, the DPI captions use the small font in English, and that font
                // stays set for the rest of the loop. Enabled levels are green and disabled ones
                // grey.
                p.setFont(english ? fonts.small : fonts.han);
                c = enabled[i - 50] ? QColor(0, 255, 0) : QColor(128, 128, 128);
            }
            text(p, r.rect, t(r), c);
        }
    } else if (page == 1) {
        for (int j = 0; j < 46; ++j)
            text(p, s.advance[static_cast<size_t>(j)].rect, t(s.advance[static_cast<size_t>(j)]),
                 j == hover ? Qt::red : Qt::white);
        // The frames are painted white after the texts, so the lists and edit fields show as blank
        // areas.
        p.fillRect(s.macroList.rect, Qt::white);
        p.fillRect(s.eventList.rect, Qt::white);
        p.fillRect(s.nameEdit.rect, Qt::white);
        p.fillRect(s.repeatEdit.rect, Qt::white);
    } else {
        for (int j = 0; j < 13; ++j)
            text(p, s.color[static_cast<size_t>(j)].rect,
                 j == 9 ? QStringLiteral("1600") : t(s.color[static_cast<size_t>(j)]), Qt::white);
    }
    p.end();
    // Outside the mask shows as a checker so the shape is visible.
    const QImage mask(dir + QStringLiteral("/main_mask.jpg"));
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x) {
            const QRgb m = mask.pixel(x, y);
            // A mask pixel counts as outside when all three channels are above 100. The checker
            // squares are 8 pixels, so the pixel at x 8, y 0 is grey and the pixel at x 0, y 0 is
            // white.
            if (qRed(m) > 100 && qGreen(m) > 100 && qBlue(m) > 100)
                normal.setPixel(x, y, ((x / 8 + y / 8) % 2) ? 0xffd0d0d0 : 0xffffffff);
        }
    return normal;
}

} // namespace skin
