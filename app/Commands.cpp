/*
 * Carries out a command request on the program's state, either in the running copy or in a start
 * with no copy running. carryOut dispatches each kind. Where the mouse is needed, a start with no
 * copy looks for it itself, while the running copy relies on the link it already has. An import in
 * the running copy is applied to the mouse at once; one with no copy is stored in the config file
 * for a later apply. statusReport describes the profile last applied, and every message comes in
 * English or Chinese according to shell.isEnglish.
 */
#include "app/Commands.h"

#include "app/Startup.h"
#include "device/CommandReports.h"
#include "device/Discovery.h"
#include "settings/FunctionCodes.h"
#include "settings/ProfileExchange.h"
#include "settings/ProfileStore.h"
#include "state/AppState.h"
#include "ui/MainPainter.h"
#include "ui/SkinLayout.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace vux {

namespace {

using Kind = CommandRequest::Kind;

// The profile numbers a command may name. statusReport also treats an applied number below 1 as
// meaning nothing has been applied yet.
constexpr int kFirstUserProfile = 1;
constexpr int kLastUserProfile = 5;

// A success carries only output, and a failure only its reason.
CommandOutcome done(const QString& output) {
    return {kCommandDone, output, {}};
}

CommandOutcome failed(const QString& why) {
    return {kCommandFailed, {}, why};
}

QString noSuchProfileMessage(int n, bool english) {
    return english
               ? QStringLiteral("There is no profile %1: the profiles are numbered 1 to 5.").arg(n)
               : QStringLiteral("没有配置%1：配置编号为1到5。").arg(n);
}

QString appliedMessage(int n, bool english) {
    return english ? QStringLiteral("Profile %1 applied.").arg(n)
                   : QStringLiteral("已应用配置%1。").arg(n);
}

// Why a file named for import cannot be read; empty when it can.
QString unreadableFileMessage(const QString& path, bool english) {
    // A missing path gets one message, and a folder or an unreadable file another; an empty return
    // lets the import go on.
    const QFileInfo info(path);
    if (!info.exists())
        return english ? QStringLiteral("%1: no such file.").arg(path)
                       : QStringLiteral("%1：文件不存在。").arg(path);
    if (!info.isFile() || !info.isReadable())
        return english ? QStringLiteral("%1 cannot be read.").arg(path)
                       : QStringLiteral("无法读取 %1。").arg(path);
    return {};
}

// Buttons the mouse hands to the computer: without the program running, nothing
// carries them out.
QString handedOverNote(const AppState& state, bool english) {
    QStringList buttons;
    // Buttons are numbered from 1 in the note, so a host function on entry 2 is reported as button
    // 3.
    for (std::size_t i = 0; i < kButtonCount; ++i)
        if (deviceCodeToSend(state.profile.keyFunc[i], kNoDeviceCode) == kHostDeviceCode)
            buttons << QString::number(i + 1);
    if (buttons.isEmpty())
        return {};
    return english ? QStringLiteral("Button %1 is handed to the computer and works only while "
                                    "VUX_GMouse runs.")
                         .arg(buttons.join(QStringLiteral(", ")))
                   : QStringLiteral("按键%1由电脑执行，仅在VUX_GMouse运行时有效。")
                         .arg(buttons.join(QStringLiteral("、")));
}

// The mouse for a command of a start with no copy running: found, and open.
QString findMouse(AppState& state, bool english) {
    // Discovery sets the connection flag first. A pending access-denied notice wins over the
    // plug-in message, and an empty string means the mouse is ready.
    state.link.connected = discoverDevice(state);
    if (takeAccessDeniedNotice(state))
        return accessDeniedMessage();
    return state.link.connected == 0 ? plugInMessage(english) : QString();
}

// The profile tab of profile n and Apply, as in the window; Apply alone without n.
CommandOutcome apply(AppState& state, std::optional<int> n, CommandSite site) {
    const bool english = state.shell.isEnglish != 0;
    // The range is checked before any discovery, so --profile 9 fails without touching the mouse.
    if (n && (*n < kFirstUserProfile || *n > kLastUserProfile))
        return failed(noSuchProfileMessage(*n, english));
    // A start with no copy searches for the mouse; the running copy trusts the link state that its
    // hot-plug handling keeps.
    if (site == CommandSite::NoRunningCopy) {
        if (const QString why = findMouse(state, english); !why.isEmpty())
            return failed(why);
    } else if (state.link.connected == 0) {
        return failed(plugInMessage(english));
    }
    // Without a number the profile in force is applied again, the one the mouse
    // has, even when the window shows another tab.
    if (n)
        chooseProfile(state, *n);
    else if (const int inForce = state.derived.applied.number;
             inForce >= kFirstUserProfile && inForce != state.shell.currentProfile)
        chooseProfile(state, inForce);
    // Example: with profile 4 applied and the window on tab 2, an Apply without a number chooses
    // tab 4 again before this writes it to the mouse.
    applySettings(state);
    QString output = appliedMessage(state.shell.currentProfile, english);
    // The note is added only when no copy runs, since only then does nothing stay behind to carry
    // out handed-over buttons.
    if (site == CommandSite::NoRunningCopy)
        if (const QString note = handedOverNote(state, english); !note.isEmpty())
            output += QLatin1Char('\n') + note;
    return done(output);
}

CommandOutcome importFrom(AppState& state, const QString& path, CommandSite site) {
    const bool english = state.shell.isEnglish != 0;
    // File checks come before the mouse check, so an unreadable file is reported even when the
    // mouse is unplugged.
    if (const QString why = unreadableFileMessage(path, english); !why.isEmpty())
        return failed(why);
    if (site == CommandSite::RunningCopy && state.link.connected == 0)
        return failed(plugInMessage(english));
    const ImportResult result = importProfileFile(state, path);
    if (result != ImportResult::Loaded)
        return failed(importRefusedMessage(result, english));
    const int n = state.shell.currentProfile;
    // In the running copy the import is written to the mouse at once and not saved here; with no
    // copy it is only saved, under the current profile number.
    if (site == CommandSite::RunningCopy) {
        applySettings(state);
        return done(english
                        ? QStringLiteral("Profile %1 now holds %2 and is applied.").arg(n).arg(path)
                        : QStringLiteral("配置%1已导入 %2 并已应用。").arg(n).arg(path));
    }
    if (!saveProfile(state, state.shell.configPath, n))
        return failed(profileNotStoredMessage(state.shell.configPath, english));
    return done(english ? QStringLiteral("Profile %1 now holds %2; the mouse gets it with --apply "
                                         "or at the next start.")
                              .arg(n)
                              .arg(path)
                        : QStringLiteral("配置%1已导入 %2；使用 --apply 或下次启动时写入鼠标。")
                              .arg(n)
                              .arg(path));
}

// Needs no mouse and no site check; a failed write is the only refusal.
CommandOutcome exportTo(AppState& state, const QString& path) {
    const bool english = state.shell.isEnglish != 0;
    if (!exportProfileFile(state, path))
        return failed(exportFailedMessage(path, english));
    const int n = state.shell.currentProfile;
    return done(english ? QStringLiteral("Profile %1 exported to %2.").arg(n).arg(path)
                        : QStringLiteral("配置%1已导出到 %2。").arg(n).arg(path));
}

} // namespace

