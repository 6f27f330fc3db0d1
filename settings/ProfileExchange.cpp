#include "settings/ProfileExchange.h"

#include "app/AppState.h"
#include "platform/ini/IniFile.h"
#include "settings/ProfileStore.h"

#include <QStringList>

#include <memory>

namespace vux {

namespace {

constexpr int kFirstUserProfile = 1;
constexpr int kLastUserProfile = 5;
constexpr int kLeftClick = 1;

// The keys of a stored profile; a section holding none of them is no profile.
const QStringList& profileKeys() {
    static const QStringList keys{
        "K1",          "K2",         "K3",           "K4",          "K5",          "K6",
        "K7",          "K8",         "WHEEL_STATUS", "MACRO_MODE2", "DPI_LEVEL",   "DPI_SET1",
        "DPI_SET2",    "DPI_SET3",   "DPI_SET4",     "DPI_SET_EN1", "DPI_SET_EN2", "DPI_SET_EN3",
        "DPI_SET_EN4", "LED_STATUS", "DPI_SPEED",    "WHEEL_SPEED", "FIRE_TIME"};
    return keys;
}

bool holdsProfile(const QString& path, const QString& section) {
    const ini::FileSnapshot file(path);
    for (const QString& key : profileKeys())
        if (!file.readString(section, key, 2).isEmpty())
            return true;
    return false;
}

ImportResult check(const ProfileSettings& p) {
    bool leftClick = false;
    for (const auto& code : p.keyFunc)
        leftClick = leftClick || code == kLeftClick;
    if (!leftClick)
        return ImportResult::NoLeftClick;
    bool anyLevel = false;
    for (const auto& enabled : p.dpiEnabled)
        anyLevel = anyLevel || enabled != 0;
    return anyLevel ? ImportResult::Loaded : ImportResult::NoDpiLevel;
}

// Reads profile n of path into a scratch state (the language decides the
// factory section), so that the real one changes only when the profile is usable.
ImportResult readChecked(const AppState& state, const QString& path, int n, bool factory,
                         AppState& scratch) {
    scratch.shell.isEnglish = state.shell.isEnglish.load();
    scratch.profile.macroMode = state.profile.macroMode.load();
    loadProfile(scratch, path, n, factory);
    if (!holdsProfile(path, scratch.shell.profileSection.get()))
        return ImportResult::NoProfile;
    return check(scratch.profile);
}

void takeProfile(AppState& state, const AppState& from) {
    state.profile = from.profile;
    state.derived.dpiInForce = from.derived.dpiInForce;
    state.derived.dpiArea = from.derived.dpiArea;
    state.shell.profileSection = from.shell.profileSection.get();
}

bool sameProfile(const ProfileSettings& a, const ProfileSettings& b) {
    for (std::size_t i = 0; i < kButtonCount; ++i)
        if (a.keyFunc[i] != b.keyFunc[i])
            return false;
    for (std::size_t j = 0; j < kDpiLevelCount; ++j)
        if (a.dpiSet[j] != b.dpiSet[j] || (a.dpiEnabled[j] != 0) != (b.dpiEnabled[j] != 0))
            return false;
    return a.wheelStatus == b.wheelStatus && a.macroMode == b.macroMode &&
           a.dpiLevel == b.dpiLevel && a.ledStatus == b.ledStatus &&
           a.pointerSpeed == b.pointerSpeed && a.wheelSpeed == b.wheelSpeed &&
           a.fireTime == b.fireTime;
}

// The delivered profile of number n (profile 1 and an unusable delivered one:
// the factory profile).
void loadFactoryProfile(AppState& state, int n) {
    if (n > kFirstUserProfile && n <= kLastUserProfile) {
        const auto scratch = std::make_unique<AppState>();
        if (readChecked(state, state.shell.configPath, n, true, *scratch) == ImportResult::Loaded) {
            takeProfile(state, *scratch);
            return;
        }
    }
    setFactoryProfile(state);
}

} // namespace

ImportResult importProfileFile(AppState& state, const QString& path) {
    const auto scratch = std::make_unique<AppState>();
    const ImportResult result = readChecked(state, path, exchangeProfile, false, *scratch);
    if (result == ImportResult::Loaded)
        takeProfile(state, *scratch);
    return result;
}

bool exportProfileFile(AppState& state, const QString& path) {
    saveProfile(state, path, exchangeProfile);
    // The store does not report a failed write; what the file holds now does.
    const auto readBack = std::make_unique<AppState>();
    readBack->shell.isEnglish = state.shell.isEnglish.load();
    loadProfile(*readBack, path, exchangeProfile, false);
    return holdsProfile(path, QStringLiteral("Config7")) &&
           sameProfile(readBack->profile, state.profile);
}

bool loadUserProfile(AppState& state, int n) {
    if (loadProfile(state, state.shell.configPath, n, false))
        return true;
    loadFactoryProfile(state, n);
    return false;
}

void resetProfiles(AppState& state) {
    const QString& config = state.shell.configPath;
    // Profile 1 first, then 5 down to 2.
    for (int n : {1, 5, 4, 3, 2}) {
        loadFactoryProfile(state, n);
        saveProfile(state, config, n);
    }
    // A profile number outside 1..5 would load a section that does not exist.
    int current = state.shell.currentProfile;
    if (current < kFirstUserProfile || current > kLastUserProfile) {
        current = kFirstUserProfile;
        state.shell.currentProfile = current;
    }
    loadProfile(state, config, current, false);
}

QString importRefusedMessage(ImportResult result, bool english) {
    switch (result) {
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
    return english ? QStringLiteral("The profile could not be written to %1.").arg(path)
                   : QStringLiteral("无法将配置写入 %1。").arg(path);
}

} // namespace vux
