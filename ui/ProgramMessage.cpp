/*
 * Message boxes captioned with the executable's base name: one runs modally and waits, the other
 * is opened window-modal and returns at once.
 */
#include "ui/ProgramMessage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace vux {

namespace {

QString caption() {
    // completeBaseName drops only the last suffix, so "tool.exe" gives "tool".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace

void showProgramMessage(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption(), text, QMessageBox::Ok, owner);
    box.exec();
}

QMessageBox* openProgramMessage(QWidget* owner, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, caption(), text, QMessageBox::Ok, owner);
    // The box deletes itself on close, so the returned pointer is valid only until then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

} // namespace vux
