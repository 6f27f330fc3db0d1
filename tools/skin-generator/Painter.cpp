/*
 * Renders every bitmap of a dark, cyan-accented window skin with QPainter: the window's hard-edged
 * masks, the main, colour and advance pages, a slider knob, two menus and a warning dialog. Small
 * helpers in the anonymous namespace supply the palette, shapes, icons, the mouse drawing and one
 * renderer per row look. The Painter methods compose them in a fixed back-to-front order. Each
 * page method first calls drawWindow for the shared chrome, then its panels and page art, and
 * draws its rows last so controls sit on top. The State argument puts every control on a page into
 * the same Normal, Over or Down variant, so one call yields one whole-page image per state.
 */
#include "Painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace skin {

namespace {

// A window's mask: black inside its outline, white where the window is cut
// away; hard edges, so that every pixel is one or the other.
QImage outlineMask(QSize size, const QPolygon& outline) {
    // The image starts white, so any pixel the polygon does not reach reads as cut away.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // drawPolygon uses Qt's default odd-even fill rule, so a self-crossing outline would leave
    // white holes inside the window.
    p.drawPolygon(outline);
    return img;
}

// The palette: near-black body, graphite panels, one cyan accent.
const QColor kBodyTop(0x15, 0x18, 0x1f);
const QColor kBodyBottom(0x0b, 0x0d, 0x11);
const QColor kBar(0x10, 0x13, 0x19);
const QColor kEdge(0x2c, 0x33, 0x41);
const QColor kPanel(0x14, 0x18, 0x20);
const QColor kPanelBorder(0x24, 0x2a, 0x35);
const QColor kCard(0x18, 0x1c, 0x24);
const QColor kInset(0x0c, 0x0f, 0x14);
const QColor kControl(0x1d, 0x22, 0x2c);
const QColor kControlBorder(0x31, 0x38, 0x45);
const QColor kControlHover(0x26, 0x2d, 0x39);
const QColor kAccent(0x00, 0xc8, 0xff);
const QColor kAccentDeep(0x0b, 0x35, 0x43);
const QColor kMuted(0x8d, 0x96, 0xa5);
const QColor kDim(0x6c, 0x75, 0x85);
const QColor kBright(0xe8, 0xed, 0xf5);
const QColor kDanger(0xd8, 0x2c, 0x3a);

// Works on a copy and returns it; a is on QColor's 0 to 255 alpha scale.
QColor alpha(QColor c, int a) {
    c.setAlpha(a);
    return c;
}

// The level is used directly as the index into kLevelColours. Callers in this file pass 0 to 3,
// and drawRadio passes row.arg.
QColor levelColour(int level) {
    return QColor::fromRgb(kLevelColours[static_cast<size_t>(level)]);
}

// A rectangle with its top-left and bottom-right corners cut: the angular
// outline used by buttons and panels.
QPainterPath cutRect(const QRectF& r, qreal cut) {
    // The path is traced clockwise from just after the top-left cut. For r = (0,0,100,30) and cut
    // 6 the points are (6,0), (100,0), (100,24), (94,30), (0,30), (0,6). A cut of 0 gives a plain
    // rectangle, which is how Segment rows get square corners.
    QPainterPath p;
    p.moveTo(r.left() + cut, r.top());
    p.lineTo(r.right(), r.top());
    p.lineTo(r.right(), r.bottom() - cut);
    p.lineTo(r.right() - cut, r.bottom());
    p.lineTo(r.left(), r.bottom());
    p.lineTo(r.left(), r.top() + cut);
    p.closeSubpath();
    return p;
}

// Pixel rectangles are drawn with their outline on pixel centres.
QRectF inner(const QRect& r) {
    // A 1 px pen centred on an integer edge would straddle two pixels and blur under antialiasing.
    // QRect(10,10,20,20) becomes QRectF(10.5,10.5,19,19), so the stroke lands exactly on pixel
    // columns and rows 10 and 29.
    return QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
}

void framed(QPainter& p, const QPainterPath& path, const QBrush& fill, const QColor& border,
            qreal width = 1) {
    // An invalid colour, such as a default-constructed QColor, means no outline is drawn.
    p.setPen(border.isValid() ? QPen(border, width) : Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
}

void drawDigits(QPainter& p, const QFont& font, const QRectF& r, const QString& text,
                const QColor& colour) {
    // Font and pen stay set on the painter after the call, so later strokes must set their own
    // pen.
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

QFont sized(QFont f, int pixels) {
    // A pixel size keeps text the same number of pixels on any device, which the fixed-size
    // bitmaps need.
    f.setPixelSize(pixels);
    return f;
}

// ---- icons -----------------------------------------------------------------

void drawIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& colour) {
    // save and restore keep the pen and brush set here from leaking into the caller. Only the
    // centre of box is used, so every icon has a fixed pixel size, roughly 16 to 22 px across,
    // whatever the box size.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = box.center();
    switch (icon) {
    case Icon::Web: {
        p.drawEllipse(c, 7.5, 7.5);
        p.drawEllipse(c, 3.2, 7.5);
        p.drawLine(QPointF(c.x() - 7.5, c.y()), QPointF(c.x() + 7.5, c.y()));
        break;
    }
    case Icon::Minimise:
        p.drawLine(QPointF(c.x() - 6, c.y() + 4), QPointF(c.x() + 6, c.y() + 4));
        break;
    case Icon::Tray: {
        QPainterPath tray;
        // An open-topped tray with an arrow whose shaft and head meet at c.y() + 3, just inside
        // the tray.
        tray.moveTo(c.x() - 7, c.y() + 1);
        tray.lineTo(c.x() - 7, c.y() + 7);
        tray.lineTo(c.x() + 7, c.y() + 7);
        tray.lineTo(c.x() + 7, c.y() + 1);
        p.drawPath(tray);
        p.drawLine(QPointF(c.x(), c.y() - 8), QPointF(c.x(), c.y() + 3));
        p.drawLine(QPointF(c.x() - 3.5, c.y() - 0.5), QPointF(c.x(), c.y() + 3));
        p.drawLine(QPointF(c.x() + 3.5, c.y() - 0.5), QPointF(c.x(), c.y() + 3));
        break;
    }
    case Icon::Close:
        p.drawLine(QPointF(c.x() - 5.5, c.y() - 5.5), QPointF(c.x() + 5.5, c.y() + 5.5));
        p.drawLine(QPointF(c.x() + 5.5, c.y() - 5.5), QPointF(c.x() - 5.5, c.y() + 5.5));
        break;
    case Icon::SlowCycle:
    case Icon::FastCycle: {
        const double waves = icon == Icon::SlowCycle ? 1.0 : 2.5;
        QPainterPath wave;
        for (int i = 0; i <= 40; ++i) {
            const double t = i / 40.0;
            // Forty-one samples span 22 px, from c.x()-11 to c.x()+11, with an amplitude of 5 px.
            // The slow icon shows one period and the fast one shows 2.5. y is negated because
            // screen y grows downward, so at t = 0.25 the slow wave peaks at c.y()-5, above the
            // centre.
            const QPointF pt(c.x() - 11 + 22 * t, c.y() - 5 * std::sin(t * waves * 2 * M_PI));
            if (i == 0)
                wave.moveTo(pt);
            else
                wave.lineTo(pt);
        }
        p.drawPath(wave);
        break;
    }
    case Icon::Steady:
        // The brush fills only the centre dot; the rays are lines, so the brush does not affect
        // them.
        p.setBrush(colour);
        p.drawEllipse(c, 4.5, 4.5);
        for (int k = 0; k < 8; ++k) {
            // Eight rays at 45 degree steps, each running from radius 7.5 out to radius 10.
            const double a = k * M_PI / 4;
            p.drawLine(QPointF(c.x() + 7.5 * std::cos(a), c.y() + 7.5 * std::sin(a)),
                       QPointF(c.x() + 10 * std::cos(a), c.y() + 10 * std::sin(a)));
        }
        break;
    case Icon::Off:
        p.drawEllipse(c, 8, 8);
        // 5.6 is about 8 divided by the square root of 2, so the slash ends on the circle at the
        // 45 degree points.
        p.drawLine(QPointF(c.x() - 5.6, c.y() + 5.6), QPointF(c.x() + 5.6, c.y() - 5.6));
        break;
    case Icon::Plus:
        p.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
        break;
    case Icon::Minus:
        p.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
        break;
    case Icon::Record:
        // The record dot is fill only, so the 1.6 px pen set above is removed first.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(c, 5, 5);
        break;
    case Icon::None:
        break;
    }
    p.restore();
}

// ---- the mouse ----------------------------------------------------------------

// Top view of the mouse body, 280 units long, centred on x = 0, front at y = 0.
QPainterPath mouseBody(qreal cx, qreal top, qreal scale) {
    // Maps model units to pixels: x is measured from cx and y from top, both multiplied by scale.
    // At scale 1.0 the body spans about cx-68 to cx+68 and top to top+280. Each curve on the right
    // side is mirrored by one on the left in reverse order, so the outline is symmetric.
    auto pt = [&](qreal x, qreal y) { return QPointF(cx + x * scale, top + y * scale); };
    QPainterPath p;
    p.moveTo(pt(0, 0));
    p.cubicTo(pt(32, 0), pt(54, 12), pt(57, 44));
    p.cubicTo(pt(60, 80), pt(62, 120), pt(64, 160));
    p.cubicTo(pt(67, 200), pt(68, 232), pt(62, 255));
    p.cubicTo(pt(55, 275), pt(30, 280), pt(0, 280));
    p.cubicTo(pt(-30, 280), pt(-55, 275), pt(-62, 255));
    p.cubicTo(pt(-68, 232), pt(-67, 200), pt(-64, 160));
    p.cubicTo(pt(-62, 120), pt(-60, 80), pt(-57, 44));
    p.cubicTo(pt(-54, 12), pt(-32, 0), pt(0, 0));
    p.closeSubpath();
    return p;
}

void fillBody(QPainter& p, const QPainterPath& body, qreal cx, qreal top, qreal scale) {
    // The gradient's centre and radius are scaled together with the body, so the shading fits the
    // outline at any scale. Its centre sits 14 units left of the middle and 150 units down, and it
    // fades from the lighter colour in the middle to the darker one at radius 150.
    QRadialGradient g(QPointF(cx - 14 * scale, top + 150 * scale), 150 * scale);
    g.setColorAt(0, QColor(0x2b, 0x31, 0x3c));
    g.setColorAt(1, QColor(0x15, 0x18, 0x1f));
    p.setPen(QPen(QColor(0x41, 0x4a, 0x5a), 1.5));
    p.setBrush(g);
    p.drawPath(body);
}

// The fill is a QBrush so that it can hold either a gradient or a flat colour.
struct ButtonLook {
    QBrush fill;
    QColor border;
    QColor digit;
};

// Gradients run in device coordinates from area's top to its bottom, so area must be the rectangle
// the shape actually covers. The Normal case breaks out of the switch and uses the code after it.
ButtonLook mouseButtonLook(State state, const QRectF& area) {
    switch (state) {
    case State::Over: {
        QLinearGradient g(area.topLeft(), area.bottomLeft());
        g.setColorAt(0, QColor(0x3d, 0xdc, 0xff));
        g.setColorAt(1, QColor(0x00, 0x86, 0xb3));
        return {g, QColor(0xb5, 0xf1, 0xff), QColor(0x04, 0x14, 0x1a)};
    }
    case State::Down:
        return {QColor(0x0c, 0x3a, 0x4a), kAccent, kAccent};
    case State::Normal:
        break;
    }
    QLinearGradient g(area.topLeft(), area.bottomLeft());
    g.setColorAt(0, QColor(0x2a, 0x30, 0x3b));
    g.setColorAt(1, QColor(0x1b, 0x1f, 0x27));
    return {g, QColor(0x45, 0x4e, 0x5e), kMuted};
}

void drawMouse(QPainter& p, const Skin& s, const Fonts& f, State state) {
    // The body is drawn at scale 1.0. All the offsets below, such as the grip lines at +190, the
    // groove at +114.5 and the small buttons, are pixels measured from mouseCx and mouseTop and
    // match only that scale.
    const qreal cx = s.mouseCx, top = s.mouseTop;
    const QPainterPath body = mouseBody(cx, top, 1.0);
    p.setRenderHint(QPainter::Antialiasing);

    // Soft shadow under the body.
    for (int k = 6; k >= 1; --k) {
        // Six strokes narrow from 12 px to 2 px, each at alpha 18 and shifted 3 px down. Up to six
        // layers overlap next to the outline, so the shadow is darkest there and fades outward.
        // The body fill that follows covers the inner half of each stroke.
        p.setPen(QPen(QColor(0, 0, 0, 18), k * 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(body.translated(0, 3));
    }
    fillBody(p, body, cx, top, 1.0);

    // Palm: grip lines and a dim light chevron.
    p.save();
    // The grip lines start at cx±70, outside the widest part of the body, and the clip trims them
    // at the outline. The matching restore drops the clip before the buttons are drawn.
    p.setClipPath(body);
    p.setPen(QPen(QColor(0x22, 0x27, 0x30), 1));
    for (int k = 0; k < 7; ++k) {
        const qreal y = top + 190 + k * 8;
        p.drawLine(QPointF(cx - 70, y), QPointF(cx - 52, y + 4));
        p.drawLine(QPointF(cx + 70, y), QPointF(cx + 52, y + 4));
    }
    QPainterPath chevron;
    chevron.moveTo(cx - 20, top + 212);
    chevron.lineTo(cx, top + 232);
    chevron.lineTo(cx + 20, top + 212);
    // The chevron is stroked twice: a wide, faint pass as a glow, then a narrow, brighter pass on
    // top.
    p.setPen(QPen(alpha(kAccent, 60), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
    p.setPen(QPen(alpha(kAccent, 170), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
    p.restore();

    QFont digit = sized(f.pictureBold, 13);
    QFont tiny = sized(f.pictureBold, 9);

    // Buttons 1 and 2: the front of the body left and right of the centre groove.
    for (int b = 0; b < 2; ++b) {
        // main[90] and main[91] hold the areas of buttons 1 and 2.
        const QRect& area = s.main[90 + b].rect;
        QPainterPath clip;
        // The clip reaches 8 px past each area's outer side and stops 1 px short of its inner
        // side. Intersecting it with the body lets the outer edge follow the curved outline, while
        // a 2 px gap between the two buttons forms the split. For b = 0 the adjustment is
        // (-8,-4,-1,-2) and for b = 1 it is (1,-4,8,-2).
        clip.addRect(QRectF(area).adjusted(b == 0 ? -8 : 1, -4, b == 0 ? -1 : 8, -2));
        const QPainterPath shape = body.intersected(clip);
        const ButtonLook look = mouseButtonLook(state, area);
        p.setPen(QPen(look.border, 1.2));
        p.setBrush(look.fill);
        p.drawPath(shape);
        // The digit sits in a 24 px band that starts 50 px below the top of the button area.
        drawDigits(p, digit, QRectF(area.x(), area.y() + 50, area.width(), 24),
                   QString::number(b + 1), look.digit);
    }

    // Small buttons: wheel, DPI down/up, side buttons, fire key.
    struct Small {
        // Button number, shape in pixels relative to cx/top, and corner radius; the array order is
        // also the drawing order.
        int button;
        QRectF shape;
        qreal radius;
    };
    const Small smalls[] = {
        {3, QRectF(cx - 7, top + 20, 14, 44), 6},   {6, QRectF(cx - 7, top + 96, 14, 15), 3},
        {7, QRectF(cx - 7, top + 74, 14, 15), 3},   {4, QRectF(cx - 80, top + 133, 16, 30), 5},
        {5, QRectF(cx - 80, top + 171, 16, 30), 5}, {8, QRectF(cx - 47, top + 127, 16, 28), 5},
    };
    for (const Small& sm : smalls) {
        const ButtonLook look = mouseButtonLook(state, sm.shape);
        p.setPen(QPen(look.border, 1.2));
        p.setBrush(look.fill);
        p.drawRoundedRect(sm.shape, sm.radius, sm.radius);
        if (sm.button == 3) {
            p.setPen(QPen(alpha(QColor(0, 0, 0), 90), 1));
            // The wheel's ridges are spaced 4 px apart and skip a band within 7 px of its centre,
            // which leaves room for the digit. For a shape from top+20 that is 44 px tall, ridges
            // are drawn from top+25 up to top+61, except between top+35 and top+49.
            for (qreal y = sm.shape.top() + 5; y < sm.shape.bottom() - 3; y += 4)
                if (y < sm.shape.center().y() - 7 || y > sm.shape.center().y() + 7)
                    p.drawLine(QPointF(sm.shape.left() + 3, y), QPointF(sm.shape.right() - 3, y));
        }
        drawDigits(p, tiny, sm.shape.adjusted(-2, 0, 2, 0), QString::number(sm.button), look.digit);
    }
    // Centre groove ends where the front buttons end.
    p.setPen(QPen(QColor(0x0c, 0x0e, 0x12), 1));
    // The half-pixel y keeps the 1 px groove on a single pixel row. The 24 px gap around cx is
    // left for the wheel and DPI buttons.
    p.drawLine(QPointF(cx - 63, top + 114.5), QPointF(cx - 12, top + 114.5));
    p.drawLine(QPointF(cx + 12, top + 114.5), QPointF(cx + 63, top + 114.5));
}

// The light preview: the mouse with its light zones in the given colour.
void drawLightPreview(QPainter& p, const Skin& s, QColor light) {
    // color[11] is the area the preview is centred in, drawn at scale 1.05. QRect::center returns
    // whole pixels, and the +0.5 puts cx on a pixel centre.
    const QRect area = s.color[11].rect;
    const qreal scale = 1.05;
    const qreal cx = area.center().x() + 0.5;
    const qreal top = area.y() + 10;
    const QPainterPath body = mouseBody(cx, top, scale);
    p.setRenderHint(QPainter::Antialiasing);
    // An invalid light colour means the lights are off. The zones are then grey, and neither the
    // halo nor the glow is drawn.
    const bool lit = light.isValid();
    const QColor zone = lit ? light : QColor(0x4a, 0x50, 0x5b);

    if (lit) {
        // Light falling on the desk around the mouse.
        // An ellipse that fades out inside the indicator's rectangle, so the
        // copied rectangle shows no edge.
        p.save();
        // Scaling y by 1.6 turns the circle into an ellipse that is 1.6 times as tall as it is
        // wide. The radius is half the area's width minus 2, so horizontally the halo stays 2 px
        // inside the area. For example, width 200 gives radius 98 and an ellipse 196 px wide and
        // 313.6 px tall, which reaches alpha 0 at its rim.
        p.translate(QRectF(area).center());
        p.scale(1.0, 1.6);
        const qreal radius = area.width() / 2.0 - 2;
        QRadialGradient halo(QPointF(0, 0), radius);
        halo.setColorAt(0, alpha(light, 70));
        halo.setColorAt(0.6, alpha(light, 22));
        halo.setColorAt(1, alpha(light, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(QPointF(0, 0), radius, radius);
        p.restore();
    }
    fillBody(p, body, cx, top, scale);

    // Uses the same mapping as mouseBody, so points here line up with the body at this scale.
    auto pt = [&](qreal x, qreal y) { return QPointF(cx + x * scale, top + y * scale); };
    // Front button split and groove.
    p.setPen(QPen(QColor(0x0c, 0x0e, 0x12), 1.2));
    p.drawLine(pt(0, 0), pt(0, 118));
    // At model y 118 the body is about 62 units wide on each side, so the crossing groove ends on
    // the outline.
    p.drawLine(pt(-62, 118), pt(62, 118));

    // When the light is lit, four under-strokes at alpha 26 are drawn widest first, each 4 px
    // wider than the line per step. Their overlap brightens toward the line, then the line is
    // drawn in the zone colour and capped with a white core a third as wide. For width 3.5 the
    // glow widths are 19.5, 15.5, 11.5 and 7.5, and the core is about 1.17 px. When unlit, only
    // the grey line is drawn.
    auto glowStroke = [&](const QPainterPath& path, qreal width) {
        if (lit) {
            for (int k = 4; k >= 1; --k) {
                p.setPen(QPen(alpha(zone, 26), width + k * 4, Qt::SolidLine, Qt::RoundCap,
                              Qt::RoundJoin));
                p.drawPath(path);
            }
        }
        p.setPen(QPen(zone, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        if (lit) {
            p.setPen(
                QPen(alpha(QColor(255, 255, 255), 150), width / 3, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(path);
        }
    };
    // glowStroke sets only pens. Without this, the gradient brush left by fillBody would fill the
    // open strip and chevron paths.
    p.setBrush(Qt::NoBrush);
    // Side light strips along the flanks.
    for (int side : {-1, 1}) {
        QPainterPath strip;
        // The strips run from model y 70 to 215 close to x = ±58 to ±64, which follows the flanks
        // of mouseBody over that range.
        strip.moveTo(pt(side * 58, 70));
        strip.cubicTo(pt(side * 61, 120), pt(side * 63, 170), pt(side * 64, 215));
        glowStroke(strip, 3.5);
    }
    // Wheel.
    const QRectF wheel(pt(-7, 24), pt(7, 74));
    // The wheel's 4 px translucent surround is drawn only when lit and sits beneath the wheel
    // itself.
    if (lit) {
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(zone, 60));
        p.drawRoundedRect(wheel.adjusted(-4, -4, 4, 4), 9, 9);
    }
    p.setPen(QPen(lit ? zone.lighter(130) : QColor(0x55, 0x5c, 0x68), 1.2));
    p.setBrush(QColor(0x1c, 0x20, 0x28));
    p.drawRoundedRect(wheel, 6, 6);
    p.setPen(QPen(alpha(zone, lit ? 200 : 120), 1));
    // Ridges are spaced 5 px apart and leave a few pixels clear at each end of the wheel.
    for (qreal y = wheel.top() + 6; y < wheel.bottom() - 4; y += 5)
        p.drawLine(QPointF(wheel.left() + 3, y), QPointF(wheel.right() - 3, y));
    // Logo on the palm: a chevron in a hexagon.
    QPolygonF hex;
    for (int k = 0; k < 6; ++k) {
        // Vertices at 30 degrees plus multiples of 60 degrees. With y pointing down, this puts a
        // vertex straight above and straight below the centre. The hexagon is centred at model y
        // 200 with radius 20, both scaled.
        const double a = M_PI / 6 + k * M_PI / 3;
        hex << QPointF(cx + 20 * scale * std::cos(a), top + 200 * scale + 20 * scale * std::sin(a));
    }
    QPainterPath logo;
    logo.addPolygon(hex);
    logo.closeSubpath();
    glowStroke(logo, 2.5);
    QPainterPath chevron;
    chevron.moveTo(pt(-9, 194));
    chevron.lineTo(pt(0, 204));
    chevron.lineTo(pt(9, 194));
    glowStroke(chevron, 2.5);
}

// ---- rows -----------------------------------------------------------------------

void drawRadio(QPainter& p, const QRect& r, int level, State state) {
    // The level chooses the colour. Normal is a faint ring, Over adds a fill at alpha 50 under a
    // full-colour ring, and Down adds a wider halo ring at radius 11 and a filled dot. All rings
    // are 8.5 px in radius.
    const QPointF c = QRectF(r).center();
    const QColor colour = levelColour(level);
    p.setBrush(Qt::NoBrush);
    switch (state) {
    case State::Normal:
        p.setPen(QPen(alpha(colour, 150), 2));
        p.drawEllipse(c, 8.5, 8.5);
        break;
    case State::Over:
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(colour, 50));
        p.drawEllipse(c, 8.5, 8.5);
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 8.5, 8.5);
        break;
    case State::Down:
        p.setPen(QPen(alpha(colour, 60), 4));
        p.drawEllipse(c, 11, 11);
        p.setPen(QPen(colour, 2));
        p.drawEllipse(c, 8.5, 8.5);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(c, 5, 5);
        break;
    }
}

void drawTrack(QPainter& p, const QRect& r) {
    // The bar is 4 px tall and runs the full width, vertically centred. For a 20 px tall r at y 0,
    // cy is 10 and the bar covers rows 8 to 11. The dot marks the horizontal middle.
    const qreal cy = r.y() + r.height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2a, 0x31, 0x3c));
    p.drawRect(QRectF(r.x(), cy - 2, r.width(), 4));
    p.setBrush(QColor(0x44, 0x4d, 0x5c));
    p.drawEllipse(QPointF(r.x() + r.width() / 2.0, cy), 3, 3);
}

void drawKnob(QPainter& p, const QRectF& r) {
    const QPointF c = r.center();
    // The knob is 14 by 18 px, centred in r, which is the same frame drawRow uses to highlight a
    // DpiStep. The glow ring is one pixel larger and drawn first, so the knob covers its inner
    // half.
    const QRectF knob(c.x() - 7, c.y() - 9, 14, 18);
    p.setPen(QPen(alpha(kAccent, 60), 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(knob.adjusted(-1, -1, 1, 1), 5, 5);
    QLinearGradient g(knob.topLeft(), knob.bottomLeft());
    g.setColorAt(0, QColor(0x7c, 0xe8, 0xff));
    g.setColorAt(1, QColor(0x00, 0x9c, 0xcc));
    p.setPen(QPen(QColor(0xc6, 0xf5, 0xff), 1));
    p.setBrush(g);
    p.drawRoundedRect(knob, 4, 4);
    p.setPen(QPen(QColor(0x05, 0x3a, 0x4a), 1.2));
    p.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
}

void drawSwitch(QPainter& p, const QRect& r, State state) {
    // The track is 28 by 16 px, set 8 px from r's left edge and vertically centred. The thumb sits
    // 8 px in from whichever end it rests at, which is the centre of that rounded end. It rests at
    // the left end unless the state is Down. For r.x() = 0 the track spans 8 to 36 and the thumb
    // centre is at x = 16 or 28.
    const QRectF track(r.x() + 8, r.y() + (r.height() - 16) / 2.0, 28, 16);
    QColor trackColour = state == State::Down   ? QColor(0x00, 0x6d, 0x8c)
                         : state == State::Over ? QColor(0x35, 0x3d, 0x4b)
                                                : QColor(0x29, 0x2f, 0x3a);
    p.setPen(QPen(state == State::Down ? kAccent : QColor(0x3a, 0x42, 0x50), 1));
    p.setBrush(trackColour);
    p.drawRoundedRect(track, 8, 8);
    const qreal tx = state == State::Down ? track.right() - 8 : track.left() + 8;
    const QColor thumb = state == State::Down   ? QColor(0xe9, 0xfb, 0xff)
                         : state == State::Over ? QColor(0xa5, 0xae, 0xbd)
                                                : QColor(0x70, 0x79, 0x89);
    p.setPen(Qt::NoPen);
    p.setBrush(thumb);
    p.drawEllipse(QPointF(tx, track.center().y()), 5.5, 5.5);
}

void drawControlBox(QPainter& p, const QRect& r, State state, qreal cut) {
    // The path is inset by half a pixel, while the gradient spans the integer rect; the difference
    // is sub-pixel. The border becomes accent-coloured on Over and Down.
    const QPainterPath path = cutRect(inner(r), cut);
    switch (state) {
    case State::Normal: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0x22, 0x27, 0x31));
        g.setColorAt(1, kControl);
        framed(p, path, g, kControlBorder);
        break;
    }
    case State::Over: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0x2c, 0x34, 0x41));
        g.setColorAt(1, kControlHover);
        framed(p, path, g, alpha(kAccent, 170));
        break;
    }
    case State::Down: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0x0e, 0x45, 0x57));
        g.setColorAt(1, kAccentDeep);
        framed(p, path, g, kAccent);
        break;
    }
    }
}

QColor iconColour(State state) {
    return state == State::Down ? kAccent : state == State::Over ? kBright : kMuted;
}

void drawRow(QPainter& p, const Row& row, State state, const Fonts& fonts) {
    const QRect& r = row.rect;
    // Wrapping the whole dispatch in save and restore keeps every renderer's pen, brush and
    // antialiasing change inside this call.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    switch (row.look) {
    // These looks draw nothing here; the art for button 1 and button 2 areas, for example, comes
    // from drawMouse.
    case Look::Unused:
    case Look::Anchor:
    case Look::Label:
    case Look::Indicator:
    case Look::MouseButton:
        break;
    case Look::Heading: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0x1d, 0x23, 0x2d));
        g.setColorAt(1, QColor(0x17, 0x1b, 0x23));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // The fill is inset 1 px on the left, top and right but not at the bottom. QRect::bottom
        // is y + height - 1, so the separator at r.bottom() + 0.5 lies on the row's last pixel
        // row.
        p.drawPath(cutRect(QRectF(r).adjusted(1, 1, -1, 0), 9));
        p.setPen(QPen(kPanelBorder, 1));
        p.drawLine(QPointF(r.left() + 1, r.bottom() + 0.5), QPointF(r.right(), r.bottom() + 0.5));
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRect(QRectF(r.left() + 12, r.top() + 8, 3, r.height() - 15));
        break;
    }
    case Look::Button:
    case Look::Stepper:
        // Steppers use a 4 px cut and buttons a 6 px cut. The Record icon gets its own reds and
        // sits in a 20 px box 6 px from the left edge, while other icons are centred on the whole
        // row.
        drawControlBox(p, r, state, row.look == Look::Stepper ? 4 : 6);
        if (row.icon != Icon::None) {
            const QColor c =
                row.icon == Icon::Record
                    ? (state == State::Normal ? QColor(0xe0, 0x3a, 0x48) : QColor(0xff, 0x4d, 0x5c))
                    : iconColour(state);
            const QRectF box =
                row.icon == Icon::Record ? QRectF(r.x() + 6, r.y(), 20, r.height()) : QRectF(r);
            drawIcon(p, row.icon, box, c);
        }
        break;
    case Look::Primary: {
        const QPainterPath path = cutRect(inner(r), 9);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        if (state == State::Down) {
            g.setColorAt(0, QColor(0x00, 0x4e, 0x6a));
            g.setColorAt(1, QColor(0x00, 0x64, 0x86));
        } else if (state == State::Over) {
            g.setColorAt(0, QColor(0x00, 0x94, 0xc4));
            g.setColorAt(1, QColor(0x00, 0x74, 0x9c));
        } else {
            g.setColorAt(0, QColor(0x00, 0x7c, 0xa8));
            g.setColorAt(1, QColor(0x00, 0x5c, 0x7e));
        }
        framed(p, path, g,
               state == State::Normal ? QColor(0x1f, 0xb5, 0xe6) : QColor(0x8a, 0xe6, 0xff));
        p.setPen(QPen(alpha(QColor(255, 255, 255), state == State::Down ? 20 : 45), 1));
        // The highlight starts 10 px in, just past the 9 px top-left cut, so it does not run
        // across the chamfer. It is fainter on Down.
        p.drawLine(QPointF(r.left() + 10, r.top() + 1.5), QPointF(r.right() - 1, r.top() + 1.5));
        break;
    }
    case Look::IconButton:
    case Look::CloseButton: {
        // In the Normal state only the icon is drawn. The close button turns its icon white over
        // its red Over and Down fills.
        if (state != State::Normal) {
            QColor fill = row.look == Look::CloseButton
                              ? (state == State::Over ? kDanger : QColor(0x8a, 0x1f, 0x29))
                              : (state == State::Over ? QColor(0x25, 0x2b, 0x36) : kAccentDeep);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(r), 4, 4);
        }
        QColor c = iconColour(state);
        if (row.look == Look::CloseButton && state != State::Normal)
            c = Qt::white;
        drawIcon(p, row.icon, QRectF(r), c);
        break;
    }
    case Look::PageTab: {
        // Normal draws only a 1 px underline inset 8 px from each side. Over adds a cut fill and a
        // 2 px accent underline. Down layers a vertical accent gradient from alpha 10 to 70 over a
        // solid base.
        const QRectF rf(r);
        if (state == State::Over) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x19, 0x1e, 0x27));
            p.drawPath(cutRect(rf, 8));
            p.setBrush(alpha(kAccent, 110));
            p.drawRect(QRectF(rf.left() + 8, rf.bottom() - 2, rf.width() - 16, 2));
        } else if (state == State::Down) {
            QLinearGradient g(rf.topLeft(), rf.bottomLeft());
            g.setColorAt(0, alpha(kAccent, 10));
            g.setColorAt(1, alpha(kAccent, 70));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x13, 0x1a, 0x22));
            p.drawPath(cutRect(rf, 8));
            p.setBrush(g);
            p.drawPath(cutRect(rf, 8));
            p.setBrush(kAccent);
            // The Down bar stops 8 px short of the right edge, where the bottom-right cut of the 8
            // px cutRect begins.
            p.drawRect(QRectF(rf.left(), rf.bottom() - 3, rf.width() - 8, 3));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2a, 0x31, 0x3d));
            p.drawRect(QRectF(rf.left() + 8, rf.bottom() - 1, rf.width() - 16, 1));
        }
        break;
    }
    case Look::ProfileTab:
        drawControlBox(p, r, state, 5);
        if (state == State::Down) {
            p.setPen(Qt::NoPen);
            p.setBrush(kAccent);
            p.drawRect(QRectF(r.left() + 8, r.bottom() - 1.5, r.width() - 16, 2));
        }
        break;
    case Look::Segment:
        drawControlBox(p, r, state, 0);
        break;
    case Look::LightMode: {
        drawControlBox(p, r, state, 8);
        // The icon is centred in a 30 px box starting 12 px in. In the Down state a 3 px bar runs
        // down the right side, 10 px from the top and 9 px from the bottom.
        drawIcon(p, row.icon, QRectF(r.x() + 12, r.y(), 30, r.height()), iconColour(state));
        if (state == State::Down) {
            p.setPen(Qt::NoPen);
            p.setBrush(kAccent);
            p.drawRect(QRectF(r.right() - 5, r.top() + 10, 3, r.height() - 19));
        }
        break;
    }
    case Look::FunctionLabel: {
        drawControlBox(p, r, state, 6);
        // Chevron: the label opens a menu.
        const qreal x = r.right() - 14, y = r.center().y() + 1;
        p.setPen(QPen(iconColour(state), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(x - 4, y - 2), QPointF(x, y + 2));
        p.drawLine(QPointF(x, y + 2), QPointF(x + 4, y - 2));
        break;
    }
    case Look::Toggle:
        // Over adds a faint white wash behind the switch.
        if (state == State::Over) {
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(QColor(255, 255, 255), 12));
            p.drawRoundedRect(QRectF(r), 4, 4);
        }
        drawSwitch(p, r, state);
        break;
    case Look::Radio:
        // row.arg is passed as the level and picks the colour.
        drawRadio(p, r, row.arg, state);
        break;
    case Look::DpiStep:
        drawTrack(p, r);
        // The Over and Down frame matches the knob's 14 by 18 footprint.
        if (state != State::Normal) {
            const QPointF c = QRectF(r).center();
            p.setPen(QPen(state == State::Down ? kAccent : alpha(kAccent, 150), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(c.x() - 7, c.y() - 9, 14, 18), 4, 4);
        }
        break;
    case Look::SpeedStep: {
        const QRectF rf = inner(r);
        QColor digit = kMuted;
        if (state == State::Down) {
            QLinearGradient g(rf.topLeft(), rf.bottomLeft());
            g.setColorAt(0, QColor(0x5c, 0xe1, 0xff));
            g.setColorAt(1, QColor(0x00, 0xa4, 0xd4));
            p.setPen(QPen(QColor(0xb8, 0xf2, 0xff), 1));
            p.setBrush(g);
            digit = QColor(0x04, 0x14, 0x1a);
        } else {
            p.setPen(QPen(state == State::Over ? alpha(kAccent, 180) : kControlBorder, 1));
            p.setBrush(state == State::Over ? kControlHover : kControl);
            if (state == State::Over)
                digit = kBright;
        }
        p.drawRoundedRect(rf, 3, 3);
        // The number printed is row.arg, in a 10 px font centred on the whole row.
        drawDigits(p, sized(fonts.pictureBold, 10), QRectF(r), QString::number(row.arg), digit);
        break;
    }
    case Look::FireBar: {
        const QRectF rf = inner(r);
        if (state == State::Down) {
            // The gradient runs left to right, unlike the vertical gradients elsewhere.
            QLinearGradient g(rf.topLeft(), rf.topRight());
            g.setColorAt(0, QColor(0x00, 0x6a, 0x96));
            g.setColorAt(1, QColor(0x26, 0xdc, 0xff));
            p.setPen(QPen(kAccent, 1));
            p.setBrush(g);
            p.drawRoundedRect(rf, 3, 3);
            p.setPen(QPen(alpha(QColor(255, 255, 255), 80), 1));
            p.drawLine(QPointF(rf.left() + 3, rf.top() + 2), QPointF(rf.right() - 3, rf.top() + 2));
        } else {
            p.setPen(QPen(state == State::Over ? alpha(kAccent, 180) : kControlBorder, 1));
            p.setBrush(kInset);
            p.drawRoundedRect(rf, 3, 3);
        }
        break;
    }
    case Look::Value:
        p.setPen(QPen(kPanelBorder, 1));
        p.setBrush(kInset);
        p.drawRoundedRect(inner(r), 3, 3);
        // A positive reserveRight puts the label in the span from reserveRight px before r.right()
        // to 8 px before it. For r at x 0, 100 px wide, and reserveRight 40, the label is centred
        // at x = 75.
        if (row.reserveRight > 0)
            drawDigits(
                p, sized(fonts.pictureBold, 12),
                QRectF(r.right() - row.reserveRight, r.y(), row.reserveRight - 8, r.height()),
                QStringLiteral("DPI"), kDim);
        break;
    case Look::Frame:
        p.setPen(QPen(QColor(0x2e, 0x36, 0x44), 1));
        p.setBrush(kInset);
        // The frame is pushed 1.5 px outside r, so its 1 px border lands two pixels outside r on
        // every side. That leaves one inset-coloured pixel between the border and r.
        p.drawRect(QRectF(r).adjusted(-1.5, -1.5, 1.5, 1.5));
        // Lists get faint row stripes: the area reads as a list even before
        // the control covering it has anything to show.
        if (r.height() > 60) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x11, 0x15, 0x1b));
            // Stripes are 20 px tall and repeat every 40 px, starting 20 px below the top, and are
            // drawn only while a whole stripe fits. For a row 100 px tall at y 0, stripes cover 20
            // to 39 and 60 to 79; the next one, at 100, would end past the bottom.
            for (int y = r.y() + 20; y + 20 <= r.bottom() + 1; y += 40)
                p.drawRect(QRect(r.x(), y, r.width(), 20));
        }
        break;
    }
    p.restore();
}

