// The real program's tray under hosts that nobody here wrote the rules of:
// an X server with a window manager (openbox) and the test's XEmbed tray, and
// a StatusNotifierItem panel on a private session bus (a fake watcher; the
// test itself plays the panel). The window's state is read by an independent
// client (xprop), as the window manager and the desktop see it.
#include "tests/support/ProgramX11Test.h"
#include "tests/support/StatusNotifierWatcher.h"
#include "ui/VuxMenu.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QPoint>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <span>

namespace vux {
namespace {

using test::runCommand;
using test::waitFor;
using test::xdotool;

constexpr int kHideToTrayRow = 13;
const QString kTitle = QStringLiteral("TESK GAMING MOUSE");

// The window's state as the window manager keeps it, from xprop.
struct WindowManagerView {
    bool viewable = false;
    bool normal = false; // WM_STATE Normal and no _NET_WM_STATE_HIDDEN
    QString text;
};

WindowManagerView viewOf(const QString& window) {
    WindowManagerView v;
    v.text = runCommand("xprop", {"-id", window, "WM_STATE", "_NET_WM_STATE"}).out;
    v.normal = v.text.contains("window state: Normal") && !v.text.contains("_NET_WM_STATE_HIDDEN");
    v.viewable = runCommand("xwininfo", {"-id", window}).out.contains("IsViewable");
    return v;
}

bool iconic(const QString& window) {
    const QString text = runCommand("xprop", {"-id", window, "WM_STATE", "_NET_WM_STATE"}).out;
    return text.contains("window state: Iconic") || text.contains("_NET_WM_STATE_HIDDEN");
}

// The program with the virtual mouse, started on the test's X server.
class TrayHostTest : public test::ProgramX11Test {
protected:
    void makeSandbox() {
        ASSERT_NO_FATAL_FAILURE(ProgramX11Test::makeSandbox());
        box->writeFile("config.ini", test::configIni({}));
        ASSERT_NO_FATAL_FAILURE(startMouse());
        loadLayout();
    }

    void startProgram(const QString& sessionBus = {}) {
        ASSERT_NO_FATAL_FAILURE(startProgramWindow(kTitle, trayEnvironment(sessionBus)));
    }

    // A second start, which brings the running copy's window back and ends.
    void secondStart(const QString& sessionBus = {}) {
        QProcess& second = box->start({}, trayEnvironment(sessionBus));
        ASSERT_TRUE(test::waitForExit(second, kDeadlineMs));
        EXPECT_EQ(second.exitCode(), 0);
    }

    bool shown() { return viewOf(window).viewable; }

    // The program's visible windows other than its main window: its tray
    // icon in an XEmbed tray, and its menu.
    int otherVisibleWindows() {
        const QStringList all = test::windowsOf(program->processId());
        return static_cast<int>(all.size()) - static_cast<int>(all.contains(window));
    }
};

// openbox with the test's XEmbed tray.
class OpenboxTray : public TrayHostTest {
protected:
    std::unique_ptr<test::ProcessLines> tray;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(makeSandbox());
        QProcess& wm = startHelper("openbox", {"--sm-disable"});
        EXPECT_TRUE(wm.waitForStarted(kDeadlineMs)) << "openbox";
        ASSERT_TRUE(waitFor(
            [&] {
                return wm.state() == QProcess::Running &&
                       runCommand("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
                           .out.contains("window id");
            },
            kDeadlineMs))
            << "openbox did not start";
        tray = startReadyHelper(QStringLiteral(VUX_X_TRAY_HOST_PATH));
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }

    // Hides the window to the tray; gives the icon's window.
    QString hideToTray(QString icon) {
        clickRow(kHideToTrayRow);
        if (icon.isEmpty()) {
            const bool docked = tray->waitFor("docked", kDeadlineMs);
            EXPECT_TRUE(docked) << "the tray icon was not added";
            if (docked)
                icon = QString::fromStdString(tray->lines().back()).section(' ', 1, 1);
        }
        EXPECT_TRUE(waitFor([&] { return !shown(); }, kDeadlineMs)) << "the window stays";
        return icon;
    }

    // Points at the icon (from another point of it: a synced move to where
    // the pointer already is waits for a motion that never comes) and clicks.
    void pointAtIcon(const QString& icon) {
        xdotool({"mousemove", "--window", icon, "4", "4"});
        xdotool({"mousemove", "--sync", "--window", icon, "8", "8"});
    }
    void rightClickIcon(const QString& icon) {
        pointAtIcon(icon);
        xdotool({"click", "3"});
    }
};

TEST_F(OpenboxTray, MovedWindowComesBackFromTheTrayNeverIconic) {
    QString icon;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const QPoint target(40 + 30 * round, 30 + 20 * round);
        xdotool({"windowmove", "--sync", window, QString::number(target.x()),
                 QString::number(target.y())});
        ASSERT_TRUE(
            waitFor([&] { return test::windowGeometry(window).topLeft() == target; }, kDeadlineMs))
            << "the window was not moved";

        icon = hideToTray(icon);
        ASSERT_FALSE(icon.isEmpty());
        EXPECT_FALSE(iconic(window)) << "hidden, not minimised";

        const bool byDoubleClick = round % 2 == 0;
        if (byDoubleClick) {
            pointAtIcon(icon);
            xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
        } else {
            ASSERT_NO_FATAL_FAILURE(secondStart());
        }
        ASSERT_TRUE(waitFor(
            [&] {
                const WindowManagerView v = viewOf(window);
                return v.viewable && v.normal;
            },
            kDeadlineMs))
            << (byDoubleClick ? "double click" : "second start")
            << ": not back in the normal state: " << viewOf(window).text.toStdString();
        EXPECT_FALSE(iconic(window));
        EXPECT_EQ(test::windowGeometry(window).topLeft(), target) << "not where it was";
        if (byDoubleClick) {
            // The icon goes with a double click; a second start leaves it.
            EXPECT_TRUE(tray->waitFor("undocked", kDeadlineMs)) << "the tray icon stays";
            icon.clear();
        }
    }
}

TEST_F(OpenboxTray, EveryRightClickOpensTheMenuAlsoAfterEscape) {
    const QString icon = hideToTray({});
    ASSERT_FALSE(icon.isEmpty());
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        rightClickIcon(icon);
        ASSERT_TRUE(waitFor([&] { return otherVisibleWindows() >= 2; }, kDeadlineMs))
            << "no tray menu";
        xdotool({"key", "Escape"});
        ASSERT_TRUE(waitFor([&] { return otherVisibleWindows() == 1; }, kDeadlineMs))
            << "the menu stays";
    }
    // The menu still works: its second item ends the program.
    rightClickIcon(icon);
    ASSERT_TRUE(waitFor([&] { return otherVisibleWindows() >= 2; }, kDeadlineMs));
    const std::size_t from = mouseLines->mark();
    xdotool({"key", "Down", "Down", "Return"});
    expectClosedWithNotice(from);
}

