// Time from start to the main window's first painted frame: the window part of
// start-up (layout files, pictures, outline, fonts) and the first paint, on the
// generated skin. The first run in a process pays for font and plugin loading;
// later runs show the steady cost.
//
// Then, each in a fresh process of this program, against a plain Qt window of
// the same size as baseline: the time from the start of main() to the first
// frame, and the resident memory once all three pages have been shown and the
// menus opened.
// Usage: first_frame <program folder holding skins/> [runs]
#include "app/MainDialog.h"
#include "app/Startup.h"
#include "bench/Report.h"
#include "settings/ProfileSettings.h"
#include "state/AppState.h"
#include "ui/FunctionMenus.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class TimedDialog : public vux::CVUX_GMouseDlg {
public:
    using CVUX_GMouseDlg::CVUX_GMouseDlg;
    bool painted = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        CVUX_GMouseDlg::paintEvent(event);
        painted = true;
    }
};

struct Run {
    double layouts, warning, shape, fonts, paint, total;
};

class TimedWidget : public QWidget {
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override { painted = true; }
};

// Resident memory of this process in kB (VmRSS).
long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void waitPainted(const bool& painted) {
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// A click on a row of the main layout (the page tabs are rows 9, 10 and 11).
void clickMainRow(vux::CVUX_GMouseDlg& dialog, int row) {
    const vux::SkinRect r = dialog.view().layout().mainRects[static_cast<std::size_t>(row)];
    const QPoint centre(r.x + r.width / 2, r.y + r.height / 2);
    dialog.view().mouseMove(centre);
    dialog.view().leftButtonDown(centre);
    dialog.view().leftButtonUp(centre);
    dialog.repaint();
    QCoreApplication::processEvents();
}

// Opens the function menu of button 4 and each of its sub menus, then the
// owner-drawn context and tray menus, so that their windows count in the
// resident memory.
void openFunctionMenus(vux::AppState& state, vux::CVUX_GMouseDlg& dialog) {
    clickMainRow(dialog, 28); // the label of button 4
    if (auto* menu = qobject_cast<QWidget*>(state.menus.menuDlg.data())) {
        const int band = menu->height() / 10;
        for (int category = 7; category <= 10; ++category) {
            const QPointF at(menu->width() / 2.0, band * (category - 1) + band / 2.0);
            QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &move);
            QCoreApplication::processEvents();
        }
    }
    vux::closeFunctionMenus(state);
    for (QMenu* popup : {dialog.menus().contextMenu.popup(), dialog.menus().trayMenu.popup()}) {
        popup->popup(dialog.mapToGlobal(QPoint(40, 40)));
        QCoreApplication::processEvents();
        popup->hide();
    }
    QCoreApplication::processEvents();
}

// One fresh process: main() to first frame, then every page visited. Prints
// "<milliseconds> <resident kB>".
int coldChild(const QString& folder, bool baseline, const QElapsedTimer& sinceStart, int argc,
              char** argv) {
    QApplication app(argc, argv);
    double firstFrame = 0;
    if (baseline) {
        TimedWidget widget;
        widget.resize(vux::CVUX_GMouseDlg::kWidth, vux::CVUX_GMouseDlg::kHeight);
        widget.show();
        waitPainted(widget.painted);
        firstFrame = sinceStart.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        std::printf("%.3f %ld\n", firstFrame, residentKb());
        return 0;
    }
    vux::AppState state;
    vux::setProgramFolder(state, folder);
    state.shell.isEnglish = 1;
    state.shell.currentProfile = 1;
    // The factory buttons: a menu over a profile without a left click would
    // open the left-button warning first.
    vux::setFactoryProfile(state);
    TimedDialog dialog(state);
    dialog.setWindowTitle(vux::windowTitleFor(true));
    dialog.view().loadSkinLayouts();
    dialog.view().loadWarningSkin();
    dialog.view().buildShape();
    dialog.applyShape();
    dialog.createFonts();
    dialog.show();
    waitPainted(dialog.painted);
    firstFrame = sinceStart.nsecsElapsed() / 1e6;
    dialog.loadMenus(true);
    openFunctionMenus(state, dialog);
    for (int tab : {10, 11, 9}) // the macro page, the DPI/light page, back to the main page
        clickMainRow(dialog, tab);
    std::printf("%.3f %ld\n", firstFrame, residentKb());
    return 0;
}

