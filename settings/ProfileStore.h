#pragma once
// Profiles in config.ini: "Config1".."Config5" the user's, "Config6" the last
// applied, "Config7" the section of exchanged files, "CfgReset…" the factory ones.

#include <QString>

#include <cstdint>

namespace vux {

struct AppState;

inline constexpr int lastAppliedProfile = 6;
inline constexpr int exchangeProfile = 7;

// Values outside their ranges are held to them (settings/ProfileRanges.h),
// and a level that is switched off moves to the first enabled one.
// Returns false when the section holds none of the profile's keys (or the
// file is missing); everything then reads as 0.
bool loadProfile(AppState& state, const QString& path, int n, bool factory);
// Both return false when the file could not be written.
bool saveProfile(AppState& state, const QString& path, int n);
bool saveDpiLevel(const QString& path, int n, int32_t level);
uint8_t readLanguage(const QString& path);

} // namespace vux
