/*
 * Builds each frame of the main window into a reused RGB32 image. composeFrame picks the page in
 * view and copies that page's resting picture as the base. It then lays the hovered or pressed row
 * from the over or down picture, lets the page painter copy the rectangles that show settings,
 * lets the header painter mark the profile tab, page tab and language, and has paintTexts draw the
 * captions last so they lie above every picture. All copies go through blit, which clips in 64
 * bits against both pictures, and copyRow skips any row that falls outside its table.
 */
#include "ui/MainPainter.h"

#include "macros/MacroFile.h"
#include "settings/FunctionCodes.h"
#include "state/AppState.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace vux {

namespace {

// Header row drawn pressed as the tab of each page, indexed by page mode; MainView switches pages
// on presses of these same rows.
constexpr int kTabRow[kPageCount] = {9, 10, 11};
// Text rows drawn for each page mode. The main page draws rows of its own table, while the other
// pages draw the 20 header rows and then their own rows from index 0, so 66 reaches advance row 45
// and 33 reaches colour row 12.
constexpr int kTextCount[kPageCount] = {54, 66, 33};
// Rows 0..19 of the main table form the header that every page shares.
constexpr int kHeaderRows = 20;
// Fire time in ms of a full bar; MainView uses the same limit when the bar is pressed.
constexpr int kFireTimeMax = 300;

const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kGrey(128, 128, 128);

// True when row indexes the table: negative rows and rows from N up are refused, so state or
// layout values outside the table copy nothing.
template <std::size_t N> bool validRow(const std::array<SkinRect, N>&, int row) {
    return row >= 0 && row < static_cast<int>(N);
}

// Copies a row of a layout table from a picture, if the row exists.
template <std::size_t N>
void copyRow(QImage& frame, const QImage& from, const std::array<SkinRect, N>& table, int row) {
    if (validRow(table, row))
        copyStateRect(frame, from, table[static_cast<std::size_t>(row)].toQRect());
}

} // namespace

// The baseline sits one ascent below the top of a line-high box centred in the rectangle. Centred
// text starts half the spare width in, so a 40 px text in a 100 px row starts 30 px from the left
// edge. An empty text draws nothing and leaves the pen unchanged.
void drawText(QPainter& p, const QString& text, const SkinRect& r, bool centred,
              const QColor& colour) {
    if (text.isEmpty())
        return;
    const QFontMetrics fm(p.font());
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    // The row is held to the range toQRect gives, so the sums cannot overflow.
    const QRect q = r.toQRect();
    const int x = centred ? q.x() + (q.width() - w) / 2 : q.x() + 5;
    const int y = q.y() + (q.height() - h) / 2;
    p.setPen(colour);
    p.drawText(x, y + fm.ascent(), text);
}

// Codes from kFirstMacroCode up name macros by index; other codes are looked up in the skin's
// function names, and a code outside both ranges gives an empty label, which drawText skips.
QString buttonLabel(const AppState& state, const SkinLayout& layout, int code) {
    if (code >= kFirstMacroCode) {
        // A macro that is not in the table: the button does nothing, and says nothing.
        const int macro = macroIndexOf(code);
        if (macro < 0 || macro >= state.macros.macroCount)
            return {};
        return macroName(state.macros.snapshot(macro));
    }
    if (code < 0 || code >= kFunStrings)
        return {};
    return layout.funStrings[static_cast<std::size_t>(code)];
}

