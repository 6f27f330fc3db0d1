#include "settings/ProfileSettings.h"

#include "app/AppState.h"
#include "settings/FunctionCodes.h"

namespace vux {

int32_t firstEnabledDpiLevel(const std::array<Relaxed<uint8_t>, kDpiLevelCount>& enabled) {
    for (std::size_t j = 0; j < kDpiLevelCount; ++j)
        if (enabled[j] != 0)
            return static_cast<int32_t>(j);
    return -1;
}

void keepDpiLevelEnabled(ProfileSettings& profile) {
    const std::size_t level = dpiLevelIndex(profile.dpiLevel);
    if (profile.dpiEnabled[level] != 0)
        return;
    const int32_t first = firstEnabledDpiLevel(profile.dpiEnabled);
    if (first >= 0)
        profile.dpiLevel = first;
}

void setFactoryProfile(AppState& state) {
    ProfileSettings& p = state.profile;
    DerivedSettings& d = state.derived;
    for (std::size_t i = 0; i < kButtonCount; ++i)
        p.keyFunc[i] = defaultKeyFunc[i];
    p.wheelStatus = 0;
    p.dpiLevel = 0;
    for (std::size_t j = 0; j < kDpiLevelCount; ++j) {
        d.dpiInForce[j] = factoryDpiSet[j];
        p.dpiSet[j] = factoryDpiSet[j];
        d.dpiArea[j] = dpiAreaOf(static_cast<int>(j), factoryDpiSet[j]);
        p.dpiEnabled[j] = 1;
    }
    p.ledStatus = 0;
    p.pointerSpeed = kFactoryPointerSpeed;
    p.wheelSpeed = kFactoryWheelSpeed;
    p.fireTime = kFactoryFireTime;
}

} // namespace vux
