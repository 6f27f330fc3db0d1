// The real program as a native Wayland client under sway (headless, pixman,
// as an unprivileged user, XWayland beside it), driven like a user: our own
// virtual pointer (wl_pointer) clicks, wtype types, grim shows the output and
// sway's window tree tells where the windows are. A machine where sway cannot
// start fails here under CI and skips elsewhere.
#include "macros/MacroFile.h"
#include "tests/support/CoreApp.h"
#include "tests/support/OtherUser.h"
#include "tests/support/ProcessLines.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/StatusNotifierWatcher.h"
#include "ui/SkinLayout.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vux {
namespace {

using test::ProcessLines;
using test::ProgramSandbox;

constexpr int kOutputWidth = 1280;
constexpr int kOutputHeight = 800;
const QRgb kDesktop = qRgb(0x20, 0x30, 0x40); // the output's background
const QString kTitle = QStringLiteral("TESK GAMING MOUSE");
const QString kAppId = QStringLiteral("org.vux.VUX_GMouse"); // the menu entry's name
constexpr int kDeadlineMs = 30000;
constexpr int kFirstLabel = 25;
constexpr uint8_t kFirstMouseButton = 240; // key codes 240..242 are mouse buttons

// Only button 1 has the left click, so that choosing its function warns first.
const QByteArray kConfig = test::englishProfileConfig({1, 2, 3, 4, 5, 11, 12, 13});

bool underCi() {
    return !qEnvironmentVariable("CI").isEmpty() && qEnvironmentVariable("CI") != "false";
}

// Starts a process as the unprivileged user when this test runs as root
// (sway refuses root; the program runs as a desktop user would).
void startAsUser(QProcess& p, const QString& program, const QStringList& args,
                 const QProcessEnvironment& env) {
    p.setProcessEnvironment(env);
    if (test::canBecomeOtherUser())
        test::startAsNobody(p);
    p.start(program, args);
}

void handToUser(const QString& path) {
    if (test::canBecomeOtherUser())
        test::giveToNobody(path);
}

// A visible window of sway's tree.
struct View {
    QString title;
    QString appId;
    QRect rect;
};

std::vector<View> viewsOf(const QJsonObject& node) {
    std::vector<View> views;
    if (node.contains("pid") && node.value("visible").toBool()) {
        const QJsonObject r = node.value("rect").toObject();
        views.push_back({node.value("name").toString(), node.value("app_id").toString(),
                         QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                               r.value("height").toInt())});
    }
    for (const char* list : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(list).toArray()) {
            std::vector<View> more = viewsOf(child.toObject());
            views.insert(views.end(), more.begin(), more.end());
        }
    return views;
}

class SwaySession {
public:
    // Empty when sway could not start; why() tells.
    bool start() {
        if (QStandardPaths::findExecutable("sway").isEmpty() ||
            QStandardPaths::findExecutable("grim").isEmpty() ||
            QStandardPaths::findExecutable("wtype").isEmpty()) {
            why_ = "sway, grim or wtype is not installed (scripts/install-deps)";
            return false;
        }
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther);
        const QString runtime = dir_.filePath("runtime");
        QDir().mkpath(runtime);
        QDir().mkpath(dir_.filePath("home"));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile config(dir_.filePath("config"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QStringLiteral("output HEADLESS-1 resolution %1x%2 position 0 0 bg #203040 "
                                    "solid_color\n"
                                    "default_border none\ndefault_floating_border none\n"
                                    "focus_on_window_activation focus\nxwayland enable\n"
                                    "exec sh -c 'echo \"$WAYLAND_DISPLAY $DISPLAY\" > "
                                    "\"$XDG_RUNTIME_DIR/ready.new\" && mv \"$XDG_RUNTIME_DIR/"
                                    "ready.new\" \"$XDG_RUNTIME_DIR/ready\"'\n")
                         .arg(kOutputWidth)
                         .arg(kOutputHeight)
                         .toUtf8());
        config.close();
        handToUser(dir_.filePath("home"));
        handToUser(runtime);
        QProcessEnvironment env;
        env.insert("PATH", qEnvironmentVariable("PATH", "/usr/bin:/bin"));
        env.insert("HOME", dir_.filePath("home"));
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("WLR_BACKENDS", "headless");
        env.insert("WLR_RENDERER", "pixman");
        env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        startAsUser(sway_, "sway", {"-c", config.fileName()}, env);
        if (!sway_.waitForStarted(10000)) {
            why_ = "sway did not start";
            return false;
        }
        QString ready;
        test::waitFor(
            [&] {
                QFile f(runtime + "/ready");
                if (f.open(QIODevice::ReadOnly))
                    ready = QString::fromUtf8(f.readAll()).trimmed();
                return !ready.isEmpty() || sway_.state() != QProcess::Running;
            },
            kDeadlineMs);
        if (ready.isEmpty()) {
            why_ = "sway did not come up: " + QString::fromUtf8(sway_.readAllStandardError());
            return false;
        }
        waylandSocket_ = runtime + "/" + ready.section(' ', 0, 0);
        xDisplay_ = ready.section(' ', 1, 1);
        const QStringList ipc = QDir(runtime).entryList({"sway-ipc.*.sock"}, QDir::System);
        if (ipc.isEmpty() || xDisplay_.isEmpty()) {
            why_ = "sway runs without its IPC socket or XWayland";
            return false;
        }
        ipcSocket_ = runtime + "/" + ipc.front();
        return true;
    }
    ~SwaySession() {
        if (sway_.state() != QProcess::NotRunning) {
            sway_.terminate();
            if (!sway_.waitForFinished(5000))
                sway_.kill();
            sway_.waitForFinished(5000);
        }
    }

