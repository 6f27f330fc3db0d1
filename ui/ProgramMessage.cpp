#include "ui/ProgramMessage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace vux {

void showProgramMessage(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon,
                    QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(), text,
                    QMessageBox::Ok, owner);
    box.exec();
}

} // namespace vux
