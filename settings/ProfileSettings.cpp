/*
 * Helpers that keep a profile usable and install it. takeProfile copies a profile into the state
 * and derives each level's DPI step and layout row from it; setFactoryProfile builds its profile
 * from the key table's factory values and hands it to takeProfile.
 */
#include "settings/ProfileSettings.h"

#include "settings/FunctionCodes.h"
#include "settings/ProfileRanges.h"
#include "state/AppState.h"

namespace vux {

bool anyButtonHasLeftClick(const ProfileSettings& profile, int exceptButton) {
    for (std::size_t i = 0; i < kButtonCount; ++i)
        if (static_cast<int>(i) != exceptButton && profile.keyFunc[i] == kLeftClickCode)
            return true;
    return false;
}

int32_t firstEnabledDpiLevel(const std::array<Relaxed<uint8_t>, kDpiLevelCount>& enabled) {
    for (std::size_t j = 0; j < kDpiLevelCount; ++j)
        if (enabled[j] != 0)
            return static_cast<int32_t>(j);
    return -1;
}

void keepDpiLevelEnabled(ProfileSettings& profile) {
    // dpiLevelIndex clamps a hand-edited level first, so a level of 7 checks index 3.
    const std::size_t level = dpiLevelIndex(profile.dpiLevel);
    if (profile.dpiEnabled[level] != 0)
        return;
    const int32_t first = firstEnabledDpiLevel(profile.dpiEnabled);
    // With no level enabled, dpiLevel is left as it was.
    if (first >= 0)
        profile.dpiLevel = first;
}

void takeProfile(AppState& state, const ProfileSettings& profile) {
    state.profile = profile;
    DerivedSettings& d = state.derived;
    for (std::size_t j = 0; j < kDpiLevelCount; ++j) {
        // For example, step 4 on level 2 gives row 4 + 60 + 10 = 74.
        const uint8_t step = state.profile.dpiSet[j];
        d.dpiInForce[j] = step;
        d.dpiArea[j] = dpiAreaOf(static_cast<int>(j), step);
    }
}

void setFactoryProfile(AppState& state) {
    ProfileSettings p;
    forEachProfileKey(p, [](const ProfileKey& key, auto& field) {
        using Value = decltype(field.load());
        field = static_cast<Value>(key.factory);
    });
    // Taken before takeProfile overwrites state.profile, so the macro mode survives a reset.
    p.macroMode = state.profile.macroMode.load();
    takeProfile(state, p);
}

} // namespace vux