    const QString& why() const { return why_; }
    // WAYLAND_DISPLAY as a full path: it holds for every user and runtime folder.
    const QString& waylandSocket() const { return waylandSocket_; }
    const QString& xDisplay() const { return xDisplay_; }
    QString home() const { return dir_.filePath("home"); }

    // A Wayland client of ours (grim, wtype) on this session.
    QString run(const QString& program, const QStringList& args, QByteArray* out = nullptr) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WAYLAND_DISPLAY", waylandSocket_);
        env.insert("SWAYSOCK", ipcSocket_);
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(kDeadlineMs)) {
            p.kill();
            p.waitForFinished();
            return QStringLiteral("timed out");
        }
        if (out != nullptr)
            *out = p.readAllStandardOutput();
        return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
    }
    QImage screenshot() const {
        QByteArray png;
        run("grim", {"-"}, &png);
        return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    }
    std::vector<View> views() const {
        QByteArray json;
        run("swaymsg", {"-r", "-t", "get_tree"}, &json);
        return viewsOf(QJsonDocument::fromJson(json).object());
    }

private:
    QTemporaryDir dir_;
    QProcess sway_;
    QString why_;
    QString waylandSocket_;
    QString xDisplay_;
    QString ipcSocket_;
};

// How many pixels of area differ between two pictures.
int changedPixels(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.valid(x, y) && b.valid(x, y) && a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class WaylandSway : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        session_ = new SwaySession;
        if (!session_->start()) {
            why_ = session_->why();
            delete session_;
            session_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }

    void SetUp() override {
        if (session_ == nullptr) {
            if (underCi())
                FAIL() << "sway cannot run here: " << why_.toStdString();
            GTEST_SKIP() << "sway cannot run here: " << why_.toStdString();
        }
        box = std::make_unique<ProgramSandbox>(QStringLiteral(VUX_PROGRAM_PATH));
        box->copyDeliveredData();
        box->copyIn(QStringLiteral(VUX_VIRTUAL_MOUSE_PATH), "virtual-mouse");
        box->writeFile("config.ini", kConfig);
        handToUser(box->folder());
        handToUser(box->runtimeFolder());
        SkinReport report;
        loadSkinMain(layout, box->folder() + "/skins", true, report);
        loadSkinAdvance(layout, box->folder() + "/skins", true, report);

        QProcess& mouse = process();
        startAsUser(mouse, box->folder() + "/virtual-mouse", {}, programEnvironment());
        mouseLines = std::make_unique<ProcessLines>(mouse);
        ASSERT_TRUE(mouseLines->waitFor("ready", kDeadlineMs));

        pointerProcess = &process();
        pointerProcess->setProcessEnvironment(clientEnvironment());
        pointerProcess->start(QStringLiteral(VUX_WL_POINTER_PATH),
                              {QString::number(kOutputWidth), QString::number(kOutputHeight)});
        pointer = std::make_unique<ProcessLines>(*pointerProcess);
        ASSERT_TRUE(pointer->waitFor("ready", kDeadlineMs)) << "no virtual pointer";

        program = &startProgram();
        const std::optional<View> main = waitForView(kTitle);
        ASSERT_TRUE(main) << "the window did not appear";
        window = *main;
        // Drawn once the skin's pixels are there.
        ASSERT_TRUE(test::waitFor(
            [&] { return session_->screenshot().pixel(window.rect.center()) != kDesktop; },
            kDeadlineMs));
    }

    void TearDown() override {
        for (auto& p : processes) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

    QProcess& process() {
        processes.push_back(std::make_unique<QProcess>());
        return *processes.back();
    }
    QProcessEnvironment clientEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WAYLAND_DISPLAY", session_->waylandSocket());
        return env;
    }
    // A desktop user's session: native Wayland with XWayland beside it, no
    // D-Bus session and so no tray.
    QProcessEnvironment programEnvironment() const {
        QProcessEnvironment env;
        env.insert("PATH", qEnvironmentVariable("PATH", "/usr/bin:/bin"));
        env.insert("HOME", session_->home());
        env.insert("XDG_RUNTIME_DIR", box->runtimeFolder());
        env.insert("WAYLAND_DISPLAY", session_->waylandSocket());
        env.insert("DISPLAY", session_->xDisplay());
        env.insert("QT_QPA_PLATFORM", "wayland");
        env.insert("XDG_SESSION_TYPE", "wayland");
        env.insert("XDG_CURRENT_DESKTOP", "sway");
        env.insert("LANG", "C.UTF-8");
        return env;
    }
    QProcess& startProgram(const QProcessEnvironment& env) {
        QProcess& p = process();
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        startAsUser(p, box->programPath(), {}, env);
        return p;
    }
    QProcess& startProgram() { return startProgram(programEnvironment()); }

    std::optional<View> findView(const std::function<bool(const View&)>& pred) const {
        for (const View& v : session_->views())
            if (pred(v))
                return v;
        return std::nullopt;
    }
    std::optional<View> waitForView(const QString& title) const {
        std::optional<View> found;
        test::waitFor(
            [&] {
                found = findView([&](const View& v) { return v.title == title; });
                return found.has_value();
            },
            kDeadlineMs);
        return found;
    }
    bool pointerDoes(const QString& command) {
        pointer->mark();
        pointerProcess->write((command + "\n").toUtf8());
        return pointer->waitFor("ok", kDeadlineMs);
    }
    // A point of the window, in output pixels.
    QPoint onWindow(QPoint p) const { return window.rect.topLeft() + p; }
    // Twice, a pixel apart: the window entered sees a motion of its own.
    void pointAt(QPoint global) {
        ASSERT_TRUE(pointerDoes(QStringLiteral("move %1 %2").arg(global.x()).arg(global.y())));
        ASSERT_TRUE(pointerDoes(QStringLiteral("move %1 %2").arg(global.x() + 1).arg(global.y())));
    }
    void clickAt(QPoint global) {
        pointAt(global);
        ASSERT_TRUE(pointerDoes(QStringLiteral("click %1 %2").arg(global.x() + 1).arg(global.y())));
    }
    void clickRow(const SkinRect& r) {
        clickAt(onWindow(QPoint(r.x + r.width / 2, r.y + r.height / 2)));
    }
    // Waits until area of the output differs from before in at least minimum pixels.
    bool waitForChange(const QImage& before, const QRect& area, int minimum) {
        return test::waitFor(
            [&] { return changedPixels(before, session_->screenshot(), area) >= minimum; },
            kDeadlineMs);
    }
    // Types keys (xkb names) until done() holds: a new wtype keyboard can lose
    // its first key.
    bool typeUntil(const QStringList& keys, const std::function<bool()>& done) {
        QStringList args;
        for (const QString& k : keys)
            args << "-k" << k;
        for (int attempt = 0; attempt < 5; ++attempt) {
            session_->run("wtype", args);
            if (test::waitFor(done, 3000))
                return true;
        }
        return false;
    }
    std::optional<View> messageBox() const {
        return findView([](const View& v) { return v.title == QStringLiteral("VUX_GMouse"); });
    }
    void save(const QString& name, const QImage& shot) const {
        const QString folder = qEnvironmentVariable("VUX_SCREENSHOT_FOLDER");
        if (!folder.isEmpty())
            shot.save(folder + "/" + name + ".png");
    }

    static SwaySession* session_;
    static QString why_;
    vux::test::CoreApp qt;
    std::unique_ptr<ProgramSandbox> box;
    std::vector<std::unique_ptr<QProcess>> processes; // virtual mouse, pointer, programs
    std::unique_ptr<ProcessLines> mouseLines;
    std::unique_ptr<ProcessLines> pointer;
    QProcess* pointerProcess = nullptr;
    QProcess* program = nullptr;
    SkinLayout layout;
    View window;
};

