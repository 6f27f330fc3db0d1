/*
 * Turns a skin's mask picture into window regions and helps shaped windows paint. maskRegion scans
 * each row for runs of inside pixels and merges matching consecutive rows into bands.
 * maskRegionPerPixel reaches the same region one pixel at a time. buildWindowShape adds a second
 * region with three layout rectangles cut out. prepareShapedWindow, at setup, and
 * paintThroughShape, on each paint, work as a pair where the window system does not cut windows to
 * their mask.
 */
#include "ui/WindowShape.h"

#include "ui/WindowSystem.h"

#include <QImageReader>
#include <QPainter>
#include <QWidget>

#include <utility>
#include <vector>

namespace vux {

QRegion maskRegion(const QImage& source) {
    const QImage mask = source.convertToFormat(QImage::Format_RGB32);
    const int w = mask.width();
    const int h = mask.height();
    // Rows with the same runs as the row above extend that band downwards, so
    // the rectangles come out in the banded, coalesced form regions keep.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs;
    std::vector<std::pair<int, int>> bandRuns;
    std::size_t bandStart = 0;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        runs.clear();
        int x = 0;
        while (x < w) {
            while (x < w && !maskPixelIsInside(line[x]))
                ++x;
            const int start = x;
            while (x < w && maskPixelIsInside(line[x]))
                ++x;
            if (x > start)
                runs.emplace_back(start, x - start);
        }
        // A row extends the current band only if its runs equal the band's and the band's
        // rectangles end on the row just above. For example, rows 0 and 1 both with one run at x 2
        // of length 3 give one rectangle spanning both rows. An empty row matches nothing, so the
        // next row always starts a new band.
        if (!runs.empty() && runs == bandRuns && bandStart < rects.size() &&
            rects[bandStart].bottom() == y - 1) {
            for (std::size_t i = bandStart; i < rects.size(); ++i)
                rects[i].setBottom(y);
            continue;
        }
        // A new band starts here. An empty row adds no rectangles and resets bandRuns to nothing.
        bandStart = rects.size();
        for (const auto& [x0, len] : runs)
            rects.emplace_back(x0, y, len, 1);
        bandRuns = runs;
    }
    QRegion region;
    // A mask with no inside pixels gives an empty region.
    if (!rects.empty())
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

QRegion maskRegionPerPixel(const QImage& source) {
    const QImage mask = source.convertToFormat(QImage::Format_RGB32);
    QRegion region(0, 0, mask.width(), mask.height());
    for (int x = 0; x < mask.width(); ++x)
        for (int y = 0; y < mask.height(); ++y)
            if (!maskPixelIsInside(mask.pixel(x, y)))
                region = region.xored(QRect(x, y, 1, 1));
    return region;
}

WindowShape buildWindowShape(const QImage& mask, const SkinLayout& layout) {
    WindowShape shape;
    // A null or zero-sized mask gives the default, unshaped WindowShape.
    if (mask.isNull() || mask.width() <= 0 || mask.height() <= 0)
        return shape;
    shape.width = mask.width();
    shape.height = mask.height();
    shape.window = maskRegion(mask);
    // Cut out rather than exclusive-or: a rectangle reaching past the outline or
    // overlapping another must not add area back.
    shape.withoutControls = shape.window.subtracted(layout.nameEditRect.toQRect())
                                .subtracted(layout.eventListRect.toQRect())
                                .subtracted(layout.macroListRect.toQRect());
    return shape;
}

WindowShape buildWindowShape(const QString& maskPath, const SkinLayout& layout) {
    QImageReader reader(maskPath);
    return buildWindowShape(reader.read(), layout);
}

bool windowSystemCutsToMask() {
    return !onWayland();
}

void prepareShapedWindow(QWidget& window) {
    if (!windowSystemCutsToMask())
        window.setAttribute(Qt::WA_TranslucentBackground);
}

void paintThroughShape(QPainter& painter, const QWidget& window, const QRegion& shape) {
    // Only windows that prepareShapedWindow made translucent are touched.
    if (!window.testAttribute(Qt::WA_TranslucentBackground))
        return;
    // Source mode writes the transparent pixels outright instead of blending them over old
    // content. Switching back to SourceOver lets later drawing blend as usual.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(window.rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!shape.isEmpty())
        painter.setClipRegion(shape);
}

} // namespace vux
