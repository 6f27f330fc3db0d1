/*
 * Converts between the macro table and its INI file form, where each macro record is written byte
 * by byte as three-digit fields in the order macroFieldOffset sets. Every read goes through
 * readMacroFile, which takes one snapshot of the file and either takes what is there (lenient) or
 * demands the writer's exact layout (whole). loadMacroFile, importMacroFile, loadUserMacroFile and
 * resetMacrosToDefault differ mainly in when they replace the table. Saving copies the slots under
 * the table's lock and writes them in one batch. markMacrosSaved stores the table as the editor's
 * savedMacros after a load or a successful save, and macrosEdited compares the table against that
 * copy.
 */
#include "macros/MacroFile.h"

#include "platform/ini/IniFile.h"
#include "state/AppState.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <cstring>

namespace vux {

namespace {

const QString kSection = QStringLiteral("Macros");
const QString kCountKey = QStringLiteral("macroNum");

constexpr int kHeaderBytes = 44;
constexpr int kEventsOffset = offsetof(MacroSlot, events);
constexpr int kDelaysOffset = offsetof(MacroSlot, delays);

// "macroNum" is read with room for two characters, as the table never holds more than 12.
constexpr int kCountBuffer = 3;

using SlotBytes = std::array<uint8_t, sizeof(MacroSlot)>;

SlotBytes bytesOf(const MacroSlot& slot) {
    SlotBytes bytes;
    std::memcpy(bytes.data(), &slot, sizeof slot);
    return bytes;
}

QString countText(int16_t count) {
    return QString::number(count);
}

} // namespace

// Header fields map one to one. Past them, each group of four fields is one event position k.
// Example: field 49 gives 49 - 44 = 5, so k = 1 with remainder 1, the action byte at kEventsOffset
// + 3. Field 1063 gives k = 254 with remainder 3, the high delay byte of the last position.
int macroFieldOffset(int field) {
    if (field < kHeaderBytes)
        return field;
    const int k = (field - kHeaderBytes) / 4;
    switch ((field - kHeaderBytes) % 4) {
    case 0:
        return kEventsOffset + 2 * k; // keyCode
    case 1:
        return kEventsOffset + 2 * k + 1; // action
    case 2:
        return kDelaysOffset + 2 * k; // delay, low byte
    default:
        return kDelaysOffset + 2 * k + 1; // delay, high byte
    }
}

// Writes hundreds, tens and units as characters, so 7 becomes "007". A uint8_t never needs a
// fourth digit.
void appendField3(QString& text, uint8_t value) {
    const QChar digits[3] = {QChar(u'0' + value / 100), QChar(u'0' + value / 10 % 10),
                             QChar(u'0' + value % 10)};
    text.append(digits, 3);
}

QString encodeMacroLine(const MacroSlot& slot) {
    // Works on a copy, so the caller's slot keeps its own repeat count while the written line
    // carries the count as validRepeatCount makes it.
    MacroSlot valid = slot;
    valid.repeatCount = validRepeatCount(slot.repeatCount);
    const SlotBytes bytes = bytesOf(valid);
    QString line;
    line.reserve(kMacroLineLength);
    // Field d is taken from record byte macroFieldOffset(d), so the line follows the file's field
    // order and not the record's memory order.
    for (int d = 0; d < kMacroFieldCount; ++d)
        appendField3(line, bytes[static_cast<size_t>(macroFieldOffset(d))]);
    return line;
}

MacroSlot decodeMacroLine(QStringView line) {
    // Starts from all-zero bytes, so every field the line lacks leaves its byte 0.
    SlotBytes bytes{};
    const qsizetype size = line.size();
    for (int d = 0; d < kMacroFieldCount; ++d) {
        const qsizetype start = qsizetype(d) * 3;
        if (start >= size)
            break; // every later field is missing too and stays 0
        // A line cut inside a field reads that field from its one or two remaining characters.
        const int n = static_cast<int>(std::min<qsizetype>(3, size - start));
        bytes[static_cast<size_t>(macroFieldOffset(d))] =
            static_cast<uint8_t>(ini::wtoi(line.mid(start, n)));
    }
    MacroSlot slot;
    std::memcpy(&slot, bytes.data(), sizeof slot);
    // A foreign file may fill all 40 name bytes; the name must still end inside them.
    slot.name[kMacroNameUnits - 1] = 0;
    // A count read from a file passes through validRepeatCount, as it does when saving.
    slot.repeatCount = validRepeatCount(slot.repeatCount);
    return slot;
}

int16_t decodeMacroCount(const QString& text) {
    return static_cast<int16_t>(std::clamp(ini::wtoi(text), 0, kMacroMax));
}

namespace {

// An empty text passes, which is why readMacroFile tests for emptiness before calling this.
bool isDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A line as the writer makes it: exactly 1064 fields of three digits, none
// above 255, and a name (fields 0..39, two per UTF-16 unit) that ends inside
// its 40 bytes.
bool isWholeMacroLine(QStringView line) {
    if (line.size() != kMacroLineLength || !isDigits(line))
        return false;
    for (int d = 0; d < kMacroFieldCount; ++d)
        if (ini::wtoi(line.mid(3 * d, 3)) > 255)
            return false;
    // Each UTF-16 unit of the name spans two byte fields, six characters, so "000000" at offset 6u
    // is a NUL unit. One NUL among the first 20 units ends the name.
    for (int u = 0; u < kMacroNameUnits; ++u)
        if (line.mid(6 * u, 6) == u"000000")
            return true;
    return false;
}

// Any status other than Read, Missing and TooLarge gives Unreadable.
MacroFileStatus statusOf(ini::FileStatus state) {
    switch (state) {
    case ini::FileStatus::Read:
        return MacroFileStatus::Loaded;
    case ini::FileStatus::Missing:
        return MacroFileStatus::Missing;
    case ini::FileStatus::TooLarge:
        return MacroFileStatus::TooLarge;
    case ini::FileStatus::Unreadable:
        break;
    }
    return MacroFileStatus::Unreadable;
}

} // namespace

// Every early return carries empty macros, so a whole read that fails partway drops the entries it
// has already decoded.
MacroFileRead readMacroFile(const QString& path, MacroFileCheck check) {
    const ini::FileSnapshot file(path);
    MacroFileRead read;
    read.status = statusOf(file.status());
    if (read.status != MacroFileStatus::Loaded)
        return read;
    const bool whole = check == MacroFileCheck::Whole;
    int count = 0;
    if (whole) {
        // Read with room to spare, so that a longer value shows as such.
        const QString text = file.readString(kSection, kCountKey, 16).trimmed();
        // A blank count means the file is not a macro file at all. A count that is present but not
        // one or two digits within kMacroMax means the file is damaged.
        if (text.isEmpty())
            return {MacroFileStatus::NotMacroFile, {}};
        if (!isDigits(text) || text.size() > 2 || text.toInt() > kMacroMax)
            return {MacroFileStatus::Damaged, {}};
        count = text.toInt();
    } else {
        // The lenient count is read with room for two characters and then clamped, so any
        // malformed value still gives a usable number.
        count = decodeMacroCount(file.readString(kSection, kCountKey, kCountBuffer));
    }
    // Room for one character more than a line holds, so that a longer line shows as such.
    const int buffer = kMacroLineLength + (whole ? 2 : 1);
    for (int i = 0; i < count; ++i) {
        const QString line = file.readString(kSection, QString::number(i), buffer);
        // In a whole read, a single bad line rejects the entire file.
        if (whole && !isWholeMacroLine(line))
            return {MacroFileStatus::Damaged, {}};
        read.macros.entries[static_cast<size_t>(i)] = decodeMacroLine(line);
    }
    read.macros.count = static_cast<int16_t>(count);
    return read;
}

bool loadMacroFile(MacroTable& table, const QString& path) {
    const MacroFileRead read = readMacroFile(path, MacroFileCheck::Lenient);
    // The table is replaced even on failure, by the empty set, so a file that cannot be read
    // leaves 0 macros.
    table.replace(read.macros);
    return read.status == MacroFileStatus::Loaded;
}

MacroFileStatus importMacroFile(MacroTable& table, const QString& path) {
    const MacroFileRead read = readMacroFile(path, MacroFileCheck::Whole);
    if (read.status == MacroFileStatus::Loaded)
        table.replace(read.macros);
    return read.status;
}

QString macroFileMessage(MacroFileStatus status, const QString& path, bool english, bool import) {
    const QString file = QDir::toNativeSeparators(path);
    QString reason;
    switch (status) {
    case MacroFileStatus::Loaded:
        return {};
    // A missing file gets its fixed message, with neither the path nor the import note.
    case MacroFileStatus::Missing:
        return missingMacroFileMessage();
    case MacroFileStatus::TooLarge:
        reason = english
                     ? QStringLiteral("The macro file %1 is larger than 16 MiB and was not read.")
                     : QStringLiteral("宏文件 %1 大于 16 MiB，未被读取。");
        break;
    case MacroFileStatus::Unreadable:
        reason = english ? QStringLiteral("The macro file %1 cannot be read.")
                         : QStringLiteral("无法读取宏文件 %1。");
        break;
    case MacroFileStatus::NotMacroFile:
        reason = english ? QStringLiteral("The file %1 holds no macros.")
                         : QStringLiteral("文件 %1 不是宏文件。");
        break;
    case MacroFileStatus::Damaged:
        reason = english ? QStringLiteral("The macro file %1 is damaged.")
                         : QStringLiteral("宏文件 %1 已损坏。");
        break;
    }
    reason = reason.arg(file);
    if (import)
        reason += english ? QStringLiteral(" The macros were not changed.")
                          : QStringLiteral("宏未被更改。");
    return reason;
}

MacroFileStatus loadUserMacroFile(AppState& state) {
    // The path is stored whether or not the read succeeds.
    state.shell.macroFilePath = userMacroFilePath(state);
    const MacroFileRead read =
        readMacroFile(state.shell.macroFilePath.get(), MacroFileCheck::Lenient);
    state.macros.replace(read.macros);
    // The table counts as saved even after a failed read, so the empty table that follows is not
    // shown as an unsaved edit.
    markMacrosSaved(state);
    return read.status;
}

bool macrosEdited(const AppState& state) {
    return !sameMacros(state.macros.contents(), state.macroEditor.savedMacros);
}

void markMacrosSaved(AppState& state) {
    state.macroEditor.savedMacros = state.macros.contents();
}

bool saveMacroFile(const MacroTable& table, const QString& path) {
    // Slots are copied under the lock, and the lock is released before the file is written, so
    // file I/O never holds the table lock.
    std::array<MacroSlot, kMacroMax> copies;
    int16_t count = 0;
    {
        std::lock_guard guard(table.lock);
        // Clamping keeps a bad macroCount from indexing past copies.
        count = static_cast<int16_t>(std::clamp<int>(table.macroCount, 0, kMacroMax));
        for (int i = 0; i < count; ++i)
            copies[static_cast<size_t>(i)] = table.slotAt(i);
    }
    ini::WriteBatch batch;
    batch.set(kSection, kCountKey, countText(count));
    for (int i = 0; i < count; ++i)
        batch.set(kSection, QString::number(i), encodeMacroLine(copies[static_cast<size_t>(i)]));
    return batch.commit(path);
}

bool saveMacroFile(const AppState& state, const QString& path) {
    return saveMacroFile(state.macros, path);
}

QString macroName(const MacroSlot& slot) {
    char16_t units[kMacroNameUnits];
    std::memcpy(units, slot.name, sizeof units);
    // With no NUL among the 20 units, the whole buffer becomes the name.
    const auto end = std::find(std::begin(units), std::end(units), u'\0');
    return QString::fromUtf16(units, end - std::begin(units));
}

MacroSlot newMacro(const QString& name) {
    MacroSlot slot{};
    setMacroName(slot, name);
    slot.repeatCount = kRepeatCountMin;
    return slot;
}

void setMacroName(MacroSlot& slot, const QString& name) {
    char16_t units[kMacroNameUnits] = {};
    // One unit is kept free for the terminator. Example: a 20-unit name whose unit at index 18 is
    // a high surrogate gives n = 19, then 18, so the pair is dropped whole rather than split.
    qsizetype n = std::min<qsizetype>(name.size(), kMacroNameUnits - 1);
    if (n > 0 && n < name.size() && name.at(n - 1).isHighSurrogate())
        --n; // never keep half of a character
    for (qsizetype i = 0; i < n; ++i)
        units[i] = name.at(i).unicode();
    // The zero-filled buffer overwrites all 40 name bytes, so nothing of a longer previous name
    // remains.
    std::memcpy(slot.name, units, sizeof units);
}

int findMacroByName(const MacroTable& table, const QString& name) {
    std::lock_guard guard(table.lock);
    const int count = std::clamp<int>(table.macroCount, 0, kMacroTableSize);
    for (int i = 0; i < count; ++i)
        if (macroName(table.slotAt(i)) == name)
            return i;
    return count;
}

QString defaultMacroFilePath(const AppState& state) {
    return state.shell.skinsFolder + (state.shell.isEnglish != 0
                                          ? QStringLiteral("/INI_EN/defMacro.dat")
                                          : QStringLiteral("/INI_CN/defMacro.dat"));
}

QString userMacroFilePath(const AppState& state) {
    return state.shell.userFolder + (state.shell.isEnglish != 0 ? QStringLiteral("/Macro_EN.dat")
                                                                : QStringLiteral("/Macro_CN.dat"));
}

bool resetMacrosToDefault(AppState& state, const std::function<void()>& refreshMacroPage) {
    // Loading a missing file empties the table, and saving that would wipe the
    // user's macros; without the defaults the reset leaves both alone.
    const MacroFileRead defaults =
        readMacroFile(defaultMacroFilePath(state), MacroFileCheck::Lenient);
    if (defaults.status != MacroFileStatus::Loaded)
        return false;
    state.macros.replace(defaults.macros);
    if (state.view.viewMode == 1) {
        if (refreshMacroPage)
            refreshMacroPage();
        state.requestRepaint();
    }
    // Loading and saving (not copying) leaves the user's file in the writer's layout.
    if (!saveMacroFile(state.macros, userMacroFilePath(state)))
        return false;
    // Only a successful save updates the saved copy. If the save fails, the table holds the
    // defaults and macrosEdited reports them as unsaved.
    markMacrosSaved(state);
    return true;
}

} // namespace vux
