// The real program's tray under hosts that nobody here wrote the rules of:
// an X server with a window manager (openbox) and the test's XEmbed tray, and
// a StatusNotifierItem panel on a private session bus (a fake watcher; the
// test itself plays the panel). The window's state is read by an independent
// client (xprop), as the window manager and the desktop see it.
#include "tests/support/CoreApp.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ProcessLines.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/VirtualMouseProcess.h"
#include "ui/SkinLayout.h"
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

using test::waitFor;

constexpr int kDeadlineMs = 30000;
constexpr int kHideToTrayRow = 13;
const QString kTitle = QStringLiteral("TESK GAMING MOUSE");

// The standard output of a short command (xdotool, xprop), trimmed.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(kDeadlineMs))
        p.kill();
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString visibleWindow(const QString& title) {
    return run("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"})
        .section('\n', 0, 0);
}

QPoint windowPosition(const QString& window) {
    QPoint at(-1, -1);
    for (const QString& line : run("xdotool", {"getwindowgeometry", "--shell", window}).split('\n'))
        if (line.startsWith("X="))
            at.setX(line.mid(2).toInt());
        else if (line.startsWith("Y="))
            at.setY(line.mid(2).toInt());
    return at;
}

// The window's state as the window manager keeps it, from xprop.
struct WindowManagerView {
    bool viewable = false;
    bool normal = false; // WM_STATE Normal and no _NET_WM_STATE_HIDDEN
    QString text;
};

WindowManagerView viewOf(const QString& window) {
    WindowManagerView v;
    v.text = run("xprop", {"-id", window, "WM_STATE", "_NET_WM_STATE"});
    v.normal = v.text.contains("window state: Normal") && !v.text.contains("_NET_WM_STATE_HIDDEN");
    v.viewable = run("xwininfo", {"-id", window}).contains("IsViewable");
    return v;
}

bool iconic(const QString& window) {
    const QString text = run("xprop", {"-id", window, "WM_STATE", "_NET_WM_STATE"});
    return text.contains("window state: Iconic") || text.contains("_NET_WM_STATE_HIDDEN");
}

// The program with the virtual mouse, started on the test's X server.
class TrayHostTest : public ::testing::Test {
protected:
    test::CoreApp qt;
    std::unique_ptr<test::ProgramSandbox> box;
    std::unique_ptr<test::VirtualMouseProcess> mouse;
    QProcess* program = nullptr;
    QString window;
    SkinLayout rows;

    void makeSandbox() {
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run under xvfb-run";
        box = std::make_unique<test::ProgramSandbox>(QStringLiteral(VUX_PROGRAM_PATH));
        box->copyDeliveredData();
        box->writeFile("config.ini", "[Init]\r\nCurConfig=1\r\nVER_SEL=1\r\n");
        mouse = std::make_unique<test::VirtualMouseProcess>(QStringLiteral(VUX_VIRTUAL_MOUSE_PATH),
                                                            box->environment());
        ASSERT_TRUE(mouse->waitForReady());
        SkinReport report;
        loadSkinMain(rows, box->folder() + "/skins", true, report);
    }

    QProcessEnvironment environment(const QString& sessionBus) const {
        QProcessEnvironment env = box->environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("VUX_INPUT_BACKEND", "xtest");
        env.insert("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0:strict_string_checks=0");
        if (sessionBus.isEmpty())
            env.remove("DBUS_SESSION_BUS_ADDRESS");
        else
            env.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus);
        return env;
    }

    void startProgram(const QString& sessionBus = {}) {
        program = &box->start({}, environment(sessionBus));
        ASSERT_TRUE(program->waitForStarted(kDeadlineMs));
        // Start-up applies the profile; the fire-time report is its last.
        ASSERT_TRUE(
            waitFor([&] { return !mouse->lines().filter("feature 07 12").isEmpty(); }, 60000));
        ASSERT_TRUE(
            waitFor([&] { return !(window = visibleWindow(kTitle)).isEmpty(); }, kDeadlineMs))
            << "no program window";
    }

    // A second start, which brings the running copy's window back and ends.
    void secondStart(const QString& sessionBus = {}) {
        QProcess& second = box->start({}, environment(sessionBus));
        ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(kDeadlineMs));
        EXPECT_EQ(second.exitCode(), 0);
    }

    void clickRow(int row) {
        const SkinRect& r = rows.mainRects[static_cast<std::size_t>(row)];
        ASSERT_GT(r.width, 0) << "the skin has no row " << row;
        // Twice, a pixel apart, so that the window sees a motion of its own.
        const int x = r.x + r.width / 2;
        const QString y = QString::number(r.y + r.height / 2);
        run("xdotool", {"mousemove", "--sync", "--window", window, QString::number(x), y});
        run("xdotool", {"mousemove", "--window", window, QString::number(x + 1), y});
        run("xdotool", {"click", "1"});
    }

    bool shown() { return viewOf(window).viewable; }

    // The program's visible windows other than its main window: its tray
    // icon in an XEmbed tray, and its menu.
    int otherVisibleWindows() {
        const QStringList all = run("xdotool", {"search", "--onlyvisible", "--pid",
                                                QString::number(program->processId())})
                                    .split('\n', Qt::SkipEmptyParts);
        return static_cast<int>(all.size()) - static_cast<int>(all.contains(window));
    }

    void expectClosedWithNotice() {
        ASSERT_TRUE(waitFor([&] { return !mouse->lines().filter("feature 07 20 00 00").isEmpty(); },
                            kDeadlineMs))
            << "no close notice";
        ASSERT_TRUE(program->state() == QProcess::NotRunning ||
                    program->waitForFinished(kDeadlineMs));
        EXPECT_EQ(program->exitCode(), 0);
    }
};

