#pragma once
// The X server's windows and input, driven through xdotool as a user would.
// Every command is checked: one that fails adds a test failure with its
// standard error, so a click or key that never happened cannot pass unseen,
// and a failed search is never read as "no window".

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace vux::test {

// Runs xdotool with args and gives its output; a failure is a test failure.
QString xdotool(const QStringList& args, int timeoutMs = 30000);

// The ids of the windows an `xdotool search` with these criteria finds now
// (empty: none). A search that a window destroyed meanwhile broke (BadWindow)
// is run again; any other failure is a test failure.
QStringList searchWindows(const QStringList& criteria);
// The visible windows titled exactly title now.
QStringList windowsTitled(const QString& title);
// The visible windows of the process pid now: a program's main window, its
// menus and its tray icon.
QStringList windowsOf(qint64 pid);
// Whether a visible window titled exactly title exists now.
bool windowShown(const QString& title);
// The first visible window titled exactly title, waiting up to timeoutMs;
// empty when none came.
QString findWindow(const QString& title, int timeoutMs = 30000);
// Waits up to timeoutMs until no visible window is titled exactly title.
bool waitUntilNoWindow(const QString& title, int timeoutMs = 30000);

// A window's position and size on the screen.
QRect windowGeometry(const QString& id);
// Points at a screen position (twice, a pixel apart, so that the window under
// it sees a motion of its own).
void pointAt(QPoint p);
// Points at p inside window the same way.
void pointAt(const QString& window, QPoint p);
// Presses and releases a pointer button where the pointer is.
void click(int button = 1);
// Points at p inside window and clicks there.
void clickAt(const QString& window, QPoint p, int button = 1);
// Presses and releases keys ("Return", "ctrl+a") one after the other.
void key(const QStringList& keys);

} // namespace vux::test
