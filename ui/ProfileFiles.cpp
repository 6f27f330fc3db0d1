/*
 * Handles the header's profile buttons. Import and export open Qt file dialogs in the user folder
 * with an .ini filter, pass the chosen path to the settings' file functions, and report a failure
 * in a program message box. Factory reset settles the macro editor, keeps backups, and only then
 * resets the profiles and macros and applies them. Each message follows the language in
 * state.shell.isEnglish.
 */
#include "ui/ProfileFiles.h"

#include "device/CommandReports.h"
#include "macros/MacroFile.h"
#include "settings/ProfileExchange.h"
#include "state/AppState.h"
#include "ui/MacroPage.h"
#include "ui/ProgramMessage.h"

#include <QFileDialog>
#include <QWidget>

namespace vux {

namespace {

const QString kProfileFilter = QStringLiteral("All Files(*.ini)");

} // namespace

bool importProfile(AppState& state, QWidget* window) {
    const QString path =
        QFileDialog::getOpenFileName(window, QString(), state.shell.userFolder, kProfileFilter);
    // An empty path means the dialog was cancelled; nothing is read.
    if (path.isEmpty())
        return false;
    const ImportResult result = importProfileFile(state, path);
    // A refused file also gives false, after a message naming why, so true means the profile was
    // actually loaded.
    if (result != ImportResult::Loaded) {
        showProgramMessage(window, importRefusedMessage(result, state.shell.isEnglish != 0));
        return false;
    }
    return true;
}

void exportProfile(AppState& state, QWidget* window) {
    QFileDialog dialog(window, QString(), state.shell.userFolder, kProfileFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension is saved with ".ini" added.
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    dialog.setFileMode(QFileDialog::AnyFile);
    // Choosing an existing file asks before it is used (Qt's default for saving).
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (!exportProfileFile(state, path))
        showProgramMessage(window, exportFailedMessage(path, state.shell.isEnglish != 0));
    // The window is repainted whether or not the export succeeded.
    if (window)
        window->update();
}

QString resetQuestion(bool english) {
    return english ? QStringLiteral("Reset all five profiles and the macros to the factory "
                                    "settings? The current config.ini and macro file are kept "
                                    "beside them as .bak files.")
                   : QStringLiteral("将全部五个配置和宏恢复为出厂设置吗？当前的 config.ini "
                                    "和宏文件将以 .bak 文件保留在原处。");
}

void factoryReset(AppState& state, QWidget* window) {
    settleMacros(state, window, false); // the defaults replace the macro being recorded
    // The result is the path that could not be kept, or empty when every backup was made. On
    // failure the function returns before any profile or macro changes.
    const QString notKept = keepResetBackups({state.shell.configPath, userMacroFilePath(state)});
    if (!notKept.isEmpty()) {
        showProgramMessage(window, resetBackupFailedMessage(notKept, state.shell.isEnglish != 0));
        return;
    }
    resetProfiles(state);
    // The callback refills the macro list after the defaults are loaded. A false result still lets
    // the settings apply below, so the profiles are reset even when the macro file is missing.
    const bool macrosReset = resetMacrosToDefault(state, [&state] { refillMacroList(state); });
    applySettings(state);
    if (window)
        window->update();
    if (!macrosReset)
        showProgramMessage(window, missingMacroFileMessage());
}

} // namespace vux
