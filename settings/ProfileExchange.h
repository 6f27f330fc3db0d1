#pragma once
// Profiles travelling through files: import and export of the exchange section
// "Config7" of a file of the user's choice, and the factory reset of profiles
// 1..5 in config.ini with the copies it keeps. The file dialogs and the
// questions live with the window; the reset of the macros with the macro files.

#include <QString>
#include <QStringList>

namespace vux {

struct AppState;

enum class ImportResult {
    Loaded,      // the settings in force now hold the file's profile
    Missing,     // no such file: nothing changed
    Unreadable,  // a folder, a FIFO, or no permission to read it: nothing changed
    TooLarge,    // over the size limit of settings files (16 MiB): nothing changed
    NoProfile,   // no "Config7" with profile keys (or not an INI file): nothing changed
    NoLeftClick, // the profile gives no button the left click: nothing changed
    NoDpiLevel,  // the profile enables no DPI level: nothing changed
};

// Reads "Config7" of path into the settings in force (not stored, not sent).
// A file that is no profile, or one that would leave the mouse without a left
// click or without a DPI level, changes nothing.
ImportResult importProfileFile(AppState& state, const QString& path);

// Writes the settings in force as "Config7" of path; other sections stay.
// Returns false when the file does not hold them afterwards.
bool exportProfileFile(AppState& state, const QString& path);

// The first step of a factory reset: each of files (config.ini, the macro
// file) is kept as "<file>.bak" beside it; a file that does not exist yet has
// nothing to keep. Returns the file that could not be kept, when the reset
// must change nothing, or an empty string.
QString keepResetBackups(const QStringList& files);

// Profile 1 becomes the factory profile, profiles 5..2 the delivered ones of
// config.ini ("CfgReset5".."CfgReset2", "CfgReset_EN5" in English); a missing
// or unusable delivered profile is replaced by the factory profile. Then the
// profile in force is reloaded from its number (1 when the number is not a
// user profile). Macros and the mouse are left to the caller.
void resetProfiles(AppState& state);

// Loads user profile n (1..5) of config.ini into the settings in force; a
// profile whose section is missing gives the factory profile of its number,
// as a reset would store it. Returns false in that case.
bool loadUserProfile(AppState& state, int n);

// The messages of the refused import, of a failed export and of a reset whose
// copy of path failed, in the language in force; the export's names the reason
// when the file is too large or unreadable.
QString importRefusedMessage(ImportResult result, bool english);
QString exportFailedMessage(const QString& path, bool english);
QString resetBackupFailedMessage(const QString& path, bool english);

// Why a settings file cannot be used, as a sentence; empty when it can be read.
QString settingsFileProblem(const QString& path, bool english);

} // namespace vux
