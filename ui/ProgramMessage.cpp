#include "ui/ProgramMessage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace vux {

namespace {

QString caption() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace

void showProgramMessage(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption(), text, QMessageBox::Ok, owner);
    box.exec();
}

QMessageBox* openProgramMessage(QWidget* owner, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, caption(), text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

bool askProgramQuestion(QWidget* owner, const QString& text, bool english) {
    QMessageBox box(QMessageBox::NoIcon, caption(), text, QMessageBox::Yes | QMessageBox::No,
                    owner);
    // Y and N answer from the keyboard as well.
    box.button(QMessageBox::Yes)
        ->setText(english ? QStringLiteral("&Yes") : QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)
        ->setText(english ? QStringLiteral("&No") : QStringLiteral("否(&N)"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace vux
