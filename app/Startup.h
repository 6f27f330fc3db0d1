#pragma once

#include <QString>

namespace vux {

struct AppState;
class CVUX_GMouseDlg;
class Workers;

// The paths every file is addressed from: the skin from the program's folder,
// config.ini and the macro files from userFolder (empty: the program's folder).
void setProgramFolder(AppState& state, const QString& appFolder, const QString& userFolder = {});

// The window's initialisation, in its fixed order: workers, language, profile,
// skin, shape, macros, fonts, the mouse, then the profile applied.
void initDialog(AppState& state, CVUX_GMouseDlg& dialog, Workers& workers);

// Once per run, after a search that found the mouse but could not open its
// channels for want of permission: a message box and a line on standard error
// that name the cause and the command that mends it.
void tellIfAccessDenied(AppState& state, CVUX_GMouseDlg& dialog);

// The messages of a start without the mouse.
QString plugInMessage(bool english);

// The message of an apply that could not write config.ini.
QString profileNotStoredMessage(bool english);

enum class UnsavedSetting;
// The message of a setting that could not be written to config.ini at path.
QString settingNotSavedMessage(UnsavedSetting what, const QString& path, bool english);

// Says a setting could not be saved: a message box owned by the window and a
// line on standard error. Callable from any thread.
void tellSettingNotSaved(AppState& state, CVUX_GMouseDlg& dialog, UnsavedSetting what);

// Stores the interface language in config.ini ("VER_SEL"); a failed write is
// told once per run.
void storeLanguage(AppState& state, bool english);

} // namespace vux