// ---- the window ------------------------------------------------------------------

void drawPanels(QPainter& p, const Page& page, bool headingBars) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const Panel& panel : page.panels) {
        // Each panel gets a 10 px cut and the same half-pixel inset used for rows.
        const QRectF r = inner(panel.rect);
        p.setPen(QPen(kPanelBorder, 1));
        p.setBrush(kPanel);
        p.drawPath(cutRect(r, 10));
        if (headingBars) {
            Row bar;
            bar.rect = QRect(panel.rect.x(), panel.rect.y(), panel.rect.width(), 26);
            bar.look = Look::Heading;
            // A 26 px Heading row is drawn at the top of each panel. The Heading branch never
            // reads fonts, so default Fonts are enough.
            drawRow(p, bar, State::Normal, Fonts{});
        }
    }
    p.restore();
}

void drawWindow(QPainter& p, const Skin& s, const Fonts& f, State state) {
    const int w = s.window.width(), h = s.window.height();
    // The whole image is filled first, so pixels outside the outline, which the mask removes,
    // still have a set colour. It also covers the uninitialised QImage that the page methods
    // create.
    p.fillRect(QRect(0, 0, w, h), kBodyBottom);
    QPainterPath outline;
    outline.addPolygon(QPolygonF(s.outline));
    outline.closeSubpath();

    p.save();
    p.setClipPath(outline);
    QLinearGradient body(0, 0, 0, h);
    body.setColorAt(0, kBodyTop);
    body.setColorAt(1, kBodyBottom);
    p.fillRect(QRect(0, 0, w, h), body);
    // Faint diagonal texture in the content area.
    p.setPen(QPen(QColor(255, 255, 255, 5), 1));
    // The 45 degree lines run from y 100 to y 550, one every 6 px, at alpha 5. Starting x at -h
    // lets lines that begin left of the image still cross it.
    for (int x = -h; x < w; x += 6)
        p.drawLine(x, 100, x + 450, 550);

    // Top bar with the title plate.
    QLinearGradient top(0, 0, 0, 52);
    top.setColorAt(0, QColor(0x1c, 0x21, 0x2a));
    top.setColorAt(1, QColor(0x12, 0x15, 0x1b));
    p.fillRect(QRect(0, 0, w, 52), top);
    p.fillRect(QRect(0, 52, w, 48), kBar);
    p.fillRect(QRect(0, 52, w, 1), QColor(0x23, 0x29, 0x35));
    p.fillRect(QRect(0, 99, w, 1), QColor(0x20, 0x26, 0x31));
    p.fillRect(QRect(0, 548, w, h - 548), kBar);
    p.fillRect(QRect(0, 548, w, 1), QColor(0x20, 0x26, 0x31));
    p.setRenderHint(QPainter::Antialiasing);
    // The title plate and its accent line.
    QLinearGradient plateLine(276, 0, 524, 0);
    plateLine.setColorAt(0, alpha(kAccent, 0));
    plateLine.setColorAt(0.5, kAccent);
    plateLine.setColorAt(1, alpha(kAccent, 0));
    p.setPen(QPen(QBrush(plateLine), 2));
    p.drawLine(QPointF(320, 43), QPointF(480, 43));
    p.setPen(QPen(alpha(kAccent, 90), 1));
    p.drawLine(QPointF(277, 1.5), QPointF(523, 1.5));

    // Emblem: a hexagon with a chevron.
    QPolygonF hex;
    for (int k = 0; k < 6; ++k) {
        const double a = M_PI / 6 + k * M_PI / 3;
        // The emblem hexagon has radius 13 and is centred at (40, 30), with the same vertex angles
        // as the preview logo.
        hex << QPointF(40 + 13 * std::cos(a), 30 + 13 * std::sin(a));
    }
    p.setPen(QPen(kAccent, 2));
    p.setBrush(alpha(kAccent, 30));
    p.drawPolygon(hex);
    p.setPen(QPen(kBright, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(33, 26), QPointF(40, 34), QPointF(47, 26)}));

    // Status strip.
    const QRectF strip(20.5, 102.5, 759, 21);
    p.setPen(QPen(QColor(0x1f, 0x25, 0x30), 1));
    p.setBrush(kInset);
    p.drawRoundedRect(strip, 3, 3);
    p.setPen(QPen(alpha(kAccent, 200), 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(34, 113), 5.5, 5.5);
    p.drawLine(QPointF(34, 111), QPointF(34, 116));
    p.drawPoint(QPointF(34, 109));
    p.restore();

    // The edge of the window and accents on its chamfers.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(outline);
    // Clipped to the outline, only the inner 1.5 px of the 3 px edge stroke shows.
    p.setPen(QPen(kEdge, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.setPen(QPen(kAccent, 3));
    // Accent strokes run at 45 degrees across the top-left and bottom-right corners; the clip
    // keeps only the parts inside the outline.
    p.drawLine(QPointF(1.5, 29), QPointF(19, 11.5));
    p.drawLine(QPointF(w - 1.5, h - 19), QPointF(w - 19, h - 1.5));
    p.restore();

    // main[0..19] are drawn by every page because drawWindow is shared. mainPage draws
    // main[20..89] itself.
    for (int i = 0; i < 20; ++i)
        drawRow(p, s.main[static_cast<size_t>(i)], state, f);
}

void drawBadge(QPainter& p, const QRect& label, int number, const Fonts& f) {
    // The badge box is 26 px wide, sits 32 px left of the label with a 6 px gap, and is 2 px
    // shorter than the label at top and bottom. Its hexagon has vertices at 0 and 180 degrees, so
    // it points left and right. It is 13 px across horizontally and 12 px vertically to fit the
    // box.
    const QRectF box(label.x() - 32, label.y() + 2, 26, label.height() - 4);
    QPolygonF hex;
    const QPointF c = box.center();
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3;
        hex << QPointF(c.x() + 13 * std::cos(a), c.y() + 12 * std::sin(a));
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(alpha(kAccent, 150), 1.2));
    p.setBrush(QColor(0x10, 0x2a, 0x34));
    p.drawPolygon(hex);
    drawDigits(p, sized(f.pictureBold, 12), box, QString::number(number), kBright);
    p.restore();
}

} // namespace

