// The import, export and reset buttons of the header: the file dialogs, the
// messages, and what follows a reset (the default macros, the apply).
#include "app/AppState.h"
#include "device/CommandReports.h"
#include "macros/MacroFile.h"
#include "platform/RegularFile.h"
#include "settings/ProfileExchange.h"
#include "ui/PageSeams.h"
#include "ui/ProgramMessage.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace vux {

namespace {

const QString kProfileFilter = QStringLiteral("All Files(*.ini)");
// Far above the program's own files, whose readers refuse more than 16 MiB.
constexpr int64_t kMaxBackupBytes = int64_t(16) << 20;

} // namespace

bool importProfile(AppState& state, QWidget* window) {
    const QString path =
        QFileDialog::getOpenFileName(window, QString(), state.shell.userFolder, kProfileFilter);
    if (path.isEmpty())
        return false;
    const ImportResult result = importProfileFile(state, path);
    if (result != ImportResult::Loaded) {
        showProgramMessage(window, importRefusedMessage(result, state.shell.isEnglish != 0));
        return false;
    }
    return true;
}

void exportProfile(AppState& state, QWidget* window) {
    QFileDialog dialog(window, QString(), state.shell.userFolder, kProfileFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    dialog.setFileMode(QFileDialog::AnyFile);
    // Choosing an existing file asks before it is used (Qt's default for saving).
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (!exportProfileFile(state, path))
        showProgramMessage(window, exportFailedMessage(path, state.shell.isEnglish != 0));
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

QString resetBackupFailedMessage(const QString& path, bool english) {
    return english
               ? QStringLiteral("%1 could not be kept as a .bak file. Nothing was reset.").arg(path)
               : QStringLiteral("无法将 %1 保留为 .bak 文件，未作任何恢复。").arg(path);
}

void factoryReset(AppState& state, QWidget* window) {
    // The files the reset replaces stay as they were, beside them; a file
    // that does not exist yet has nothing to keep.
    for (const QString& path : {state.shell.configPath, userMacroFilePath(state)}) {
        if (!QFileInfo::exists(path))
            continue;
        if (!copyRegularFile(path, path + QStringLiteral(".bak"), kMaxBackupBytes)) {
            showProgramMessage(window, resetBackupFailedMessage(path, state.shell.isEnglish != 0));
            return;
        }
    }
    resetProfiles(state);
    const bool macrosReset = resetMacrosToDefault(state, [&state] { refillMacroList(state); });
    applySettings(state);
    if (window)
        window->update();
    if (!macrosReset)
        showProgramMessage(window, missingMacroFileMessage());
}

} // namespace vux
