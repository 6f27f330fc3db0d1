#pragma once
// The program's one kind of message to the user: a box owned by the main
// window, captioned with the program's name, with an OK button.

class QMessageBox;
class QString;
class QWidget;

namespace vux {

void showProgramMessage(QWidget* owner, const QString& text);

// The same box without waiting for it: shown now, deleted when closed; the
// caller may connect to its finished signal.
QMessageBox* openProgramMessage(QWidget* owner, const QString& text);

} // namespace vux
