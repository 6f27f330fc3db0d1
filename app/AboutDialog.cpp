/*
 * Builds the modal About box: the application icon at the left, the version and notice lines
 * stacked beside it, and an OK button that accepts the dialog.
 */
#include "app/AboutDialog.h"

#include "app/AppIcon.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace vux {

QString CAboutDlg::noticeLine() {
    return QStringLiteral("Linux companion of the TESK gaming mouse, 2026");
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption());
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(appIcon().pixmap(32, 32));
    auto* version = new QLabel(versionLine(), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    auto* notice = new QLabel(noticeLine(), this);
    notice->setObjectName(QStringLiteral("aboutNotice"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 12);
    grid->setHorizontalSpacing(16);
    // The icon spans both rows of column 0, and the button box spans both rows of column 2, so
    // they flank the two stacked text lines.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(version, 0, 1);
    grid->addWidget(notice, 1, 1);
    grid->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
    // The size is fixed at the hint once every widget is in the grid, so the box cannot be
    // resized.
    setFixedSize(sizeHint());
}

} // namespace vux
