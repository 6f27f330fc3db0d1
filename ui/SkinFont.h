#pragma once
// The faces of the window's texts, asked for the way the skin's layout sizes
// them: by pixel height and average character width. The skin generator
// measures its texts with the same fonts, so that they fit where it puts them.

#include <QFont>
#include <QStringList>
#include <QtGlobal>

namespace vux {

inline QFont skinFont(const QStringList& families, int pixelHeight, int averageWidth) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    // A width of about 0.43 of the height is the face's natural one: the
    // asked-for width stretches the face relative to it.
    const int natural = pixelHeight * 43 / 100;
    if (natural > 0)
        font.setStretch(qBound(50, averageWidth * 100 / natural, 200));
    return font;
}

} // namespace vux
