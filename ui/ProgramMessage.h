#pragma once
// The program's one kind of message to the user: a box owned by the main
// window, captioned with the program's name, with an OK button.

class QString;
class QWidget;

namespace vux {

void showProgramMessage(QWidget* owner, const QString& text);

} // namespace vux