struct Cold {
    double ms = 0;
    double kb = 0;
};

// The median of several fresh processes of this program in the given mode.
Cold coldRuns(const QString& mode, const QString& folder, int runs) {
    std::vector<double> ms, kb;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {mode, folder});
        if (!child.waitForFinished(120000) || child.exitCode() != 0)
            continue;
        const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
        if (out.size() != 2)
            continue;
        ms.push_back(out[0].toDouble());
        kb.push_back(out[1].toDouble());
    }
    if (ms.empty())
        return {-1, -1};
    std::sort(ms.begin(), ms.end());
    std::sort(kb.begin(), kb.end());
    return {ms[ms.size() / 2], kb[kb.size() / 2]};
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && (qstrcmp(argv[1], "--cold") == 0 || qstrcmp(argv[1], "--cold-baseline") == 0))
        return coldChild(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[1], "--cold-baseline") == 0,
                         sinceStart, argc, argv);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program folder> [runs]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : vux::bench::runLength(7, 2);
    const double appReady = sinceStart.nsecsElapsed() / 1e6;

    std::vector<Run> all;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        auto lap = [&t] { return t.nsecsElapsed() / 1e6; };
        vux::AppState state;
        vux::setProgramFolder(state, folder);
        state.shell.isEnglish = 1;
        state.shell.currentProfile = 1;
        TimedDialog dialog(state);
        dialog.setWindowTitle(vux::windowTitleFor(true));
        Run r{};
        double mark = lap();
        dialog.view().loadSkinLayouts();
        r.layouts = lap() - mark;
        mark = lap();
        dialog.view().loadWarningSkin();
        r.warning = lap() - mark;
        mark = lap();
        dialog.view().buildShape();
        dialog.applyShape();
        r.shape = lap() - mark;
        mark = lap();
        dialog.createFonts();
        r.fonts = lap() - mark;
        mark = lap();
        dialog.show();
        while (!dialog.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        r.paint = lap() - mark;
        r.total = lap();
        all.push_back(r);
    }
    std::printf("QApplication ready after %.1f ms\n", appReady);
    std::printf("%-5s %12s %9s %8s %7s %12s %9s\n", "run", "layouts+pics", "warning", "shape",
                "fonts", "show+paint", "total");
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Run& r = all[i];
        std::printf("%-5zu %12.1f %9.1f %8.1f %7.1f %12.1f %9.1f\n", i + 1, r.layouts, r.warning,
                    r.shape, r.fonts, r.paint, r.total);
    }
    std::vector<double> totals;
    for (std::size_t i = 1; i < all.size(); ++i)
        totals.push_back(all[i].total);
    if (!totals.empty()) {
        std::sort(totals.begin(), totals.end());
        std::printf(
            "first run %.1f ms (%.1f ms after process start); median of later runs %.1f ms\n",
            all[0].total, appReady + all[0].total, totals[totals.size() / 2]);
    }

    const int processes = vux::bench::runLength(5, 1);
    const Cold ours = coldRuns(QStringLiteral("--cold"), folder, processes);
    const Cold plain = coldRuns(QStringLiteral("--cold-baseline"), folder, processes);
    if (ours.ms < 0 || plain.ms < 0) {
        std::fprintf(stderr, "the fresh processes gave no figures\n");
        return 1;
    }
    std::printf("fresh process, main() to first frame: %.1f ms (plain Qt window %.1f ms)\n",
                ours.ms, plain.ms);
    std::printf(
        "resident memory after all three pages and the menus: %.0f kB (plain Qt window %.0f kB)\n",
        ours.kb, plain.kb);
    vux::bench::figure("start to first frame (baseline: a plain Qt window)", ours.ms, plain.ms,
                       "ms");
    vux::bench::figure(
        "resident memory after all three pages and the menus (baseline: a plain Qt window)",
        ours.kb / 1024, plain.kb / 1024, "MB");
    return 0;
}