// The labels of the top-level items of a com.canonical.dbusmenu layout.
QStringList menuLabels(const QDBusMessage& reply, QList<int>* ids) {
    QStringList labels;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return labels;
    const QDBusArgument layout = reply.arguments().at(1).value<QDBusArgument>();
    int rootId = 0;
    QVariantMap rootProperties;
    layout.beginStructure();
    layout >> rootId >> rootProperties;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const QDBusArgument item = child.variant().value<QDBusArgument>();
        int id = 0;
        QVariantMap properties;
        item.beginStructure();
        item >> id >> properties;
        item.endStructure();
        if (properties.value("type").toString() == "separator")
            continue;
        labels << properties.value("label").toString();
        ids->push_back(id);
    }
    layout.endArray();
    layout.endStructure();
    return labels;
}

class StatusNotifierTray : public TrayHostTest {
protected:
    test::PrivateBus bus;
    test::StatusNotifierWatcher watcher;
    QDBusConnection panel{QString()};

    void SetUp() override {
        ASSERT_TRUE(bus.running()) << "no dbus-daemon";
        ASSERT_TRUE(watcher.serve(bus));
        panel = bus.connect();
        ASSERT_NO_FATAL_FAILURE(makeSandbox());
        ASSERT_NO_FATAL_FAILURE(startProgram(bus.address()));
    }

    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& args) {
        return test::callFromPanel(panel, service, path, interface, method, args, kDeadlineMs);
    }
};

TEST_F(StatusNotifierTray, ExportsTheMenuActivateShowsAndContextMenuOpensTheSkinnedOne) {
    clickRow(kHideToTrayRow);
    ASSERT_TRUE(waitFor([&] { return !watcher.items().isEmpty(); }, kDeadlineMs))
        << "the item did not register";
    ASSERT_TRUE(waitFor([&] { return !shown(); }, kDeadlineMs)) << "the window stays";
    const QString item = watcher.items().back();
    const QString itemPath = "/StatusNotifierItem";

    // The menu the panel draws: the show and exit items of the language.
    const QDBusMessage menuPath =
        call(item, itemPath, "org.freedesktop.DBus.Properties", "Get",
             {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")});
    ASSERT_EQ(menuPath.type(), QDBusMessage::ReplyMessage) << menuPath.errorMessage().toStdString();
    const QString menu =
        menuPath.arguments().at(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    ASSERT_NE(menu, "/NO_DBUSMENU");
    QList<int> ids;
    const QStringList labels = menuLabels(
        call(item, menu, "com.canonical.dbusmenu", "GetLayout", {0, -1, QStringList()}), &ids);
    const std::span<const MenuResourceLine> skinned = menuResource(kTrayMenuEnglish);
    ASSERT_EQ(skinned.size(), 3u);
    EXPECT_EQ(labels, (QStringList{QString::fromUtf16(skinned[1].caption),
                                   QString::fromUtf16(skinned[2].caption)}));
    ASSERT_EQ(ids.size(), 2);

    // The panel asks for the program's own menu: the skinned one opens.
    call(item, itemPath, "org.kde.StatusNotifierItem", "ContextMenu", {100, 100});
    ASSERT_TRUE(waitFor([&] { return otherVisibleWindows() >= 1; }, kDeadlineMs))
        << "no skinned menu";
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitFor([&] { return otherVisibleWindows() == 0; }, kDeadlineMs));

    // A click on the icon (Activate) brings the window back.
    call(item, itemPath, "org.kde.StatusNotifierItem", "Activate", {0, 0});
    ASSERT_TRUE(waitFor([&] { return shown(); }, kDeadlineMs)) << "Activate did not show";

    // The exported exit item ends the program the one way.
    clickRow(kHideToTrayRow);
    ASSERT_TRUE(waitFor([&] { return watcher.items().size() >= 2; }, kDeadlineMs))
        << "the item did not register again";
    ASSERT_TRUE(waitFor([&] { return !shown(); }, kDeadlineMs));
    const std::size_t from = mouseLines->mark();
    call(watcher.items().back(), menu, "com.canonical.dbusmenu", "Event",
         {ids.back(), QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    expectClosedWithNotice(from);
}

} // namespace
} // namespace vux
