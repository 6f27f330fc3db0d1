/*
 * Sets the program's paths and prepares its window at start, and builds the English or Chinese
 * messages for a missing mouse, an unwritable config.ini and a refused channel. Each tell function
 * writes its message to standard error, flushes it, then shows it through the dialog.
 * tellSettingNotSaved queues the box on the dialog's thread instead. initDialog needs
 * setProgramFolder first, since every read it makes goes through the paths stored in state.shell.
 */
#include "app/Startup.h"

#include "app/MainDialog.h"
#include "app/Workers.h"
#include "device/CommandReports.h"
#include "device/Discovery.h"
#include "macros/MacroEditor.h"
#include "macros/MacroFile.h"
#include "platform/ini/IniFile.h"
#include "settings/ProfileExchange.h"
#include "settings/ProfileRanges.h"
#include "settings/ProfileStore.h"
#include "state/AppState.h"
#include "ui/MacroPage.h"

#include <QMetaObject>
#include <QThread>

#include <cstdio>

namespace vux {

void setProgramFolder(AppState& state, const QString& appFolder, const QString& userFolder) {
    state.shell.appFolder = appFolder;
    // An empty userFolder falls back to the program's folder: appFolder /opt/vux with no user
    // folder gives /opt/vux/config.ini beside /opt/vux/skins.
    state.shell.userFolder = userFolder.isEmpty() ? appFolder : userFolder;
    state.shell.configPath = state.shell.userFolder + QStringLiteral("/config.ini");
    state.shell.skinsFolder = appFolder + QStringLiteral("/skins");
    state.shell.maskPath = state.shell.skinsFolder + QStringLiteral("/main_mask.jpg");
}

QString plugInMessage(bool english) {
    return english ? QStringLiteral("Please plug-in【TESK】USB Mouse")
                   : QStringLiteral("请插入【TESK】USB鼠标");
}

QString profileNotStoredMessage(const QString& configPath, bool english) {
    // An empty problem means settingsFileProblem named no cause; the message then leaves the path
    // out and says only config.ini.
    const QString problem = settingsFileProblem(configPath, english);
    if (problem.isEmpty())
        return english ? QStringLiteral("The settings could not be saved in config.ini.")
                       : QStringLiteral("设置无法保存到config.ini。");
    return english
               ? QStringLiteral("The settings could not be saved in %1. ").arg(configPath) + problem
               : QStringLiteral("设置无法保存到 %1。").arg(configPath) + problem;
}

void tellProfileNotStored(AppState& state, CVUX_GMouseDlg& dialog) {
    const QString message =
        profileNotStoredMessage(state.shell.configPath, state.shell.isEnglish != 0);
    // The line goes out in the local 8-bit encoding and is flushed before the box is shown.
    std::fprintf(stderr, "VUX_GMouse: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    dialog.showMessage(message);
}

QString settingNotSavedMessage(UnsavedSetting what, const QString& path, bool english) {
    if (what == UnsavedSetting::DpiLevel)
        return english ? QStringLiteral("The DPI level chosen with the mouse's buttons could not "
                                        "be saved in %1. The next start uses the level saved "
                                        "before.")
                             .arg(path)
                       : QStringLiteral("用鼠标按键选择的DPI档位无法保存到 %1。下次启动时将使用之前"
                                        "保存的档位。")
                             .arg(path);
    return english ? QStringLiteral("The interface language could not be saved in %1. The next "
                                    "start uses the language saved before.")
                         .arg(path)
                   : QStringLiteral("界面语言无法保存到 %1。下次启动时将使用之前保存的语言。")
                         .arg(path);
}

void tellSettingNotSaved(AppState& state, CVUX_GMouseDlg& dialog, UnsavedSetting what) {
    const QString message =
        settingNotSavedMessage(what, state.shell.configPath, state.shell.isEnglish != 0);
    std::fprintf(stderr, "VUX_GMouse: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    // Queued rather than called, so a worker thread may report: the box opens later on the
    // dialog's thread. message is captured by value because this call has returned by then, and
    // with the dialog as context Qt drops the call if the dialog is gone first.
    QMetaObject::invokeMethod(
        &dialog, [&dialog, message] { dialog.showMessage(message); }, Qt::QueuedConnection);
}

void storeLanguage(AppState& state, bool english) {
    // VER_SEL holds "1" for English and "0" for Chinese; a failed write is passed to
    // state.tellNotSaved rather than shown here.
    if (!ini::writeString(state.shell.configPath, QStringLiteral("Init"), QStringLiteral("VER_SEL"),
                          english ? QStringLiteral("1") : QStringLiteral("0")))
        state.tellNotSaved(UnsavedSetting::Language);
}

void loadProfileInForce(AppState& state) {
    ShellState& shell = state.shell;
    // A "CurConfig" outside 1..5 names profile 1, so no stray section is written.
    const int32_t profile = profileNumberOf(
        ini::wtoi(ini::readString(shell.configPath, "Init", "CurConfig", kShortBuffer)));
    shell.currentProfile = profile;
    shell.isEnglish = readLanguage(shell.configPath);
    // Without config.ini, or without the profile's section, every button would
    // get code 0 and the mouse would lose its left click: start from the
    // factory profile of that number instead, which the apply writes.
    loadUserProfile(state, profile);
}

void initDialog(AppState& state, CVUX_GMouseDlg& dialog, Workers& workers) {
    ShellState& shell = state.shell;

    // The mailbox is cleared before the workers start, so an event or stop request left from
    // before is not taken as new.
    state.mailbox.eventPending.store(0, std::memory_order_relaxed);
    state.mailbox.stopRequest = 0;

    // The workers start before any setting is read; until the mouse is found
    // they have no channel and wait.
    workers.startReader();
    workers.startExecutor();
    workers.startBlink();

    loadProfileInForce(state);

    const bool english = shell.isEnglish != 0;
    // The title uses the language that loadProfileInForce has just read, so the profile must be
    // loaded first.
    dialog.setWindowTitle(windowTitleFor(english));

    // The layouts and warning skin are loaded before the shape is built from them, and the shape
    // is applied only once built.
    dialog.view().loadSkinLayouts();
    dialog.view().loadWarningSkin();
    dialog.view().buildShape();
    dialog.applyShape();

    dialog.loadMacros();
    // The editor's selection is chosen only after loadMacros has filled state.macros.
    state.macroEditor.selectedLine = MacroEditor::startupSelectedLine(state.macros);

    dialog.createFonts();
    // No menu is open at start; the menus are then built in the language read above.
    shell.menuOpen = 0;
    dialog.loadMenus(english);
    dialog.attachMacroPage();

    state.link.connected = discoverDevice(state);
    // A result of 0 means no mouse was found: the plug-in message is shown and the dialog is asked
    // to close the program.
    if (state.link.connected == 0) {
        dialog.showMessage(plugInMessage(english));
        dialog.closeProgram();
    }

    // The mouse takes the first report more reliably after a short settle.
    QThread::msleep(5);
    applySettings(state);
    tellIfAccessDenied(state, dialog);
}

void tellIfAccessDenied(AppState& state, CVUX_GMouseDlg& dialog) {
    // Nothing is written or shown unless takeAccessDeniedNotice returns true.
    if (!takeAccessDeniedNotice(state))
        return;
    const QString message = accessDeniedMessage();
    std::fprintf(stderr, "VUX_GMouse: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    dialog.showMessage(message);
}

} // namespace vux