// openbox with the test's XEmbed tray.
class OpenboxTray : public TrayHostTest {
protected:
    std::vector<std::unique_ptr<QProcess>> helpers;
    std::unique_ptr<test::ProcessLines> tray;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(makeSandbox());
        QProcess& wm = helper("openbox", {"--sm-disable"});
        ASSERT_TRUE(waitFor(
            [&] {
                return wm.state() == QProcess::Running &&
                       run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
            },
            kDeadlineMs))
            << "openbox did not start";
        tray = std::make_unique<test::ProcessLines>(helper(QStringLiteral(VUX_X_TRAY_HOST_PATH)));
        ASSERT_TRUE(tray->waitFor("ready", kDeadlineMs));
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }
    void TearDown() override {
        for (auto& p : helpers) {
            p->closeWriteChannel();
            p->kill();
            p->waitForFinished(5000);
        }
    }
    QProcess& helper(const QString& path, const QStringList& args = {}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(box->environment());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(path, args);
        EXPECT_TRUE(p->waitForStarted(kDeadlineMs)) << path.toStdString();
        helpers.push_back(std::move(p));
        return *helpers.back();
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
        run("xdotool", {"mousemove", "--window", icon, "4", "4"});
        run("xdotool", {"mousemove", "--sync", "--window", icon, "8", "8"});
    }
    void rightClickIcon(const QString& icon) {
        pointAtIcon(icon);
        run("xdotool", {"click", "3"});
    }
};

TEST_F(OpenboxTray, MovedWindowComesBackFromTheTrayNeverIconic) {
    QString icon;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const QPoint target(40 + 30 * round, 30 + 20 * round);
        run("xdotool", {"windowmove", "--sync", window, QString::number(target.x()),
                        QString::number(target.y())});
        ASSERT_TRUE(waitFor([&] { return windowPosition(window) == target; }, kDeadlineMs))
            << "the window was not moved";

        icon = hideToTray(icon);
        ASSERT_FALSE(icon.isEmpty());
        EXPECT_FALSE(iconic(window)) << "hidden, not minimised";

        const bool byDoubleClick = round % 2 == 0;
        if (byDoubleClick) {
            pointAtIcon(icon);
            run("xdotool", {"click", "--repeat", "2", "--delay", "60", "1"});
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
        EXPECT_EQ(windowPosition(window), target) << "not where it was";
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
        run("xdotool", {"key", "Escape"});
        ASSERT_TRUE(waitFor([&] { return otherVisibleWindows() == 1; }, kDeadlineMs))
            << "the menu stays";
    }
    // The menu still works: its second item ends the program.
    rightClickIcon(icon);
    ASSERT_TRUE(waitFor([&] { return otherVisibleWindows() >= 2; }, kDeadlineMs));
    run("xdotool", {"key", "Down", "Down", "Return"});
    expectClosedWithNotice();
}

// A StatusNotifierWatcher with a host: takes the items' registrations.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const {
        std::lock_guard lock(itemsLock_);
        return items_;
    }
public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        std::lock_guard lock(itemsLock_);
        items_ << service;
    }
    void RegisterStatusNotifierHost(const QString&) {}

private:
    mutable std::mutex itemsLock_;
    QStringList items_;
};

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
    FakeWatcher watcher;
    QThread watcherThread;
    QDBusConnection panel{QString()};

    void SetUp() override {
        ASSERT_TRUE(bus.running()) << "no dbus-daemon";
        // The watcher answers on a thread of its own, whatever the test waits on.
        watcher.moveToThread(&watcherThread);
        watcherThread.start();
        QDBusConnection service = bus.connect();
        ASSERT_TRUE(service.registerService("org.kde.StatusNotifierWatcher"));
        ASSERT_TRUE(service.registerObject("/StatusNotifierWatcher", &watcher,
                                           QDBusConnection::ExportAllSlots |
                                               QDBusConnection::ExportAllProperties));
        panel = bus.connect();
        ASSERT_NO_FATAL_FAILURE(makeSandbox());
        ASSERT_NO_FATAL_FAILURE(startProgram(bus.address()));
    }
    void TearDown() override {
        watcherThread.quit();
        watcherThread.wait();
    }

    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
        m.setArguments(args);
        return panel.call(m, QDBus::Block, kDeadlineMs);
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
    run("xdotool", {"key", "Escape"});
    ASSERT_TRUE(waitFor([&] { return otherVisibleWindows() == 0; }, kDeadlineMs));

    // A click on the icon (Activate) brings the window back.
    call(item, itemPath, "org.kde.StatusNotifierItem", "Activate", {0, 0});
    ASSERT_TRUE(waitFor([&] { return shown(); }, kDeadlineMs)) << "Activate did not show";

    // The exported exit item ends the program the one way.
    clickRow(kHideToTrayRow);
    ASSERT_TRUE(waitFor([&] { return watcher.items().size() >= 2; }, kDeadlineMs))
        << "the item did not register again";
    ASSERT_TRUE(waitFor([&] { return !shown(); }, kDeadlineMs));
    call(watcher.items().back(), menu, "com.canonical.dbusmenu", "Event",
         {ids.back(), QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    expectClosedWithNotice();
}

} // namespace
} // namespace vux

#include "test_tray_hosts_e2e.moc"
