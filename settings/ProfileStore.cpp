#include "settings/ProfileStore.h"

#include "app/AppState.h"
#include "platform/ini/IniFile.h"
#include "settings/ProfileExchange.h"
#include "settings/ProfileRanges.h"

namespace vux {

namespace {

QString nameOf(const ProfileKey& key) {
    return QString::fromLatin1(key.key.data(), static_cast<qsizetype>(key.key.size()));
}

} // namespace

QString profileSectionOf(const AppState& state, int n, bool factory) {
    if (!factory)
        return QStringLiteral("Config") + QString::number(n);
    if (n == 5 && state.shell.isEnglish == 1)
        return QStringLiteral("CfgReset_EN5");
    return QStringLiteral("CfgReset") + QString::number(n);
}

bool readProfile(const ini::FileSnapshot& file, const QString& section, ProfileSettings& p) {
    bool found = false;
    const auto raw = [&](const ProfileKey& key) {
        const QString text = file.readString(section, nameOf(key), key.buffer);
        found = found || !text.isEmpty();
        return ini::wtoi(text);
    };
    // Every value is held to its range before it is stored, so the narrow
    // fields never lose bits and nothing out of range reaches the mouse.
    const auto number = [&](const ProfileKey& key) { return heldToRange(key, raw(key)); };

    for (std::size_t i = 0; i < kButtonCount; ++i)
        p.keyFunc[i] = buttonCodeOf(kButtonKeys[i], raw(kButtonKeys[i]));
    p.wheelStatus = number(kWheelStatusKey);
    // Any mode other than 0 (a hand-edited or imported file) is hold mode.
    p.macroMode = raw(kMacroModeKey) != 0 ? 1 : 0;
    p.dpiLevel = number(kDpiLevelKey);
    for (std::size_t j = 0; j < kDpiLevelCount; ++j) {
        p.dpiSet[j] = static_cast<uint8_t>(number(kDpiSetKeys[j]));
        p.dpiEnabled[j] = raw(kDpiEnabledKeys[j]) != 0 ? 1 : 0;
    }
    p.ledStatus = static_cast<uint8_t>(number(kLedStatusKey));
    p.pointerSpeed = static_cast<uint8_t>(number(kPointerSpeedKey));
    p.wheelSpeed = static_cast<uint8_t>(number(kWheelSpeedKey));
    p.fireTime = number(kFireTimeKey);
    keepDpiLevelEnabled(p);
    return found;
}

bool loadProfile(AppState& state, const QString& path, int n, bool factory) {
    // One read of the file serves every key, so a profile never mixes two
    // versions of a file that a save replaces meanwhile.
    return loadProfile(state, ini::FileSnapshot(path), n, factory);
}

bool loadProfile(AppState& state, const ini::FileSnapshot& file, int n, bool factory) {
    const QString section = profileSectionOf(state, n, factory);
    state.shell.profileSection = section;
    ProfileSettings profile;
    const bool found = readProfile(file, section, profile);
    takeProfile(state, profile);
    return found;
}

bool saveProfile(AppState& state, const QString& path, int n) {
    const QString section = QStringLiteral("Config") + QString::number(n);
    state.shell.profileSection = section;

    const ProfileSettings& p = state.profile;
    ini::WriteBatch batch;
    const auto put = [&](const ProfileKey& key, int32_t value) {
        batch.set(section, nameOf(key), QString::number(value));
    };
    for (std::size_t i = 0; i < kButtonCount; ++i)
        put(kButtonKeys[i], p.keyFunc[i]);
    put(kDpiLevelKey, p.dpiLevel);
    put(kWheelStatusKey, p.wheelStatus);
    put(kMacroModeKey, p.macroMode);
    for (std::size_t j = 0; j < kDpiLevelCount; ++j) {
        put(kDpiSetKeys[j], p.dpiSet[j]);
        put(kDpiEnabledKeys[j], p.dpiEnabled[j] != 0 ? 1 : 0);
    }
    put(kLedStatusKey, p.ledStatus);
    put(kPointerSpeedKey, p.pointerSpeed);
    put(kWheelSpeedKey, p.wheelSpeed);
    put(kFireTimeKey, p.fireTime);
    // A profile is stored whole or not at all.
    return batch.commit(path);
}

bool saveDpiLevel(const QString& path, int n, int32_t level) {
    return ini::writeString(path, QStringLiteral("Config") + QString::number(n),
                            nameOf(kDpiLevelKey), QString::number(level));
}

uint8_t readLanguage(const QString& path) {
    return static_cast<uint8_t>(ini::wtoi(ini::readString(path, "Init", "VER_SEL", kShortBuffer)));
}

void chooseProfile(AppState& state, int n) {
    state.shell.currentProfile = n;
    loadUserProfile(state, n);
}

} // namespace vux
