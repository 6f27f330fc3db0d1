#pragma once

#include <QString>

class QWidget;

namespace vux {

// A message box owned by owner, captioned with the program's name, with OK only.
void showProgramMessage(QWidget* owner, const QString& text);

} // namespace vux
