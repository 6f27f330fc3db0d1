/*
 * Decodes the skin's picture files and keeps them, page by page, in SkinPictures. readPictureFile
 * reads a whole file into memory and decodes it from there, and loadSkinPicture converts the
 * result to RGB32. ensurePage fills one page's pictures the first time that page is asked for.
 * reset must come first, because with no folder set ensurePage does nothing.
 */
#include "ui/SkinPictures.h"

#include "platform/RegularFile.h"

#include <QBuffer>
#include <QImageReader>

namespace vux {

namespace {

// Far above any picture of a skin (a few hundred kilobytes).
constexpr int64_t kMaxPictureBytes = int64_t(64) << 20;

} // namespace

QImage readPictureFile(const QString& path) {
    // Read first, decoded from memory: a FIFO or device in the picture's place
    // must not stall the window's thread in open().
    QByteArray bytes;
    if (readRegularFile(path, bytes, kMaxPictureBytes) != FileReadStatus::Ok)
        return {};
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    return reader.read();
}

QImage loadSkinPicture(const QString& path) {
    QImage image = readPictureFile(path);
    if (image.isNull())
        return {};
    // Any picture that decodes is converted, whatever its own format, so every kept picture shares
    // one pixel layout.
    return image.convertToFormat(QImage::Format_RGB32);
}

void SkinPictures::reset(const QString& skinsFolder) {
    *this = SkinPictures{};
    folder_ = skinsFolder;
}

void SkinPictures::ensurePage(int page) {
    if (folder_.isEmpty() || page < 0 || page >= kPageCount || decoded_[page])
        return;
    // Set before decoding, so a page whose files are missing is not tried again; its pictures stay
    // null until the next reset.
    decoded_[page] = true;
    auto pic = [this](const char* name) {
        return loadSkinPicture(folder_ + QLatin1Char('/') + QLatin1String(name));
    };
    switch (page) {
    case kPageMain:
        pages[page] = {pic("main_normal.jpg"), pic("main_over.jpg"), pic("main_down.jpg")};
        dpiKnob = pic("dpi_slider.jpg");
        break;
    case kPageMacro:
        pages[page] = {pic("advanced_normal.jpg"), pic("advanced_over.jpg"),
                       pic("advanced_down.jpg")};
        break;
    // Only kPageColor gets here, since the range check above turns away every other value.
    default:
        pages[page] = {pic("color_normal_pink.jpg"), pic("color_over_red.jpg"),
                       pic("color_down_purple.jpg")};
        indicatorGray = pic("color_normal_gray.jpg");
        indicatorBlue = pic("color_over_blue.jpg");
        break;
    }
}

void SkinPictures::load(const QString& skinsFolder) {
    reset(skinsFolder);
    for (int page = 0; page < kPageCount; ++page)
        ensurePage(page);
}

} // namespace vux