SwaySession* WaylandSway::session_ = nullptr;
QString WaylandSway::why_;

TEST_F(WaylandSway, TheWindowIsCutToItsSkinAndNamedAsItsMenuEntry) {
    const QImage mask(box->folder() + "/skins/main_mask.jpg");
    ASSERT_FALSE(mask.isNull());
    EXPECT_EQ(window.rect.size(), mask.size());
    EXPECT_EQ(window.appId, kAppId);
    const QImage shot = session_->screenshot();
    save("window", shot);
    // The corners lie outside the skin's outline: the desktop shows there.
    const int w = mask.width() - 1;
    const int h = mask.height() - 1;
    for (QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)}) {
        const QRgb m = mask.pixel(corner);
        ASSERT_TRUE(qRed(m) > 100 && qGreen(m) > 100 && qBlue(m) > 100)
            << "the skin's corner is inside its outline";
        EXPECT_EQ(shot.pixel(onWindow(corner)), kDesktop) << corner.x() << "," << corner.y();
    }
    EXPECT_NE(shot.pixel(window.rect.center()), kDesktop);
}

TEST_F(WaylandSway, TheFunctionMenuOpensUnderItsLabelAndItsSubMenuBesideIt) {
    const SkinRect label = layout.mainRects[kFirstLabel + 1];
    const QImage menuMask(box->folder() + "/skins/menu_mask.jpg");
    ASSERT_FALSE(menuMask.isNull());
    const int itemHeight = menuMask.height() / 10;
    const QPoint menuTop = onWindow(QPoint(label.x, label.y + label.height));
    const QRect belowLabel(menuTop + QPoint(2, 2), QSize(menuMask.width() - 4, 3 * itemHeight));
    const QRect centre(QPoint(kOutputWidth / 2 - 10, kOutputHeight / 2 - 10), QSize(20, 20));
    ASSERT_FALSE(belowLabel.intersects(centre)) << "pick another label";

    const QImage before = session_->screenshot();
    clickRow(label);
    ASSERT_TRUE(waitForChange(before, belowLabel, belowLabel.width() * belowLabel.height() / 4))
        << "no menu under the label";
    const QImage menuShown = session_->screenshot();
    save("menu", menuShown);
    EXPECT_EQ(changedPixels(before, menuShown, centre), 0) << "something opened mid-output";

    // Item 7, a category: its sub menu opens beside the menu.
    const QRect besideMenu(menuTop + QPoint(menuMask.width() + 4, 0), QSize(30, 6 * itemHeight));
    pointAt(menuTop + QPoint(menuMask.width() / 2, 6 * itemHeight + itemHeight / 2));
    EXPECT_TRUE(waitForChange(menuShown, besideMenu, besideMenu.width() * besideMenu.height() / 4))
        << "no sub menu beside the menu";
    save("submenu", session_->screenshot());
    // The menus are pop-ups of the window, not windows of their own.
    EXPECT_FALSE(findView([](const View& v) { return v.title != kTitle; }));
}

