#pragma once
// Composition of one frame of the main window: the page's resting picture as
// the base, rectangles copied onto it from the hovered and pressed pictures
// where the state asks for them, then the texts. The window shows the frame in
// one copy.

#include "ui/SkinLayout.h"
#include "ui/SkinPictures.h"
#include "ui/StatusTexts.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class QPainter;

namespace vux {

struct AppState;

struct SkinFonts {
    QFont main;  // English texts
    QFont small; // the DPI-level captions of the English main page
    QFont han;   // Chinese texts
};

// What the macro page shows of the macro editor.
struct MacroPageStatus {
    bool recording = false;
    int downLines = 0;
    int upLines = 0;
};

// Copies the from rectangle of source to at in target, clipped to both pictures.
void blit(QImage& target, QPoint at, const QImage& source, const QRect& from);

// Writes text in row r of a layout table, centred or 5 px from the left,
// vertically centred, in the painter's font.
void drawText(QPainter& p, const QString& text, const SkinRect& r, bool centred,
              const QColor& colour);

// Copies rect r of source to the same place in target, clipped to both pictures.
void copyStateRect(QImage& target, const QImage& source, const QRect& r);

// What the label of a button with function code shows: the function's name
// in the skin's language, or the macro's name.
QString buttonLabel(const AppState& state, const SkinLayout& layout, int code);

// The DPI value of a step (3200, 1200, 1600, 2000, 2400; 1200 for any other).
int dpiValueOfStep(int step);

// Width of the filled part of the fire-time bar.
int fireBarWidth(int fireTime, int barWidth);

// Composes the page in view into frame (resized to the page's picture). Stores
// the replaced texts (status line, macro-page captions) back into the layout.
void composeFrame(const AppState& state, SkinLayout& layout, const SkinPictures& pictures,
                  const SkinFonts& fonts, const MacroPageStatus& macroPage, QImage& frame);

} // namespace vux
