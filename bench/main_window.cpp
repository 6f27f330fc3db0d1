// The main window's painting and shape, against their slow baselines in the
// same run:
//   - a full repaint of each page with the pictures decoded once per skin load
//     against decoding the page's pictures again for every paint;
//   - the outline from the mask built run by run against one exclusive-or per
//     outside pixel.
// Usage: main_window <skins folder> [frames folder to save one frame per page]
#include "bench/Report.h"
#include "state/AppState.h"
#include "ui/MainPainter.h"
#include "ui/SkinLayout.h"
#include "ui/SkinPictures.h"
#include "ui/WindowShape.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Reads the steady clock once before and once after the whole loop and divides by the number of
// runs, so the result is the mean milliseconds per call; for example 60 calls taking 30 ms in all
// give 0.5.
template <class F> double msPerRun(int runs, F&& f) {
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i)
        f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

} // namespace

int main(int argc, char** argv) {
    // The fonts and image decoding below need a QGuiApplication, and the offscreen platform lets
    // it start with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <skins folder> [frames folder]\n", argv[0]);
        return 2;
    }
    const QString skins = QString::fromLocal8Bit(argv[1]);
    const QString frames = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    vux::AppState state;
    state.shell.skinsFolder = skins;
    state.shell.isEnglish = 1;
    state.shell.currentProfile = 1;
    // Two enabled DPI levels and a different area per level give the main page some state to draw.
    // The area is 60 + 6j, so level 2 gets 60 + 10 + 2 = 72.
    state.profile.dpiEnabled[0] = 1;
    state.profile.dpiEnabled[1] = 1;
    for (int j = 0; j < vux::kDpiLevelCount; ++j)
        state.derived.dpiArea[j] = 60 + 5 * j + j;
    vux::SkinLayout layout;
    vux::SkinReport report;
    report.showMessage = [](const QString& m) { std::fprintf(stderr, "%s\n", qPrintable(m)); };
    // The layouts are loaded once and shared by every paint below. Any message from the loaders
    // goes to stderr through the report.
    vux::loadSkinMain(layout, skins, true, report);
    vux::loadSkinColor(layout, skins, true, report);
    vux::loadSkinAdvance(layout, skins, true, report);
    // Buttons 0 to 7 get function codes 1 to 8.
    for (int k = 1; k <= 8; ++k)
        state.profile.keyFunc[k - 1] = k;

    vux::SkinFonts fonts;
    fonts.main.setPixelSize(14);
    fonts.small.setPixelSize(12);
    fonts.han.setPixelSize(12);
    const vux::MacroPageStatus macroPage;
    vux::SkinPictures cached;
    // Decoded once here and reused by every fast paint, as happens between skin loads.
    cached.load(skins);
    QImage frame;

    std::printf("Full repaint of a page (ms per paint):\n");
    std::printf("%-8s %12s %18s %8s\n", "page", "cached", "decode per paint", "ratio");
    const char* names[] = {"main", "macro", "colour"};
    for (int page = 0; page < vux::kPageCount; ++page) {
        state.view.viewMode = page;
        // Row 27 is marked hot on the main page and row 4 on the other pages.
        state.view.hotMain = page == 0 ? 27 : 4;
        const int runs = vux::bench::runLength(60, 3);
        const double fast = msPerRun(
            runs, [&] { vux::composeFrame(state, layout, cached, fonts, macroPage, frame); });
        // The baseline runs a third as many times because each run decodes pictures; 60 runs give
        // 20, and a short run of 3 gives 1.
        const double slow = msPerRun(runs / 3, [&] {
            // The baseline reads and decodes what one paint of the page uses.
            vux::SkinPictures fresh;
            auto pic = [&](const char* name) {
                return vux::loadSkinPicture(skins + QLatin1Char('/') + QLatin1String(name));
            };
            static const char* const files[vux::kPageCount][3] = {
                {"main_normal.jpg", "main_over.jpg", "main_down.jpg"},
                {"advanced_normal.jpg", "advanced_over.jpg", "advanced_down.jpg"},
                {"color_normal_pink.jpg", "color_over_red.jpg", "color_down_purple.jpg"}};
            // Only the three state pictures of this page, plus the extra picture the page draws,
            // are decoded, so the baseline costs one page's worth of decoding and not the whole
            // skin's.
            fresh.pages[page] = {pic(files[page][0]), pic(files[page][1]), pic(files[page][2])};
            if (page == vux::kPageMain)
                fresh.dpiKnob = pic("dpi_slider.jpg");
            if (page == vux::kPageColor)
                fresh.indicatorBlue = pic("color_over_blue.jpg"); // level 0 shows blue
            vux::composeFrame(state, layout, fresh, fonts, macroPage, frame);
        });
        std::printf("%-8s %12.3f %18.3f %7.1fx\n", names[page], fast, slow, slow / fast);
        const std::string measure = std::string("repaint of the ") + names[page] +
                                    " page (baseline: pictures decoded per paint)";
        vux::bench::figure(measure.c_str(), fast, slow, "ms");
        // The saved image is the output of the last composeFrame call, which is the one from the
        // freshly decoded pictures.
        if (!frames.isEmpty()) {
            QDir().mkpath(frames);
            frame.save(frames + QStringLiteral("/frame_%1.png").arg(names[page]));
        }
    }

    std::printf("\nMain layout file, 154 rows (ms):\n");
    {
        vux::SkinLayout l;
        const QString path = vux::skinMainPath(skins, true);
        // The same layout object is reloaded on each of the 10 runs, with one file read per
        // loader.
        const double fast = msPerRun(10, [&] { vux::loadSkinMain(l, skins, true, report); });
        const double slow = msPerRun(3, [&] {
            // The baseline reads the file again for every row.
            vux::SkinRow row;
            // Every BUTTONPOS row and every FUN_STRING row from 1 upward opens and reads the file
            // again.
            for (int k = 0; k < vux::kMainRows; ++k)
                vux::readSkinRow(path, QStringLiteral("BUTTONPOS"), k, row, report);
            for (int k = 1; k < vux::kFunStrings; ++k)
                vux::readSkinRow(path, QStringLiteral("FUN_STRING"), k, row, report);
        });
        std::printf("one read per loader %8.2f   one read per row %8.2f   ratio %5.1fx\n", fast,
                    slow, slow / fast);
        vux::bench::figure("main layout file load (baseline: one read per row)", fast, slow, "ms");
    }
    {
        vux::SkinPictures p;
        // Reported on its own with no baseline, as the one-time cost the cached repaint avoids.
        const double decode = msPerRun(3, [&] { p.load(skins); });
        std::printf("decoding all pictures of the window once: %.1f ms\n", decode);
    }

    const QImage mask = QImageReader(skins + QStringLiteral("/main_mask.jpg")).read();
    // A missing or unreadable mask gives a null image, and the mask comparison cannot run without
    // it.
    if (mask.isNull()) {
        std::fprintf(stderr, "no main_mask.jpg in %s\n", argv[1]);
        return 1;
    }
    std::printf("\nMask to region (ms):\n");
    // The per-pixel rule grows slow with the outline's complexity, so it is
    // measured on bands of the mask of growing height as well as in full.
    const std::vector<int> bands =
        vux::bench::shortRun() ? std::vector<int>{40} : std::vector<int>{40, 160, mask.height()};
    // The band height is clamped to the mask, so a mask shorter than 160 rows is simply used in
    // full.
    for (int rows : bands) {
        const QImage part = mask.copy(0, 0, mask.width(), std::min(rows, mask.height()));
        QRegion byRuns;
        QRegion perPixel;
        const double fast = msPerRun(20, [&] { byRuns = vux::maskRegion(part); });
        const double slow = msPerRun(1, [&] { perPixel = vux::maskRegionPerPixel(part); });
        std::printf(
            "%4dx%-4d by runs %9.3f   per pixel %10.1f   ratio %8.0fx   same: %s (%d rects)\n",
            part.width(), part.height(), fast, slow, slow / fast, byRuns == perPixel ? "yes" : "NO",
            byRuns.rectCount());
        // Only the last band goes into the figures: the full mask normally, or the 40-row band in
        // a short run.
        if (rows == bands.back()) {
            const std::string measure =
                "window outline from the mask, " + std::to_string(part.width()) + "x" +
                std::to_string(part.height()) + " (baseline: one exclusive-or per pixel)";
            vux::bench::figure(measure.c_str(), fast, slow, "ms");
        }
        // A mismatch ends the program with status 1 and skips the remaining bands, so a wrong
        // region fails the run instead of only printing NO.
        if (byRuns != perPixel)
            return 1;
    }
    return 0;
}
