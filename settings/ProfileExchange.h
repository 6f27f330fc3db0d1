#pragma once
// Profiles travelling through files: import and export of the exchange section
// "Config7" of a file of the user's choice, and the factory reset of profiles
// 1..5 in config.ini. The file dialogs and the messages live with the window.

#include <QString>

namespace vux {

struct AppState;

enum class ImportResult {
    Loaded,      // the settings in force now hold the file's profile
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

// The messages of the refused import and of a failed export, in the language in force.
QString importRefusedMessage(ImportResult result, bool english);
QString exportFailedMessage(const QString& path, bool english);

} // namespace vux