TEST_F(WaylandSway, AtTheOutputsEdgeTheCompositorMovesTheSubMenuOntoIt) {
    // The window reaches past the output's right edge: the sub menu would too.
    EXPECT_EQ(session_->run("swaymsg", {"move absolute position 900 100"}), QString());
    ASSERT_TRUE(test::waitFor(
        [&] {
            const auto v = findView([](const View& v) { return v.title == kTitle; });
            return v && v->rect.x() == 900 && (window = *v, true);
        },
        kDeadlineMs));
    const SkinRect label = layout.mainRects[kFirstLabel + 1];
    const QImage menuMask(box->folder() + "/skins/menu_mask.jpg");
    const int itemHeight = menuMask.height() / 10;
    const QPoint menuTop = onWindow(QPoint(label.x, label.y + label.height));
    QImage before = session_->screenshot();
    clickRow(label);
    const QRect belowLabel(menuTop + QPoint(2, 2), QSize(menuMask.width() - 4, 3 * itemHeight));
    ASSERT_TRUE(waitForChange(before, belowLabel, belowLabel.width() * belowLabel.height() / 4));
    before = session_->screenshot();
    pointAt(menuTop + QPoint(menuMask.width() / 2, 6 * itemHeight + itemHeight / 2));
    // Flipped to the left of where it would have opened, onto the output.
    const QRect leftOfMenu(menuTop + QPoint(-40, 0), QSize(30, 6 * itemHeight));
    EXPECT_TRUE(waitForChange(before, leftOfMenu, leftOfMenu.width() * leftOfMenu.height() / 4))
        << "the sub menu did not move onto the output";
    save("edge", session_->screenshot());
}

