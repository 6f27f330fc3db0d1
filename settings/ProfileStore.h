#pragma once
// Profiles in config.ini: "Config1".."Config5" the user's, "Config6" the last
// applied, "Config7" the section of exchanged files, "CfgReset…" the factory ones.

#include <QString>

#include <cstdint>

namespace vux {

namespace ini {
class FileSnapshot;
}

struct AppState;
struct ProfileSettings;

inline constexpr int lastAppliedProfile = 6;
inline constexpr int exchangeProfile = 7;

// The section of profile n in a file: "Config<n>" (the user's profiles 1..5,
// the last applied and the exchanged one).
QString profileSectionOf(int n);
// The delivered factory section of profile n: "CfgReset<n>", and
// "CfgReset_EN5" for profile 5 when the language flag is exactly 1.
QString factorySectionOf(int n, int32_t languageFlag);

// Reads a profile section of a file. Values outside their ranges are held to
// them (settings/ProfileRanges.h), and a level that is switched off moves to
// the first enabled one. Returns false when the section holds none of the
// profile's keys (or the file is missing); everything then reads as 0.
bool readProfile(const ini::FileSnapshot& file, const QString& section, ProfileSettings& profile);

// Reads profile n into the settings in force (readProfile's values and answer).
bool loadProfile(AppState& state, const QString& path, int n, bool factory);
// The same from a file already read.
bool loadProfile(AppState& state, const ini::FileSnapshot& file, int n, bool factory);
// Both return false when the file could not be written.
bool saveProfile(AppState& state, const QString& path, int n);
bool saveDpiLevel(const QString& path, int n, int32_t level);
uint8_t readLanguage(const QString& path);

// A profile tab of the window: profile n becomes the current one and is loaded
// from config.ini for editing; it reaches the mouse with the apply.
void chooseProfile(AppState& state, int n);

} // namespace vux
