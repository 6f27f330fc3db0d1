#pragma once
// Every key of a profile section with its read buffer, its range and its
// factory value. config.ini and imported files can be edited by hand, so a
// loaded value is held to its range before anything uses it: the file, the
// window and the mouse then agree on the same value.

#include "settings/FunctionCodes.h"
#include "settings/ProfileSettings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace vux {

// How the number read for a key becomes the value of its field.
enum class KeyReading : uint8_t {
    InRange,      // held to min..max
    FunctionCode, // a code outside the function table is the key's factory code
    Flag,         // any value other than 0 is 1
};

struct ProfileKey {
    std::string_view key;
    int buffer; // UTF-16 units read, terminator included: the value is cut to buffer - 1
    int32_t min;
    int32_t max;
    int32_t factory;
    KeyReading reading = KeyReading::InRange;
};

// Read buffers: at most 4 characters for most keys, 9 for the DPI keys.
inline constexpr int kShortBuffer = 5;
inline constexpr int kDpiBuffer = 10;

// "K1".."K8": function codes. A code that names no function of the table reads
// as the button's factory function.
inline constexpr std::array<ProfileKey, kButtonCount> kButtonKeys{{
    {"K1", kShortBuffer, 0, kLastFunctionCode, defaultKeyFunc[0], KeyReading::FunctionCode},
    {"K2", kShortBuffer, 0, kLastFunctionCode, defaultKeyFunc[1], KeyReading::FunctionCode},
    {"K3", kShortBuffer, 0, kLastFunctionCode, defaultKeyFunc[2], KeyReading::FunctionCode},
    {"K4", kShortBuffer, 0, kLastFunctionCode, defaultKeyFunc[3], KeyReading::FunctionCode},
    {"K5", kShortBuffer, 0, kLastFunctionCode, defaultKeyFunc[4], KeyReading::FunctionCode},
    {"K6", kShortBuffer, 0, kLastFunctionCode, defaultKeyFunc[5], KeyReading::FunctionCode},
    {"K7", kShortBuffer, 0, kLastFunctionCode, defaultKeyFunc[6], KeyReading::FunctionCode},
    {"K8", kShortBuffer, 0, kLastFunctionCode, defaultKeyFunc[7], KeyReading::FunctionCode},
}};

inline constexpr std::array<ProfileKey, kDpiLevelCount> kDpiSetKeys{{
    {"DPI_SET1", kDpiBuffer, 0, kDpiStepCount - 1, factoryDpiSet[0]},
    {"DPI_SET2", kDpiBuffer, 0, kDpiStepCount - 1, factoryDpiSet[1]},
    {"DPI_SET3", kDpiBuffer, 0, kDpiStepCount - 1, factoryDpiSet[2]},
    {"DPI_SET4", kDpiBuffer, 0, kDpiStepCount - 1, factoryDpiSet[3]},
}};

inline constexpr std::array<ProfileKey, kDpiLevelCount> kDpiEnabledKeys{{
    {"DPI_SET_EN1", kDpiBuffer, 0, 1, 1, KeyReading::Flag},
    {"DPI_SET_EN2", kDpiBuffer, 0, 1, 1, KeyReading::Flag},
    {"DPI_SET_EN3", kDpiBuffer, 0, 1, 1, KeyReading::Flag},
    {"DPI_SET_EN4", kDpiBuffer, 0, 1, 1, KeyReading::Flag},
}};

inline constexpr ProfileKey kWheelStatusKey{"WHEEL_STATUS", kShortBuffer, 0, 1, 0};
// Any mode other than 0 (a hand-edited or imported file) is hold mode.
inline constexpr ProfileKey kMacroModeKey{"MACRO_MODE2", kShortBuffer, 0, 1, 0, KeyReading::Flag};
inline constexpr ProfileKey kDpiLevelKey{"DPI_LEVEL", kShortBuffer, 0, kDpiLevelCount - 1, 0};
inline constexpr ProfileKey kLedStatusKey{"LED_STATUS", kShortBuffer, 0, 3, 0};
inline constexpr ProfileKey kPointerSpeedKey{"DPI_SPEED", kShortBuffer, 0, 9, kFactoryPointerSpeed};
inline constexpr ProfileKey kWheelSpeedKey{"WHEEL_SPEED", kShortBuffer, 0, 9, kFactoryWheelSpeed};
inline constexpr ProfileKey kFireTimeKey{"FIRE_TIME", kShortBuffer, 0, 300, kFactoryFireTime};

// A number read for key, held to the key's range: beyond either end it takes
// that end. Absent keys read as 0, which every range holds.
constexpr int32_t heldToRange(const ProfileKey& key, int32_t value) {
    return std::clamp(value, key.min, key.max);
}

// A function code read for a button: a code outside the table is the
// button's factory function, so that no button loses its function to a typo.
constexpr int32_t buttonCodeOf(const ProfileKey& key, int32_t value) {
    return isInFunctionTable(value) ? value : key.factory;
}

// The value of key's field for a number read: held to the key's range, a
// button's function code or a flag, as the key reads.
constexpr int32_t fieldValueOf(const ProfileKey& key, int32_t value) {
    switch (key.reading) {
    case KeyReading::FunctionCode:
        return buttonCodeOf(key, value);
    case KeyReading::Flag:
        return value != 0 ? 1 : 0;
    case KeyReading::InRange:
        break;
    }
    return heldToRange(key, value);
}

// Calls visit(key, field) for every key of a profile section and the field of
// profile it names, in the order a new section is written.
template <class Profile, class Visit> void forEachProfileKey(Profile& p, Visit&& visit) {
    for (std::size_t i = 0; i < kButtonCount; ++i)
        visit(kButtonKeys[i], p.keyFunc[i]);
    visit(kDpiLevelKey, p.dpiLevel);
    visit(kWheelStatusKey, p.wheelStatus);
    visit(kMacroModeKey, p.macroMode);
    for (std::size_t j = 0; j < kDpiLevelCount; ++j) {
        visit(kDpiSetKeys[j], p.dpiSet[j]);
        visit(kDpiEnabledKeys[j], p.dpiEnabled[j]);
    }
    visit(kLedStatusKey, p.ledStatus);
    visit(kPointerSpeedKey, p.pointerSpeed);
    visit(kWheelSpeedKey, p.wheelSpeed);
    visit(kFireTimeKey, p.fireTime);
}

// The profile number "CurConfig" names: 1..5; anything else (absent, 0,
// negative, beyond 5) is profile 1, so no stray section is ever addressed.
inline constexpr int kUserProfileCount = 5;
constexpr int32_t profileNumberOf(int32_t curConfig) {
    return curConfig >= 1 && curConfig <= kUserProfileCount ? curConfig : 1;
}

} // namespace vux