namespace {

// Marks the main page's settings: the DPI level in force at row 80 plus the level, each level's
// chosen step by the knob picture at the row kept in dpiArea, the enabled levels at rows 46 up,
// and the wheel setting at row 41 or 42.
void paintMainPage(const AppState& state, const SkinLayout& layout, const PagePictures& page,
                   const SkinPictures& pictures, QImage& frame) {
    const auto& rects = layout.mainRects;
    const int dpiLevel = state.profile.dpiLevel;
    if (dpiLevel >= 0 && dpiLevel < kDpiLevelCount)
        copyRow(frame, page.down, rects, 80 + dpiLevel);
    for (int j = 0; j < kDpiLevelCount; ++j) {
        const int area = state.derived.dpiArea[j];
        if (validRow(rects, area)) {
            const SkinRect& r = rects[static_cast<std::size_t>(area)];
            // The knob picture's top-left corner, sized like the step's rectangle.
            const QRect at = r.toQRect();
            // The knob is copied from its picture's origin at the size of the step's rectangle,
            // and blit clips it when the picture is smaller.
            blit(frame, at.topLeft(), pictures.dpiKnob, QRect(QPoint(0, 0), at.size()));
        }
        if (state.profile.dpiEnabled[j] == 1)
            copyRow(frame, page.down, rects, 46 + j);
    }
    copyRow(frame, page.down, rects, state.profile.wheelStatus != 0 ? 42 : 41);
    const int hot = state.view.hotMain;
    // A hovered button label (rows 25..32) lights its picture row hot+65, which is 90..97.
    if (hot >= 25 && hot <= 32) {
        copyRow(frame, page.over, rects, hot + 65);
    } else if (state.derived.driverActive == 0) {
        const int n = state.derived.firstHostButton;
        if (n >= 1 && n <= kButtonCount)
            copyRow(frame, state.indicator.blinkOn == 1 ? page.over : page.down, rects, 89 + n);
    }
}

// Marks the macro page: the record button at row 4 while recording, pointer speed 0..9 at rows
// 8..17, wheel speed at rows 18..27, macro mode at row 7, and the selected macro's repeat flag at
// row 6.
void paintMacroPage(const AppState& state, const SkinLayout& layout, const PagePictures& page,
                    const MacroPageStatus& macroPage, QImage& frame) {
    const auto& rects = layout.advanceRects;
    if (macroPage.recording)
        copyRow(frame, page.down, rects, 4);
    const int pointerSpeed = state.profile.pointerSpeed;
    if (pointerSpeed <= 9)
        copyRow(frame, page.down, rects, 8 + pointerSpeed);
    const int wheelSpeed = state.profile.wheelSpeed;
    if (wheelSpeed <= 9)
        copyRow(frame, page.down, rects, 18 + wheelSpeed);
    const SkinRect& bar = rects[30];
    // Only the width shrinks: a fire time of 150 on a 200 px bar fills the left 100 px from the
    // pressed picture.
    const SkinRect filled{bar.x, bar.y, fireBarWidth(state.profile.fireTime, bar.width),
                          bar.height};
    copyStateRect(frame, page.down, filled.toQRect());
    if (state.profile.macroMode != 0)
        copyRow(frame, page.down, rects, 7);
    const int selected = state.macros.selectedMacro;
    if (selected >= 0 && selected < kMacroTableSize &&
        state.macros.snapshot(selected).repeatEnabled == 1)
        copyRow(frame, page.down, rects, 6);
}

// Marks the LED setting at its own row, then paints the indicator at row 11 from a picture chosen
// by the animation state: grey while off, otherwise by animLevel.
void paintColorPage(const AppState& state, const SkinLayout& layout, const PagePictures& page,
                    const SkinPictures& pictures, QImage& frame) {
    const auto& rects = layout.colorRects;
    copyRow(frame, page.down, rects, state.profile.ledStatus);
    const QRect indicator = rects[11].toQRect();
    if (state.indicator.animOff != 0) {
        copyStateRect(frame, pictures.indicatorGray, indicator);
        return;
    }
    switch (state.indicator.animLevel) {
    case 0:
        copyStateRect(frame, pictures.indicatorBlue, indicator);
        break;
    case 2:
        copyStateRect(frame, page.over, indicator);
        break;
    case 3:
        copyStateRect(frame, page.down, indicator);
        break;
    default:
        break; // level 1 is the page's own colour
    }
}

void paintHeader(const AppState& state, const SkinLayout& layout, const PagePictures& page,
                 int tabRow, QImage& frame) {
    // Profiles 1..5 sit at header rows 4..8, the same rows that leftButtonUp turns back into
    // profile numbers with row - 3.
    const int profileTab = state.shell.currentProfile + 3;
    const int hot = state.view.hotMain;
    const bool held = state.view.buttonHeld != 0;
    const int english = state.shell.isEnglish;
    for (int i = 0; i < kHeaderRows; ++i) {
        const QImage* from = nullptr;
        // Each row's priority: the current profile tab first, then the hovered row (pressed while
        // a button is held), then the page tab and the button of the language in use (17 for
        // Chinese, 18 for English).
        if (i == profileTab)
            from = &page.down;
        else if (i == hot)
            from = held ? &page.down : &page.over;
        else if (i == tabRow || (i == 17 && english == 0) || (i == 18 && english == 1))
            from = &page.down;
        if (from)
            copyRow(frame, *from, layout.mainRects, i);
    }
}

void paintTexts(const AppState& state, SkinLayout& layout, const SkinFonts& fonts,
                const MacroPageStatus& macroPage, int mode, QImage& frame) {
    const bool english = state.shell.isEnglish != 0;
    // The status line is rebuilt on each frame from the driver state and the blink phase, and kept
    // in the layout.
    layout.mainTexts[1] = statusText(english, state.derived.driverActive != 0,
                                     state.derived.firstHostButton, state.indicator.blinkOn != 0);
    QPainter p(&frame);
    p.setFont(english ? fonts.main : fonts.han);
    const int count = kTextCount[mode];
    for (int i = 0; i < count; ++i) {
        const QColor byDefault = i == 1 ? kYellow : kWhite;
        // The eight button labels come from the function each button holds; they are left-aligned
        // and turn red while hovered.
        if (mode == kPageMain && i >= 25 && i <= 32) {
            const QString label = buttonLabel(state, layout, state.profile.keyFunc[i - 25]);
            drawText(p, label, layout.mainRects[i], false, i == state.view.hotMain ? kRed : kWhite);
        } else if (mode == kPageMain || i < kHeaderRows) {
            QColor colour = byDefault;
            // The DPI-level captions switch the painter to the small font; row 53 is the last main
            // row drawn, so no later text takes that font.
            if (mode == kPageMain && i >= 50 && i <= 53) {
                p.setFont(english ? fonts.small : fonts.han);
                colour = state.profile.dpiEnabled[i - 50] == 1 ? kGreen : kGrey;
            }
            drawText(p, layout.mainTexts[i], layout.mainRects[i], true, colour);
        } else if (mode == kPageColor) {
            const int j = i - kHeaderRows;
            if (j == 9) {
                const int level = state.profile.dpiLevel;
                // A level outside the table gives step -1, which dpiValueOfStep shows as 1200.
                const int step = level >= 0 && level < kDpiLevelCount
                                     ? state.derived.dpiInForce[level].load()
                                     : -1;
                drawText(p, QString::number(dpiValueOfStep(step)), layout.colorRects[9], true,
                         byDefault);
            } else {
                drawText(p, layout.colorTexts[j], layout.colorRects[j], true, byDefault);
            }
        } else {
            const int j = i - kHeaderRows;
            // These macro-page captions are rebuilt from state and stored into the layout before
            // drawing: the record caption, the fire time with ms, and the down and up line counts.
            switch (j) {
            case 4:
                layout.advanceTexts[4] = recordCaption(english, macroPage.recording);
                break;
            case 33:
                layout.advanceTexts[33] =
                    QString::number(state.profile.fireTime) + QStringLiteral("ms");
                break;
            case 38:
                layout.advanceTexts[38] =
                    QStringLiteral("[↓]") + QString::number(macroPage.downLines);
                break;
            case 39:
                layout.advanceTexts[39] =
                    QStringLiteral("[↑]") + QString::number(macroPage.upLines);
                break;
            default:
                break;
            }
            drawText(p, layout.advanceTexts[j], layout.advanceRects[j], true,
                     j == state.view.hotAdvanced ? kRed : byDefault);
        }
    }
}

} // namespace