QString statusReport(const AppState& state, const SkinLayout& names, bool json) {
    const bool english = state.shell.isEnglish != 0;
    // The profile in force is the one last written to the mouse, whatever tab the
    // window shows; before any apply it is the one loaded at start.
    const AppliedProfile& applied = state.derived.applied;
    // Any number from 1 up counts as applied; below that, the loaded profile and the current tab
    // stand in.
    const bool anyApplied = applied.number >= kFirstUserProfile;
    const ProfileSettings& p = anyApplied ? applied.settings : state.profile;
    const int32_t profile = anyApplied ? applied.number.load() : state.shell.currentProfile.load();
    // A stored level out of range is clamped, so a level of 9 reports the last level; the printed
    // level counts from 1.
    const int level = std::clamp<int32_t>(p.dpiLevel, 0, kDpiLevelCount - 1);
    const int dpi = dpiValueOfStep(p.dpiSet[static_cast<std::size_t>(level)]);
    const int light = p.ledStatus;
    // Values up to kLightOff take their colour text from the skin; higher values print as plain
    // numbers.
    const QString lightName = light < kLightOff + 1
                                  ? names.colorTexts[static_cast<std::size_t>(light)]
                                  : QString::number(light);
    QStringList buttons;
    for (std::size_t i = 0; i < kButtonCount; ++i)
        buttons << buttonLabel(state, names, p.keyFunc[i]);

    // The JSON form is one compact line holding the profile, level, DPI, light name and an array
    // of button labels.
    if (json) {
        QJsonObject object;
        object.insert(QStringLiteral("profile"), profile);
        object.insert(QStringLiteral("dpiLevel"), level + 1);
        object.insert(QStringLiteral("dpi"), dpi);
        object.insert(QStringLiteral("light"), lightName);
        object.insert(QStringLiteral("buttons"), QJsonArray::fromStringList(buttons));
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    QStringList lines;
    if (english) {
        lines << QStringLiteral("Profile: %1").arg(profile)
              << QStringLiteral("DPI level: %1 (%2 DPI)").arg(level + 1).arg(dpi)
              << QStringLiteral("Light: %1").arg(lightName);
        for (int i = 0; i < buttons.size(); ++i)
            lines << QStringLiteral("Button %1: %2").arg(i + 1).arg(buttons[i]);
    } else {
        lines << QStringLiteral("配置：%1").arg(profile)
              << QStringLiteral("DPI档位：%1（%2 DPI）").arg(level + 1).arg(dpi)
              << QStringLiteral("灯光：%1").arg(lightName);
        for (int i = 0; i < buttons.size(); ++i)
            lines << QStringLiteral("按键%1：%2").arg(i + 1).arg(buttons[i]);
    }
    return lines.join(QLatin1Char('\n'));
}

// Profile and Apply share apply(), Profile with the given number and Apply with none; a request
// with no kind fails with "no command".
CommandOutcome carryOut(AppState& state, const CommandRequest& request, CommandSite site,
                        const SkinLayout& names) {
    switch (request.kind) {
    case Kind::Profile:
        return apply(state, request.profile, site);
    case Kind::Apply:
        return apply(state, std::nullopt, site);
    case Kind::Import:
        return importFrom(state, request.file, site);
    case Kind::Export:
        return exportTo(state, request.file);
    case Kind::Status:
        return done(statusReport(state, names, request.json));
    case Kind::None:
        break;
    }
    return failed(QStringLiteral("no command"));
}

} // namespace vux