QImage Painter::mainMask() const {
    // The same outlineMask pairing is used for the warning dialog through warningMask.
    return outlineMask(skin_.window, skin_.outline);
}

QImage Painter::mainPage(State state) const {
    QImage img(skin_.window, QImage::Format_RGB32);
    QPainter p(&img);
    // The drawing order is window, panels, cards, badges, mouse, then rows 20 to 89, so the
    // controls paint over all the panel and card art.
    drawWindow(p, skin_, fonts_, state);
    drawPanels(p, skin_.mainPage, true);
    p.setRenderHint(QPainter::Antialiasing);
    // DPI level cards with their level colour on the left edge and the DPI
    // value under each position of the track.
    for (int j = 0; j < 4; ++j) {
        // Cards are 290 by 88 px at x 482 with a 94 px pitch: card 0 spans y 164 to 251 and card 3
        // spans 446 to 533.
        const int top = 164 + 94 * j;
        const QRect card(482, top, 290, 88);
        p.setPen(QPen(QColor(0x25, 0x2b, 0x37), 1));
        p.setBrush(kCard);
        p.drawPath(cutRect(inner(card), 7));
        p.setPen(Qt::NoPen);
        p.setBrush(levelColour(j));
        p.drawRect(QRectF(card.x() + 1, card.y() + 12, 3, card.height() - 24));
        p.setFont(sized(fonts_.pictureBold, 10));
        for (int slot = 0; slot < 5; ++slot) {
            // kTrackOrder maps a slot to a step. The row for card j and that step is main[60 + 5j
            // + step], and its DPI value from kStepDpi is printed in a 16 px band 2 px below the
            // row's rect. For example, j = 1 and step 2 give main[67].
            const int step = Skin::kTrackOrder[static_cast<size_t>(slot)];
            const QRect& r = skin_.main[static_cast<size_t>(60 + 5 * j + step)].rect;
            p.setPen(kMuted);
            p.drawText(QRectF(r.x(), r.bottom() + 2, r.width(), 16), Qt::AlignCenter,
                       QString::number(Skin::kStepDpi[static_cast<size_t>(step)]));
        }
    }
    for (int b = 0; b < 8; ++b)
        drawBadge(p, skin_.main[static_cast<size_t>(25 + b)].rect, b + 1, fonts_);
    drawMouse(p, skin_, fonts_, state);
    for (int i = 20; i < 90; ++i)
        drawRow(p, skin_.main[static_cast<size_t>(i)], state, fonts_);
    return img;
}

