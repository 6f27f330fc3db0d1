/*
 * Imports, exports, reloads and resets mouse profiles kept in INI files, and words the messages
 * shown when these fail. readChecked is the gate a profile passes before the settings in force
 * take it. It maps the file's read status to an ImportResult, then demands a profile section, a
 * left click on some button and an enabled DPI level. loadUserProfile and resetProfiles fall back
 * to the delivered sections of config.ini, and from those to the built-in factory profile. An
 * export is checked by reading the file back.
 */
#include "settings/ProfileExchange.h"

#include "platform/RegularFile.h"
#include "platform/ini/IniFile.h"
#include "settings/ProfileStore.h"
#include "state/AppState.h"

#include <QFileInfo>

namespace vux {

namespace {

constexpr int kFirstUserProfile = 1;
constexpr int kLastUserProfile = 5;
// Far above the program's own files, whose readers refuse more than 16 MiB.
constexpr int64_t kMaxBackupBytes = int64_t(16) << 20;

// Read gives Loaded here, but readChecked only passes the other statuses.
ImportResult refusalOf(ini::FileStatus state) {
    switch (state) {
    case ini::FileStatus::Missing:
        return ImportResult::Missing;
    case ini::FileStatus::Unreadable:
        return ImportResult::Unreadable;
    case ini::FileStatus::TooLarge:
        return ImportResult::TooLarge;
    case ini::FileStatus::Read:
        break;
    }
    return ImportResult::Loaded;
}

// Reads a profile section of a file into profile, which the settings in force
// take only when it is usable: it gives some button the left click and
// enables a DPI level.
ImportResult readChecked(const ini::FileSnapshot& file, const QString& section,
                         ProfileSettings& profile) {
    if (file.status() != ini::FileStatus::Read)
        return refusalOf(file.status());
    if (!readProfile(file, section, profile))
        return ImportResult::NoProfile;
    if (!anyButtonHasLeftClick(profile))
        return ImportResult::NoLeftClick;
    // firstEnabledDpiLevel gives a negative index when no level is enabled.
    return firstEnabledDpiLevel(profile.dpiEnabled) >= 0 ? ImportResult::Loaded
                                                         : ImportResult::NoDpiLevel;
}

// Records which section the settings in force were read from.
void takeProfileOf(AppState& state, const ProfileSettings& profile, const QString& section) {
    takeProfile(state, profile);
    state.shell.profileSection = section;
}

// The delivered profile of number n (profile 1 and an unusable delivered one:
// the factory profile).
void loadFactoryProfile(AppState& state, const ini::FileSnapshot& config, int n) {
    // Only profiles 2..5 have delivered sections; 1 and any number outside 1..5 get the built-in
    // factory profile.
    if (n > kFirstUserProfile && n <= kLastUserProfile) {
        const QString section = factorySectionOf(n, state.shell.isEnglish);
        ProfileSettings delivered;
        // The delivered section is read into a local, so state is untouched until the section
        // passes every check.
        if (readChecked(config, section, delivered) == ImportResult::Loaded) {
            takeProfileOf(state, delivered, section);
            return;
        }
    }
    setFactoryProfile(state);
}

} // namespace

ImportResult importProfileFile(AppState& state, const QString& path) {
    const QString section = profileSectionOf(exchangeProfile);
    ProfileSettings imported;
    // The file is read into its own ProfileSettings, so a refused import leaves state exactly as
    // it was.
    const ImportResult result = readChecked(ini::FileSnapshot(path), section, imported);
    if (result == ImportResult::Loaded)
        takeProfileOf(state, imported, section);
    return result;
}

bool exportProfileFile(AppState& state, const QString& path) {
    saveProfile(state, path, exchangeProfile);
    // The store does not report a failed write; what the file holds now does.
    ProfileSettings readBack;
    // The export counts as written only when the exchange section reads back and equals the
    // profile in force. A missing, unreadable or different file gives false.
    return readProfile(ini::FileSnapshot(path), profileSectionOf(exchangeProfile), readBack) &&
           readBack == state.profile;
}

bool loadUserProfile(AppState& state, int n) {
    // When stored profile n cannot be used, its delivered or factory profile is loaded instead and
    // the caller gets false.
    if (loadProfile(state, state.shell.configPath, n, false))
        return true;
    loadFactoryProfile(state, ini::FileSnapshot(state.shell.configPath), n);
    return false;
}

// Files that do not exist are skipped. The first file that cannot be copied stops the loop and its
// path is returned. An empty result means every existing file now has its .bak.
QString keepResetBackups(const QStringList& files) {
    for (const QString& path : files) {
        if (!QFileInfo::exists(path))
            continue;
        if (!copyRegularFile(path, path + QStringLiteral(".bak"), kMaxBackupBytes))
            return path;
    }
    return {};
}

void resetProfiles(AppState& state) {
    const QString& config = state.shell.configPath;
    // Profile 1 first, then 5 down to 2; the delivered profiles come from one
    // read of the file.
    const ini::FileSnapshot delivered(config);
    // Each number's factory profile passes through state on its way to the file. After the loop,
    // state holds profile 2's, so the current profile is reloaded below.
    for (int n : {1, 5, 4, 3, 2}) {
        loadFactoryProfile(state, delivered, n);
        saveProfile(state, config, n);
    }
    // A profile number outside 1..5 would load a section that does not exist.
    int current = state.shell.currentProfile;
    // For example, a currentProfile of 0 or 7 becomes 1, in state as well.
    if (current < kFirstUserProfile || current > kLastUserProfile) {
        current = kFirstUserProfile;
        state.shell.currentProfile = current;
    }
    loadProfile(state, config, current, false);
}

// Loaded gives an empty string; every refusal gives one sentence that ends by saying nothing
// changed.
QString importRefusedMessage(ImportResult result, bool english) {
    switch (result) {
    case ImportResult::Missing:
        return english ? QStringLiteral("The file does not exist. Nothing was changed.")
                       : QStringLiteral("文件不存在，未作任何更改。");
    case ImportResult::Unreadable:
        return english ? QStringLiteral("The file cannot be read. Nothing was changed.")
                       : QStringLiteral("无法读取该文件，未作任何更改。");
    case ImportResult::TooLarge:
        return english ? QStringLiteral("The file is larger than 16 MiB, too large to be a mouse "
                                        "profile. Nothing was changed.")
                       : QStringLiteral("文件大于 16 MiB，不可能是鼠标配置，未作任何更改。");
    case ImportResult::NoProfile:
        return english ? QStringLiteral("The file holds no mouse profile (no section Config7). "
                                        "Nothing was changed.")
                       : QStringLiteral("文件中没有鼠标配置（缺少 Config7 节），未作任何更改。");
    case ImportResult::NoLeftClick:
        return english ? QStringLiteral("The profile in the file gives no button the left click. "
                                        "Nothing was changed.")
                       : QStringLiteral("文件中的配置没有任何按键为左键，未作任何更改。");
    case ImportResult::NoDpiLevel:
        return english ? QStringLiteral("The profile in the file enables no DPI level. "
                                        "Nothing was changed.")
                       : QStringLiteral("文件中的配置没有启用任何DPI档位，未作任何更改。");
    case ImportResult::Loaded:
        break;
    }
    return {};
}

QString exportFailedMessage(const QString& path, bool english) {
    const QString message = english ? QStringLiteral("The profile could not be written to %1.")
                                    : QStringLiteral("无法将配置写入 %1。");
    const QString problem = settingsFileProblem(path, english);
    // The file's own problem, when there is one, is appended; the Chinese text joins it without a
    // space.
    return problem.isEmpty()
               ? message.arg(path)
               : message.arg(path) + (english ? QStringLiteral(" ") : QString()) + problem;
}

QString resetBackupFailedMessage(const QString& path, bool english) {
    return english
               ? QStringLiteral("%1 could not be kept as a .bak file. Nothing was reset.").arg(path)
               : QStringLiteral("无法将 %1 保留为 .bak 文件，未作任何恢复。").arg(path);
}

// A missing or readable file gives an empty string; only an unreadable or oversized file has a
// problem to name.
QString settingsFileProblem(const QString& path, bool english) {
    switch (ini::fileStatus(path)) {
    case ini::FileStatus::Unreadable:
        return english ? QStringLiteral("The file cannot be read.")
                       : QStringLiteral("无法读取该文件。");
    case ini::FileStatus::TooLarge:
        return english ? QStringLiteral("The file is larger than 16 MiB, too large to be a "
                                        "settings file; it is left as it is.")
                       : QStringLiteral("文件大于 16 MiB，不可能是设置文件，已保持原样。");
    case ini::FileStatus::Read:
    case ini::FileStatus::Missing:
        break;
    }
    return {};
}

} // namespace vux
