#pragma once
// Macro files: a private-profile INI file with section "Macros", the key
// "macroNum" holding the number of macros, and under key "0", "1", ... one line
// per macro of 1064 three-digit fields (3192 characters): the 44 header bytes of
// the record, then for each of the 255 event positions the key code, the action
// and the two bytes of the delay after it.

#include "macros/MacroTable.h"

#include <QString>
#include <QStringView>

#include <functional>

namespace vux {

struct AppState;

inline constexpr int kMacroFieldCount = 1064;
inline constexpr int kMacroLineLength = kMacroFieldCount * 3; // 3192
inline constexpr int kMacroNameUnits = 20;                    // 19 characters and the terminator

// What the user is told when a macro file to load is missing.
inline QString missingMacroFileMessage() {
    return QStringLiteral("找不到配置文件");
}

// Record byte (offset into MacroSlot) carried by file field d (0..1063).
int macroFieldOffset(int field);

// Appends value to text as three digits ("005", "030", "255").
void appendField3(QString& text, uint8_t value);

// The 3192-character line of one slot, and back. Decoding reads what is there:
// missing or short fields and fields that are not numbers read as 0; the name
// always ends in a NUL within its 40 bytes.
QString encodeMacroLine(const MacroSlot& slot);
MacroSlot decodeMacroLine(QStringView line);

// "macroNum" as the table can hold it: 0..12.
int16_t decodeMacroCount(const QString& text);

// How reading a macro file went.
enum class MacroFileStatus { Loaded, Missing, TooLarge, Unreadable, NotMacroFile, Damaged };

// How strictly a file is read. Lenient, for the user's and the default files:
// what is there is taken (missing keys and fields read as 0, "macroNum"
// clipped to 0..12). Whole, for a file the user chose to import: only a sound
// macro file as the writer makes it ("macroNum" 0..12 and every entry a line
// of 1064 three-digit fields, none above 255, with a terminated name).
enum class MacroFileCheck { Lenient, Whole };

struct MacroFileRead {
    MacroFileStatus status = MacroFileStatus::Missing;
    MacroSet macros; // what was read; empty unless Loaded (Lenient: always what could be read)
};

// Reads a macro file once. A file that is missing, unreadable or over 16 MiB
// gives no macros, whatever the check.
MacroFileRead readMacroFile(const QString& path, MacroFileCheck check);

// Replaces the whole table from the file, read leniently; entries after the
// file's macros become blank. Returns whether the file was read; otherwise the
// table holds 0 macros and the caller tells the user why.
bool loadMacroFile(MacroTable& table, const QString& path);

// Replaces the table from a file the user chose, but only from a whole, sound
// macro file; anything else leaves the table as it was.
MacroFileStatus importMacroFile(MacroTable& table, const QString& path);

// Writes "macroNum" and entries 0..macroCount-1 in one replacement of the file.
// Keys of entries beyond them that the file held stay. Returns false when the
// file could not be written.
bool saveMacroFile(const MacroTable& table, const QString& path);
bool saveMacroFile(const AppState& state, const QString& path);

// What the user is told when a macro file could not be taken; empty for
// Loaded. An import says that the macros were left as they were.
QString macroFileMessage(MacroFileStatus status, const QString& path, bool english, bool import);

// The user's macro file of the language as the table: macroFilePath set, the
// file loaded, and the table then counted as saved.
MacroFileStatus loadUserMacroFile(AppState& state);

// Whether the table differs from the user's macro file as last loaded or saved.
bool macrosEdited(const AppState& state);
// The table is what the user's macro file holds now.
void markMacrosSaved(AppState& state);

// Index of the first macro among 0..macroCount-1 whose name equals name exactly
// (case-sensitive); macroCount when none does.
int findMacroByName(const MacroTable& table, const QString& name);

// The name of a slot (up to its first NUL), and a name stored into a slot, cut
// to 19 UTF-16 units without splitting a surrogate pair.
QString macroName(const MacroSlot& slot);
void setMacroName(MacroSlot& slot, const QString& name);
// A new macro of that name: no events, played once, repeat count 1.
MacroSlot newMacro(const QString& name);

// The default macro file of the language and the user's macro file beside the program.
QString defaultMacroFilePath(const AppState& state);
QString userMacroFilePath(const AppState& state);

// The macro step of the factory reset: loads the language's default macros and
// saves them as the user's macro file. When the macro page shows,
// refreshMacroPage runs after the load and the window is repainted. Returns
// false, leaving the table and the user's file untouched, when the default
// file is missing; the caller tells the user.
bool resetMacrosToDefault(AppState& state, const std::function<void()>& refreshMacroPage = {});

} // namespace vux
