#include "settings/ProfileStore.h"

#include "platform/ini/IniFile.h"
#include "settings/ProfileExchange.h"
#include "settings/ProfileRanges.h"
#include "state/AppState.h"

namespace vux {

namespace {

QString nameOf(const ProfileKey& key) {
    return QString::fromLatin1(key.key.data(), static_cast<qsizetype>(key.key.size()));
}

} // namespace

QString profileSectionOf(int n) {
    return QStringLiteral("Config") + QString::number(n);
}

QString factorySectionOf(int n, int32_t languageFlag) {
    if (n == 5 && languageFlag == 1)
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
    forEachProfileKey(p, [&](const ProfileKey& key, auto& field) {
        using Value = decltype(field.load());
        field = static_cast<Value>(fieldValueOf(key, raw(key)));
    });
    keepDpiLevelEnabled(p);
    return found;
}

bool loadProfile(AppState& state, const QString& path, int n, bool factory) {
    // One read of the file serves every key, so a profile never mixes two
    // versions of a file that a save replaces meanwhile.
    return loadProfile(state, ini::FileSnapshot(path), n, factory);
}

bool loadProfile(AppState& state, const ini::FileSnapshot& file, int n, bool factory) {
    const QString section =
        factory ? factorySectionOf(n, state.shell.isEnglish) : profileSectionOf(n);
    state.shell.profileSection = section;
    ProfileSettings profile;
    const bool found = readProfile(file, section, profile);
    takeProfile(state, profile);
    return found;
}

bool saveProfile(AppState& state, const QString& path, int n) {
    const QString section = profileSectionOf(n);
    state.shell.profileSection = section;

    ini::WriteBatch batch;
    forEachProfileKey(state.profile, [&](const ProfileKey& key, const auto& field) {
        const int32_t value = field;
        const int32_t stored = key.reading == KeyReading::Flag ? (value != 0 ? 1 : 0) : value;
        batch.set(section, nameOf(key), QString::number(stored));
    });
    // A profile is stored whole or not at all.
    return batch.commit(path);
}

bool saveDpiLevel(const QString& path, int n, int32_t level) {
    return ini::writeString(path, profileSectionOf(n), nameOf(kDpiLevelKey),
                            QString::number(level));
}

uint8_t readLanguage(const QString& path) {
    return static_cast<uint8_t>(ini::wtoi(ini::readString(path, "Init", "VER_SEL", kShortBuffer)));
}

void chooseProfile(AppState& state, int n) {
    state.shell.currentProfile = n;
    loadUserProfile(state, n);
}

} // namespace vux
