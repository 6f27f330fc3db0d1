/*
 * Wraps xdotool for the end-to-end tests. xdotool runs each command through runCommand and turns a
 * failed one into a test failure. searchWindows runs a search again when a vanishing window broke
 * it, and tells "none found" apart from a real failure. The title and pid lookups build on
 * searchWindows, and findWindow and waitUntilNoWindow poll them through waitFor. The pointer
 * helpers move twice before a click is sent.
 */
#include "tests/support/X11Desktop.h"

#include "tests/support/ProgramSandbox.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace vux::test {

namespace {

// Not one window: none, or the search failed.
constexpr int kXdotoolNothingFound = 1;
// A window destroyed while a search walks the tree: only that search is lost.
constexpr int kSearchAttempts = 20;

// Builds the failure text from the arguments, the exit code and the trimmed standard error.
std::string describe(const QStringList& args, const CommandResult& r) {
    return ("xdotool " + args.join(' ') + " failed with " + QString::number(r.exitCode) + ": " +
            r.err.trimmed())
        .toStdString();
}

} // namespace

QString xdotool(const QStringList& args, int timeoutMs) {
    const CommandResult r = runCommand(QStringLiteral("xdotool"), args, timeoutMs);
    if (!r.ok())
        ADD_FAILURE() << describe(args, r);
    // The output is returned even after a failure, so the caller goes on with whatever xdotool
    // printed.
    return r.out;
}

QStringList searchWindows(const QStringList& criteria) {
    const QStringList args = QStringList{"search"} + criteria;
    for (int attempt = 0; attempt < kSearchAttempts; ++attempt) {
        const CommandResult r = runCommand(QStringLiteral("xdotool"), args);
        if (r.ok())
            return r.out.split('\n', Qt::SkipEmptyParts);
        // Exit code 1 with nothing on standard error is the only result read as no window; exit
        // code 1 with a message falls through to the checks below.
        if (r.exitCode == kXdotoolNothingFound && r.err.trimmed().isEmpty())
            return {};
        // Any error other than BadWindow ends the search at once; BadWindow loops back, up to
        // kSearchAttempts runs in all.
        if (!r.err.contains("BadWindow")) {
            ADD_FAILURE() << describe(args, r);
            return {};
        }
    }
    ADD_FAILURE() << "xdotool " << args.join(' ').toStdString() << ": BadWindow " << kSearchAttempts
                  << " times in a row";
    return {};
}

QStringList windowsTitled(const QString& title) {
    // The ^ and $ anchors make xdotool's name pattern match the whole title rather than a part of
    // it.
    return searchWindows({"--onlyvisible", "--name", "^" + title + "$"});
}

QStringList windowsOf(qint64 pid) {
    return searchWindows({"--onlyvisible", "--pid", QString::number(pid)});
}

bool windowShown(const QString& title) {
    return !windowsTitled(title).isEmpty();
}

QString findWindow(const QString& title, int timeoutMs) {
    QString id;
    waitFor(
        [&] {
            // value(0) is empty when nothing matched, which keeps the poll going until timeoutMs.
            id = windowsTitled(title).value(0);
            return !id.isEmpty();
        },
        timeoutMs);
    return id;
}

bool waitUntilNoWindow(const QString& title, int timeoutMs) {
    return waitFor([&] { return !windowShown(title); }, timeoutMs);
}

QRect windowGeometry(const QString& id) {
    QRect r;
    const QString shell = xdotool({"getwindowgeometry", "--shell", id});
    for (const QString& line : shell.split('\n')) {
        // Each line of the --shell output is KEY=value, and any other key is skipped; for example
        // "WIDTH=640" sets the width to 640.
        const int v = line.section('=', 1).toInt();
        if (line.startsWith("X="))
            r.moveLeft(v);
        else if (line.startsWith("Y="))
            r.moveTop(v);
        else if (line.startsWith("WIDTH="))
            r.setWidth(v);
        else if (line.startsWith("HEIGHT="))
            r.setHeight(v);
    }
    return r;
}

void pointAt(QPoint p) {
    // --sync makes xdotool wait until the pointer has arrived before the second, unsynced move.
    xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
    xdotool({"mousemove", QString::number(p.x() + 1), QString::number(p.y())});
}

void pointAt(const QString& window, QPoint p) {
    xdotool({"mousemove", "--sync", "--window", window, QString::number(p.x()),
             QString::number(p.y())});
    xdotool({"mousemove", "--window", window, QString::number(p.x() + 1), QString::number(p.y())});
}

void click(int button) {
    xdotool({"click", QString::number(button)});
}

void clickAt(const QString& window, QPoint p, int button) {
    // p is relative to window, and the click lands wherever this move left the pointer.
    pointAt(window, p);
    click(button);
}

void key(const QStringList& keys) {
    xdotool(QStringList{"key"} + keys);
}

} // namespace vux::test