QImage Painter::colorPage(State state, QColor light) const {
    QImage img(skin_.window, QImage::Format_RGB32);
    QPainter p(&img);
    drawWindow(p, skin_, fonts_, state);
    drawPanels(p, skin_.colorPage, false);
    // The light is passed on unchanged. An invalid QColor draws the unlit preview.
    drawLightPreview(p, skin_, light);
    // Legend of the level colours under the preview.
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(sized(fonts_.pictureBold, 11));
    for (int j = 0; j < 4; ++j) {
        // Four legend entries 88 px apart from x 40, each a dot at y 528 followed by its label.
        const qreal x = 40 + 88 * j;
        p.setPen(Qt::NoPen);
        p.setBrush(levelColour(j));
        p.drawEllipse(QPointF(x + 6, 528), 5, 5);
        p.setPen(kMuted);
        p.drawText(QRectF(x + 16, 520, 64, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("DPI %1").arg(j + 1));
    }
    for (const Row& row : skin_.color)
        drawRow(p, row, state, fonts_);
    return img;
}

QImage Painter::advancePage(State state) const {
    QImage img(skin_.window, QImage::Format_RGB32);
    QPainter p(&img);
    drawWindow(p, skin_, fonts_, state);
    drawPanels(p, skin_.advancePage, false);
    // The four frame rows are drawn before skin_.advance, so those rows paint over them.
    for (const Row* frame :
         {&skin_.macroList, &skin_.nameEdit, &skin_.repeatEdit, &skin_.eventList})
        drawRow(p, *frame, state, fonts_);
    // Scale ends of the two speed rows.
    for (const Row& row : skin_.advance)
        drawRow(p, row, state, fonts_);
    return img;
}

QImage Painter::slider() const {
    QImage img(skin_.slider, QImage::Format_RGB32);
    // The background is kCard, the colour the DPI cards are filled with in mainPage.
    img.fill(kCard);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The track runs across the whole image, and the knob is centred on it.
    drawTrack(p, QRect(QPoint(0, 0), skin_.slider));
    drawKnob(p, QRectF(QPointF(0, 0), QSizeF(skin_.slider)));
    return img;
}

QImage Painter::menu(bool second, State state) const {
    // The second menu has 12 bands and the top menu has 10, each menuBand px tall. The state is
    // applied to every band, so one image shows all items in one state.
    const QSize size = second ? skin_.subMenu : skin_.menu;
    const int bands = second ? 12 : 10;
    const int band = skin_.menuBand;
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(0x13, 0x16, 0x1d));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < bands; ++i) {
        const QRectF r(0, i * band, size.width(), band);
        if (state != State::Normal) {
            p.setPen(Qt::NoPen);
            p.setBrush(state == State::Over ? QColor(0x25, 0x2c, 0x38) : kAccentDeep);
            p.drawRect(r.adjusted(1, 1, -1, 0));
            p.setBrush(kAccent);
            // Over and Down also add a 3 px accent bar at the left, 5 px below the band's top and
            // 9 px shorter than the band.
            p.drawRect(QRectF(1, r.top() + 5, 3, band - 9));
        }
        if (i > 0) {
            // Separators start from the second band and are inset 10 px at both ends.
            p.setPen(QPen(QColor(0x21, 0x27, 0x31), 1));
            p.drawLine(QPointF(10, r.top() + 0.5), QPointF(size.width() - 10, r.top() + 0.5));
        }
        // Items 7..10 of the top menu open a second menu.
        if (!second && i >= 6) {
            const qreal x = size.width() - 14, y = r.center().y();
            p.setPen(
                QPen(state == State::Normal ? kMuted : kAccent, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x - 2, y - 4), QPointF(x + 2, y));
            p.drawLine(QPointF(x + 2, y), QPointF(x - 2, y + 4));
        }
    }
    p.setPen(QPen(kEdge, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel rect puts the 1 px border on the image's outermost pixels.
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    return img;
}

QImage Painter::warningMask() const {
    return outlineMask(skin_.warning, skin_.warningOutline);
}

QImage Painter::warning(State state) const {
    QImage img(skin_.warning, QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    // The base fill colours the area outside the outline before clipping, as drawWindow does.
    img.fill(kBodyBottom);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addPolygon(QPolygonF(skin_.warningOutline));
    outline.closeSubpath();
    p.setClipPath(outline);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0x1c, 0x1a, 0x20));
    g.setColorAt(1, QColor(0x0e, 0x0f, 0x13));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(0x3a, 0x2a, 0x30), 3));
    p.setBrush(Qt::NoBrush);
    // Clipped, the 3 px border shows only its inner half; the danger line at y 0 likewise shows
    // only inside the image and the outline.
    p.drawPath(outline);
    p.setPen(QPen(kDanger, 3));
    p.drawLine(QPointF(16, 0), QPointF(w - 16, 0));
    // Warning sign.
    const QPointF c(w / 2.0, 40);
    // The triangle is 44 px wide and 38 px tall around (w/2, 40). The mark inside it is a stroke
    // from 7 px above to 6 px below that point, plus a dot 12 px below.
    QPolygonF triangle({QPointF(c.x(), c.y() - 20), QPointF(c.x() + 22, c.y() + 18),
                        QPointF(c.x() - 22, c.y() + 18)});
    p.setPen(QPen(QColor(0xff, 0x4d, 0x5c), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0x3a, 0x14, 0x1a));
    p.drawPolygon(triangle);
    p.setPen(QPen(QColor(0xff, 0xd0, 0xd4), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x(), c.y() - 7), QPointF(c.x(), c.y() + 6));
    p.drawPoint(QPointF(c.x(), c.y() + 12));
    // Clipping is turned off so the two buttons are not cut by the outline.
    p.setClipping(false);
    for (int k = 0; k < 2; ++k) {
        const QRect& r = skin_.warningRows[static_cast<size_t>(k)].rect;
        const QPainterPath path = cutRect(inner(r), 6);
        // Only Over changes the buttons; Down draws them as in Normal.
        if (state == State::Over)
            framed(p, path, QColor(0x3a, 0x1a, 0x20), QColor(0xff, 0x4d, 0x5c));
        else
            framed(p, path, QColor(0x22, 0x22, 0x29), QColor(0x44, 0x3a, 0x42));
    }
    return img;
}

} // namespace skin
