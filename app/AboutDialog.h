#pragma once
// CAboutDlg: the About box of the window menu.

#include <QDialog>

namespace vux {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static QString caption() { return QStringLiteral("About VUX_GMouse"); }
    static QString versionLine() { return QStringLiteral("VUX_GMouse Version 1.0"); }
    static QString noticeLine();

    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace vux
