/*
 * Reads the skin's layout ini files, chosen by language and page, into SkinLayout. Each loader
 * reads its file once into an ini::FileSnapshot and pulls numbered keys through readSkinRow.
 * readSkinRow first checks that the file is usable, then splits the value into seven comma fields;
 * fields 1..4 become a SkinRect and field 5 the row's text. A missing file sends its message and
 * closes the program once per path, a malformed row sends its message once per path, and reading
 * carries on either way.
 */
#include "ui/SkinLayout.h"

#include "platform/ini/IniFile.h"

#include <algorithm>
#include <climits>

namespace vux {

namespace {

const QString kButtonPos = QStringLiteral("BUTTONPOS");

// English "skin_main" maps to "<skins>/INI_EN/skin_main_en.ini"; Chinese maps to
// "<skins>/INI_CN/skin_main.ini".
QString layoutPath(const QString& skinsFolder, bool english, const char* base) {
    const QString name = QString::fromLatin1(base);
    return english ? skinsFolder + QStringLiteral("/INI_EN/") + name + QStringLiteral("_en.ini")
                   : skinsFolder + QStringLiteral("/INI_CN/") + name + QStringLiteral(".ini");
}

CornerRect cornersOf(const SkinRect& r) {
    // 64-bit sums: the file may hold any number, and the corner must not wrap.
    auto clampInt = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // With x = 2147483000 and width 1000 the 64-bit sum exceeds INT32_MAX, so the right corner is
    // held at 2147483647.
    return {r.x, r.y, clampInt(int64_t{r.x} + r.width), clampInt(int64_t{r.y} + r.height)};
}

template <std::size_t N>
void loadButtonPos(const ini::FileSnapshot& file, const QString& path,
                   std::array<SkinRect, N>& rects, std::array<QString, N>& texts,
                   SkinReport& report) {
    // One row is reused for every key; splitSkinValue clears all fields first, so nothing carries
    // over from the previous key.
    SkinRow row;
    // Keys run 0..N-1; an absent key gives an empty row and so a zero rectangle and empty text.
    for (int k = 0; k < static_cast<int>(N); ++k) {
        readSkinRow(file, path, kButtonPos, k, row, report);
        rects[k] = skinRectOf(row);
        texts[k] = row.fields[5];
    }
}

} // namespace

bool splitSkinValue(const QString& input, SkinRow& row) {
    // The value is cut to 259 characters before splitting, and commas are counted only in the cut
    // part.
    const QString value = input.left(kSkinValueMax);
    for (auto& f : row.fields)
        f.clear();
    const qsizetype commas = value.count(QLatin1Char(','));
    // Rows with fewer than six commas are split plainly: the fields after the
    // last one stay empty.
    qsizetype start = 0;
    // For "ok,1,2,3,4,t,tail,x" fields 0..5 split at commas and field 6 takes "tail,x". There are
    // 7 commas, so the result is false, yet the row is still filled. "a,1" leaves fields 2..6
    // empty and returns true.
    for (int k = 0; k < kSkinFields; ++k) {
        if (k == kSkinFields - 1) {
            row.fields[k] = value.mid(start);
            break;
        }
        const qsizetype comma = value.indexOf(QLatin1Char(','), start);
        if (comma < 0) {
            row.fields[k] = value.mid(start);
            break;
        }
        row.fields[k] = value.mid(start, comma - start);
        start = comma + 1;
    }
    return commas <= kSkinFields - 1;
}

SkinRect skinRectOf(const SkinRow& row) {
    return {ini::wtoi(row.fields[1]), ini::wtoi(row.fields[2]), ini::wtoi(row.fields[3]),
            ini::wtoi(row.fields[4])};
}

namespace {

void checkLayoutFile(const QString& path, SkinReport& report) {
    // Usability is checked on every read, but set insertion is true only the first time, so each
    // path is reported and closed once.
    if (!ini::isUsableFile(path) && report.missingReported.insert(path).second) {
        // Once per missing file: the rows read empty and the program closes.
        if (report.showMessage)
            report.showMessage(kMissingLayoutMessage);
        if (report.closeProgram)
            report.closeProgram();
    }
}

void splitReported(const QString& path, const QString& value, SkinRow& row, SkinReport& report) {
    // Once per file, as for a missing one: a file with many broken rows must
    // not hold the window back behind a box for each of them.
    if (!splitSkinValue(value, row) && report.malformedReported.insert(path).second &&
        report.showMessage)
        report.showMessage(kMalformedRowMessage);
}

} // namespace

void readSkinRow(const QString& path, const QString& section, int key, SkinRow& row,
                 SkinReport& report) {
    checkLayoutFile(path, report);
    splitReported(path, ini::readString(path, section, QString::number(key), kSkinValueMax + 1),
                  row, report);
}

// Same checks as the path-based reader, but the value comes from the snapshot instead of a fresh
// read of the file.
void readSkinRow(const ini::FileSnapshot& file, const QString& path, const QString& section,
                 int key, SkinRow& row, SkinReport& report) {
    checkLayoutFile(path, report);
    splitReported(path, file.readString(section, QString::number(key), kSkinValueMax + 1), row,
                  report);
}

QString skinMainPath(const QString& f, bool english) {
    return layoutPath(f, english, "skin_main");
}
QString skinColorPath(const QString& f, bool english) {
    return layoutPath(f, english, "skin_color");
}
QString skinAdvancePath(const QString& f, bool english) {
    return layoutPath(f, english, "skin_advance");
}
QString warningLayoutPath(const QString& f, bool english) {
    return layoutPath(f, english, "LBWarning");
}

void loadSkinMain(SkinLayout& layout, const QString& skinsFolder, bool english,
                  SkinReport& report) {
    const QString path = skinMainPath(skinsFolder, english);
    const ini::FileSnapshot file(path);
    loadButtonPos(file, path, layout.mainRects, layout.mainTexts, report);
    SkinRow row;
    // Index 0 is always left empty; keys 1..54 of FUN_STRING take only field 0, the text before
    // the first comma.
    layout.funStrings[0].clear();
    for (int k = 1; k < kFunStrings; ++k) {
        readSkinRow(file, path, QStringLiteral("FUN_STRING"), k, row, report);
        layout.funStrings[k] = row.fields[0];
    }
}

void loadSkinColor(SkinLayout& layout, const QString& skinsFolder, bool english,
                   SkinReport& report) {
    const QString path = skinColorPath(skinsFolder, english);
    // The temporary snapshot lives until loadButtonPos returns.
    loadButtonPos(ini::FileSnapshot(path), path, layout.colorRects, layout.colorTexts, report);
}

void loadSkinAdvance(SkinLayout& layout, const QString& skinsFolder, bool english,
                     SkinReport& report) {
    const QString path = skinAdvancePath(skinsFolder, english);
    const ini::FileSnapshot file(path);
    loadButtonPos(file, path, layout.advanceRects, layout.advanceTexts, report);
    SkinRow row;
    // The two editors come from EDIT keys 3 and 4, and the two lists from MACRODISPLAY keys 1 and
    // 2.
    readSkinRow(file, path, QStringLiteral("EDIT"), 3, row, report);
    const SkinRect repeatEdit = skinRectOf(row);
    readSkinRow(file, path, QStringLiteral("EDIT"), 4, row, report);
    const SkinRect nameEdit = skinRectOf(row);
    readSkinRow(file, path, QStringLiteral("MACRODISPLAY"), 1, row, report);
    const SkinRect macroList = skinRectOf(row);
    readSkinRow(file, path, QStringLiteral("MACRODISPLAY"), 2, row, report);
    const SkinRect eventList = skinRectOf(row);
    // The four rows are read as position and size and stored as corners, clamped so the sums
    // cannot wrap.
    layout.repeatEditRect = cornersOf(repeatEdit);
    layout.nameEditRect = cornersOf(nameEdit);
    layout.macroListRect = cornersOf(macroList);
    layout.eventListRect = cornersOf(eventList);
}

void loadWarningLayout(SkinLayout& layout, const QString& skinsFolder, bool english,
                       SkinReport& report) {
    const QString path = warningLayoutPath(skinsFolder, english);
    // The warning dialog's three rows come from its own file, with the same reporting as the
    // pages.
    loadButtonPos(ini::FileSnapshot(path), path, layout.warningRects, layout.warningTexts, report);
}

} // namespace vux