// Copies rows with plain memcpy, 4 bytes a pixel, when both images are RGB32. Otherwise it copies
// through QPainter in Source mode, so the source pixels replace the target's rather than blend
// with them.
void blit(QImage& target, QPoint at, const QImage& source, const QRect& from) {
    // Clipped in 64 bits: positions come from layout files and may hold any
    // number, and no sum of them may wrap into the pictures.
    struct Span {
        int64_t src;
        int64_t dst;
        int64_t length;
    };
    // Clips one axis. The source span is first cut to the source picture, then shift (to - from)
    // cuts it again to keep the target span inside the target. Example: from 10..59, to -5, source
    // 40 wide and target 100 wide give begin 10 and end 40, then shift -15 moves begin to 15, so
    // 25 pixels go from source 15 to target 0.
    const auto clip = [](int64_t from, int64_t fromEnd, int64_t to, int64_t sourceSize,
                         int64_t targetSize) {
        int64_t begin = std::max<int64_t>(from, 0);
        int64_t end = std::min<int64_t>(fromEnd, sourceSize);
        const int64_t shift = to - from;
        begin = std::max<int64_t>(begin, -shift);
        end = std::min<int64_t>(end, targetSize - shift);
        return Span{begin, begin + shift, std::max<int64_t>(end - begin, 0)};
    };
    // An empty or inverted rectangle copies nothing.
    if (from.isEmpty())
        return;
    const Span h =
        clip(from.left(), int64_t{from.right()} + 1, at.x(), source.width(), target.width());
    const Span v =
        clip(from.top(), int64_t{from.bottom()} + 1, at.y(), source.height(), target.height());
    if (h.length <= 0 || v.length <= 0)
        return;
    // Every value is now inside both pictures, so it fits an int.
    const QRect src(int(h.src), int(v.src), int(h.length), int(v.length));
    const QRect dst(int(h.dst), int(v.dst), int(h.length), int(v.length));
    if (source.format() != QImage::Format_RGB32 || target.format() != QImage::Format_RGB32) {
        QPainter p(&target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(dst.topLeft(), source, src);
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(dst.width()) * 4;
    for (int row = 0; row < dst.height(); ++row)
        std::memcpy(target.scanLine(dst.top() + row) + std::size_t(dst.left()) * 4,
                    source.constScanLine(src.top() + row) + std::size_t(src.left()) * 4, bytes);
}

void copyStateRect(QImage& target, const QImage& source, const QRect& r) {
    blit(target, r.topLeft(), source, r);
}

int dpiValueOfStep(int step) {
    static constexpr int kValues[kDpiStepCount] = {3200, 1200, 1600, 2000, 2400};
    return step >= 0 && step < kDpiStepCount ? kValues[step] : 1200;
}

int fireBarWidth(int fireTime, int barWidth) {
    // A stored time outside 0..300 draws as the nearest end of the bar.
    const uint32_t t = static_cast<uint32_t>(std::clamp(fireTime, 0, kFireTimeMax));
    // A negative bar width counts as zero and draws no fill.
    const uint32_t w = static_cast<uint32_t>(std::max(barWidth, 0));
    return static_cast<int>(t * w / kFireTimeMax);
}

void composeFrame(const AppState& state, SkinLayout& layout, const SkinPictures& pictures,
                  const SkinFonts& fonts, const MacroPageStatus& macroPage, QImage& frame) {
    int mode = state.view.viewMode;
    // A view mode outside the pages is painted as the main page.
    if (mode < 0 || mode >= kPageCount)
        mode = kPageMain;
    const PagePictures& page = pictures.pages[static_cast<std::size_t>(mode)];
    // The frame keeps its buffer between paints; only the base is copied in.
    const QSize size = page.normal.isNull() ? QSize(800, 642) : page.normal.size();
    // A new buffer is made only when the size or format differs, which keeps the frame RGB32 for
    // blit's row-copy path.
    if (frame.size() != size || frame.format() != QImage::Format_RGB32)
        frame = QImage(size, QImage::Format_RGB32);
    if (page.normal.isNull())
        frame.fill(Qt::black);
    else
        copyStateRect(frame, page.normal, frame.rect());

    const int hot = mode == kPageMain    ? state.view.hotMain
                    : mode == kPageMacro ? state.view.hotAdvanced
                                         : state.view.hotColor;
    // The hovered row of the page's own table is drawn pressed while a button is held and hovered
    // otherwise; paintHeader then redraws the header rows over it.
    if (hot != kNoRow) {
        const QImage& from = state.view.buttonHeld != 0 ? page.down : page.over;
        if (mode == kPageMain)
            copyRow(frame, from, layout.mainRects, hot);
        else if (mode == kPageMacro)
            copyRow(frame, from, layout.advanceRects, hot);
        else
            copyRow(frame, from, layout.colorRects, hot);
    }
    if (mode == kPageMain)
        paintMainPage(state, layout, page, pictures, frame);
    else if (mode == kPageMacro)
        paintMacroPage(state, layout, page, macroPage, frame);
    else
        paintColorPage(state, layout, page, pictures, frame);
    // Header and texts come after the page painter, so header marks and captions lie over any page
    // rectangle they overlap.
    paintHeader(state, layout, page, kTabRow[mode], frame);
    paintTexts(state, layout, fonts, macroPage, mode, frame);
}

} // namespace vux
