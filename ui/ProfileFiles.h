#pragma once
// The import, export and reset buttons of the header: the file dialogs, the
// question before a reset and the messages. What is read, written, kept and
// reset is the settings' and the macro files' (settings/ProfileExchange.h,
// macros/MacroFile.h).

#include <QString>

class QWidget;

namespace vux {

struct AppState;

// Returns true when a file was chosen.
bool importProfile(AppState& state, QWidget* window);
void exportProfile(AppState& state, QWidget* window);
// Keeps config.ini and the macro file as "*.bak" beside them, then resets
// profiles 1..5 and the macros and applies; when the copies cannot be made,
// says so and changes nothing.
void factoryReset(AppState& state, QWidget* window);
// The question asked before a reset.
QString resetQuestion(bool english);

} // namespace vux