TEST_F(WaylandSway, TheLeftButtonWarningLiesOverTheWindow) {
    const QImage mask(box->folder() + "/skins/warning_mask.bmp");
    ASSERT_FALSE(mask.isNull());
    // Away from the output's middle, where compositors put windows of their own choosing.
    EXPECT_EQ(session_->run("swaymsg", {"move absolute position 20 20"}), QString());
    ASSERT_TRUE(test::waitFor(
        [&] {
            const auto v = findView([](const View& v) { return v.title == kTitle; });
            return v && v->rect.topLeft() == QPoint(20, 20) && (window = *v, true);
        },
        kDeadlineMs));
    const QRect centredOverWindow(window.rect.center() -
                                      QPoint((mask.width() - 1) / 2, (mask.height() - 1) / 2),
                                  mask.size());
    const QRect inner = centredOverWindow.adjusted(20, 20, -20, -20);
    const QImage before = session_->screenshot();
    clickRow(layout.mainRects[kFirstLabel]); // button 1 has the only left click
    EXPECT_TRUE(waitForChange(before, inner, inner.width() * inner.height() / 4))
        << "no warning over the window's middle";
    const QImage shown = session_->screenshot();
    save("warning", shown);
    const QRect elsewhere(QPoint(kOutputWidth - 300, kOutputHeight - 150), QSize(40, 40));
    EXPECT_EQ(changedPixels(before, shown, elsewhere), 0) << "something opened elsewhere";
    // A pop-up of the window, not a window of its own; Escape cancels it.
    EXPECT_FALSE(findView([](const View& v) { return v.title != kTitle; }));
    EXPECT_TRUE(typeUntil({"Escape"}, [&] {
        return changedPixels(before, session_->screenshot(), inner) == 0;
    })) << "the warning stayed";
}

