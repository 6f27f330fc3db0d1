// Feeds arbitrary bytes to the painter as the layout files of all three pages,
// then composes every page on small pictures, with the pointer on rows the
// painting treats specially. No row value may crash the paint, overflow or
// copy outside a picture.
#include "state/AppState.h"
#include "ui/MainPainter.h"
#include "ui/SkinLayout.h"
#include "ui/SkinPictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QGuiApplication& guiApp() {
    static int argc = 1;
    static char name[] = "skin_painter";
    static char* argv[] = {name, nullptr};
    // Painted off screen: no display is needed, nor wanted.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

QImage flat(QRgb colour, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

vux::SkinPictures smallPictures() {
    vux::SkinPictures pictures;
    for (int p = 0; p < vux::kPageCount; ++p)
        pictures.pages[p] = {flat(qRgb(10, 20, 30), 40, 24), flat(qRgb(40, 200, 40), 40, 24),
                             flat(qRgb(200, 40, 40), 40, 24)};
    // A page picture of another format takes the painter's slower path.
    pictures.pages[vux::kPageColor].over =
        pictures.pages[vux::kPageColor].over.convertToFormat(QImage::Format_ARGB32);
    pictures.indicatorGray = flat(qRgb(90, 90, 90), 12, 9);
    pictures.indicatorBlue = flat(qRgb(0, 0, 250), 12, 9);
    pictures.dpiKnob = flat(qRgb(7, 7, 140), 6, 6);
    return pictures;
}

void writeFile(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    guiApp();
    static QTemporaryDir dir;
    static const bool made = QDir(dir.path()).mkpath("INI_EN");
    (void)made;
    const QString skins = dir.path();
    writeFile(vux::skinMainPath(skins, true), data, size);
    writeFile(vux::skinColorPath(skins, true), data, size);
    writeFile(vux::skinAdvancePath(skins, true), data, size);

    vux::SkinLayout layout;
    vux::SkinReport report; // messages go nowhere
    vux::loadSkinMain(layout, skins, true, report);
    vux::loadSkinColor(layout, skins, true, report);
    vux::loadSkinAdvance(layout, skins, true, report);

    static const vux::SkinPictures pictures = smallPictures();
    const vux::SkinFonts fonts;
    vux::AppState state;
    vux::setFactoryProfile(state); // knobs on rows 61, 67, 74, 75
    state.shell.isEnglish = 1;
    state.shell.currentProfile = 1;
    state.profile.fireTime = 300;
    state.profile.macroMode = 1;
    state.derived.driverActive = 0;
    state.derived.firstHostButton = 3;
    vux::MacroPageStatus macroPage;
    macroPage.recording = true;
    QImage frame;
    for (int page = 0; page < vux::kPageCount; ++page) {
        state.view.viewMode = page;
        for (int hot : {vux::kNoRow, 1, 11, 30, 61}) {
            state.view.hotMain = hot == 30 ? 28 : hot;
            state.view.hotAdvanced = hot;
            state.view.hotColor = hot == 11 ? 11 : vux::kNoRow;
            state.indicator.animOff = hot == 1 ? 1 : 0;
            state.indicator.animLevel = hot == vux::kNoRow ? 0 : 3;
            vux::composeFrame(state, layout, pictures, fonts, macroPage, frame);
            if (frame.size() != pictures.pages[page].normal.size())
                std::abort();
        }
    }
    return 0;
}