TEST_F(WaylandSway, RecordingWithXWaylandBesideTakesTheTypedKeys) {
    MacroTable delivered;
    ASSERT_TRUE(loadMacroFile(delivered, box->folder() + "/Macro_EN.dat"));
    clickRow(layout.mainRects[10]);   // the macro page
    clickRow(layout.advanceRects[4]); // record
    // The keys come from the window: the user is told once.
    ASSERT_TRUE(test::waitFor([&] { return messageBox().has_value(); }, kDeadlineMs))
        << "no notice that the window's keys are recorded";
    ASSERT_TRUE(typeUntil({"Shift_L", "Return"}, [&] { return !messageBox(); }));
    ASSERT_TRUE(test::waitFor([&] { return session_->views().size() == 1; },
                              kDeadlineMs)); // focus back on the window
    // X until the count of recorded presses changes.
    const SkinRect& presses = layout.advanceRects[38];
    const QRect count(onWindow(QPoint(presses.x, presses.y)), QSize(presses.width, presses.height));
    const QImage before = session_->screenshot();
    EXPECT_TRUE(typeUntil({"x", "x"}, [&] {
        return changedPixels(before, session_->screenshot(), count) > 0;
    })) << "no key recorded";
    save("macro_page", session_->screenshot());
    clickRow(layout.advanceRects[4]); // stop
    clickRow(layout.advanceRects[5]); // save
    // The macro recorded holds presses and releases of the one key typed.
    // (wtype's keyboard has a keymap of its own: which key that is depends on
    // how the recording reads keys, not on where they come from.)
    auto recorded = [&] {
        MacroTable saved;
        if (!loadMacroFile(saved, box->folder() + "/Macro_EN.dat"))
            return false;
        for (int m = 0; m < saved.macroCount.load(); ++m) {
            const MacroSlot& slot = saved.slotAt(m);
            const int n = slot.eventCount;
            if (n < 2 || n % 2 != 0 || std::memcmp(&slot, &delivered.slotAt(m), sizeof slot) == 0)
                continue;
            bool typed = true;
            for (int k = 0; k < n; ++k)
                typed = typed && slot.events[k].keyCode == slot.events[0].keyCode &&
                        slot.events[k].keyCode < kFirstMouseButton &&
                        slot.events[k].action == (k % 2 == 0 ? kActionDown : kActionUp);
            if (typed)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(test::waitFor(recorded, kDeadlineMs)) << "the typed keys were not recorded";
}

TEST_F(WaylandSway, WithoutATrayTheWindowStaysReachableAndASecondStartShowsIt) {
    clickRow(layout.mainRects[13]); // to the tray
    ASSERT_TRUE(test::waitFor([&] { return messageBox().has_value(); }, kDeadlineMs))
        << "the user is not told that there is no tray";
    save("no_tray_notice", session_->screenshot());
    ASSERT_TRUE(typeUntil({"Shift_L", "Return"}, [&] { return !messageBox(); }));
    // Kept where nothing could bring a minimised window back.
    EXPECT_TRUE(findView([](const View& v) { return v.title == kTitle; }));
    save("no_tray", session_->screenshot());

    // Out of sight on another workspace, a second start brings it back here:
    // the window is mapped anew where the user is.
    EXPECT_EQ(session_->run("swaymsg", {"move container to workspace 2"}), QString());
    ASSERT_TRUE(test::waitFor(
        [&] { return !findView([](const View& v) { return v.title == kTitle; }); }, kDeadlineMs))
        << "the window is still in sight";
    QProcess& second = startProgram();
    ASSERT_TRUE(test::waitForExit(second, kDeadlineMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitForView(kTitle)) << "the second start did not bring the window back";
    EXPECT_EQ(program->state(), QProcess::Running);
}

// A panel that draws no menu of its own (swaybar) asks for the program's. A
// pop-up needs a window on screen: the hidden window comes back, and the menu
// opens over it as its pop-up, not as a window of its own.
TEST_F(WaylandSway, APanelsMenuRequestBringsTheWindowBackWithTheMenuOverIt) {
    test::PrivateBus bus(test::PrivateBus::Users::Everyone);
    ASSERT_TRUE(bus.running()) << "no dbus-daemon";
    test::StatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.serve(bus));
    QDBusConnection panel = bus.connect();
    // The program again, now in a session with a panel.
    program->kill();
    ASSERT_TRUE(test::waitForExit(*program, kDeadlineMs));
    QProcessEnvironment env = programEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    program = &startProgram(env);
    ASSERT_TRUE(test::waitFor(
        [&] {
            const auto v = findView([](const View& v) { return v.title == kTitle; });
            return v && (window = *v, true) &&
                   session_->screenshot().pixel(window.rect.center()) != kDesktop;
        },
        kDeadlineMs));
    const QImage windowAlone = session_->screenshot();

    clickRow(layout.mainRects[13]); // to the tray
    ASSERT_TRUE(test::waitFor([&] { return !watcher.items().isEmpty(); }, kDeadlineMs))
        << "the item did not register";
    ASSERT_TRUE(test::waitFor(
        [&] { return !findView([](const View& v) { return v.title == kTitle; }); }, kDeadlineMs))
        << "the window stays";

    const QDBusMessage asked =
        test::callFromPanel(panel, watcher.items().back(), QStringLiteral("/StatusNotifierItem"),
                            QStringLiteral("org.kde.StatusNotifierItem"),
                            QStringLiteral("ContextMenu"), {100, 100}, kDeadlineMs);
    ASSERT_NE(asked.type(), QDBusMessage::ErrorMessage) << asked.errorMessage().toStdString();
    const std::optional<View> back = waitForView(kTitle);
    ASSERT_TRUE(back) << "the window did not come back";
    // Sway centres a floating window it maps again, where it was.
    ASSERT_EQ(back->rect, window.rect);
    // The menu's rows below and right of the window's middle.
    const QRect menuArea(window.rect.center() + QPoint(4, 4), QSize(40, 20));
    EXPECT_TRUE(waitForChange(windowAlone, menuArea, menuArea.width() * menuArea.height() / 4))
        << "no menu over the window";
    save("tray_menu", session_->screenshot());
    EXPECT_FALSE(findView([](const View& v) { return v.title != kTitle; }))
        << "the menu is a window of its own";
    EXPECT_TRUE(typeUntil({"Escape"}, [&] {
        return changedPixels(windowAlone, session_->screenshot(), menuArea) == 0;
    })) << "the menu stayed";
}

} // namespace
} // namespace vux
