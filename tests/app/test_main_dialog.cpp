// The window's life offscreen: the close sequence, hiding to the tray and back,
// the tray commands, the window menu with its About box, and the language switch.
#include "app/AboutDialog.h"
#include "app/AppState.h"
#include "app/Lifecycle.h"
#include "app/MainDialog.h"
#include "app/Startup.h"
#include "device/CommandReports.h"
#include "macros/MacroFile.h"
#include "platform/ini/IniFile.h"
#include "settings/ProfileStore.h"
#include "tests/device/FakeHid.h"
#include "tests/engine/RecordingInjector.h"
#include "tests/settings/ProfileValues.h"
#include "tests/ui/WidgetApp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace vux {
namespace {

using test::FakeDesktop;
using test::FakeFeatureChannel;
using test::FeatureLog;
using test::Injected;
using test::RecordingInjector;

QApplication& app() {
    return test::widgetApp();
}

// Everything the close sequence touches, in one log, so that order shows.
struct Sequence {
    std::vector<std::string> steps;
};

struct SequenceInjector : InputInjector {
    Sequence& seq;
    explicit SequenceInjector(Sequence& s) : seq(s) {}
    void keybdEvent(uint8_t vk, uint8_t, uint32_t flags) override {
        seq.steps.push_back((flags & kKeyEventKeyUp ? "up " : "down ") + std::to_string(vk));
    }
    void mouseEvent(uint32_t) override { seq.steps.push_back("mouse"); }
};

struct SequenceDesktop : FakeDesktop {
    Sequence& seq;
    explicit SequenceDesktop(Sequence& s) : seq(s) {}
    bool setPointerSpeed(int s) override {
        seq.steps.push_back("speed " + std::to_string(s));
        return FakeDesktop::setPointerSpeed(s);
    }
};

struct SequenceChannel : hid::FeatureChannel {
    Sequence& seq;
    explicit SequenceChannel(Sequence& s) : seq(s) {}
    bool sendFeatureReport(std::span<const uint8_t> r) override {
        char text[32];
        std::snprintf(text, sizeof text, "report %02x %02x %02x %02x %02x", r[0], r[1], r[2], r[3],
                      r[4]);
        seq.steps.push_back(text);
        return true;
    }
    bool gone() const override { return false; }
};

struct SequenceTarget : CloseTarget {
    Sequence& seq;
    explicit SequenceTarget(Sequence& s) : seq(s) {}
    void removeTrayIcon() override { seq.steps.push_back("tray removed"); }
    void destroyWindow() override { seq.steps.push_back("destroyed"); }
};

void connectWriteChannel(AppState& state, std::shared_ptr<hid::FeatureChannel> channel) {
    std::lock_guard lock(state.link.channelMutex);
    state.link.writeHandle.channel = std::move(channel);
    state.link.writeCaps.featureReportByteLength = 9;
}

TEST(CloseSequence, RunsItsStepsInOrder) {
    Sequence seq;
    SequenceInjector injector(seq);
    SequenceDesktop desktop(seq);
    SequenceTarget target(seq);
    AppState state;
    state.platform.injector = &injector;
    state.platform.desktop = &desktop;
    connectWriteChannel(state, std::make_shared<SequenceChannel>(seq));
    // A byte the previous report left behind stays in the notice.
    state.link.featureReport[4] = 0x5a;

    closeProgram(state, target);
    std::vector<std::string> expected(8, "up 18");
    expected.insert(expected.end(),
                    {"tray removed", "report 07 20 00 00 5a", "speed 10", "destroyed"});
    EXPECT_EQ(seq.steps, expected);
}

TEST(CloseSequence, WithoutTheMouseOrThePointerSetting) {
    struct Case {
        bool mouse;
        std::optional<int> speed;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {false, 10, {"tray removed", "speed 10", "destroyed"}},
        {true, std::nullopt, {"tray removed", "report 07 20 00 00 00", "destroyed"}},
    };
    for (const Case& c : cases) {
        Sequence seq;
        SequenceInjector injector(seq);
        SequenceDesktop desktop(seq);
        desktop.speed = c.speed;
        SequenceTarget target(seq);
        AppState state;
        state.platform.injector = &injector;
        state.platform.desktop = &desktop;
        if (c.mouse)
            connectWriteChannel(state, std::make_shared<SequenceChannel>(seq));
        closeProgram(state, target);
        ASSERT_EQ(seq.steps.size(), 8 + c.tail.size());
        EXPECT_EQ(std::vector<std::string>(seq.steps.begin() + 8, seq.steps.end()), c.tail);
    }
}

class Dialog : public ::testing::Test {
protected:
    QTemporaryDir dir;
    AppState state;
    RecordingInjector injector;
    FakeDesktop desktop;
    std::shared_ptr<FeatureLog> reports = std::make_shared<FeatureLog>();
    bool trayHost = true;
    std::unique_ptr<CVUX_GMouseDlg> dialog;
    int closes = 0;

    void SetUp() override {
        app();
        setProgramFolder(state, dir.path());
        state.shell.skinsFolder = QStringLiteral(VUX_BUILD_FOLDER "/skins");
        state.shell.maskPath = state.shell.skinsFolder + "/main_mask.jpg";
        state.platform.injector = &injector;
        state.platform.desktop = &desktop;
        connectWriteChannel(state, std::make_shared<FakeFeatureChannel>(reports));
        writeMacros("Macro_EN.dat", "english one");
        writeMacros("Macro_CN.dat", "中文宏");
        ini::writeString(state.shell.configPath, "Init", "VER_SEL", "1");
        state.shell.isEnglish = 1;
        state.shell.currentProfile = 1;
        setFactoryProfile(state);

        dialog = std::make_unique<CVUX_GMouseDlg>(state, [this] { return trayHost; });
        dialog->onClosed = [this] { ++closes; };
        dialog->view().loadSkinLayouts();
        dialog->view().loadWarningSkin();
        dialog->view().buildShape();
        dialog->applyShape();
        dialog->createFonts();
        dialog->loadMenus(true);
        dialog->setWindowTitle(windowTitleFor(true));
        dialog->show();
    }
    void writeMacros(const QString& name, const QString& macro) {
        MacroTable table;
        table.macroCount = 1;
        setMacroName(table.entries[0], macro);
        ASSERT_TRUE(saveMacroFile(table, dir.filePath(name)));
    }
    // The tray menu's items as "caption=id", after the popup's own record.
    QStringList trayTexts() {
        const CVuxMenu& menu = dialog->menus().trayMenu;
        QStringList texts;
        for (int i = 1; i < menu.itemCount(); ++i)
            texts << menu.item(i).text + "=" + QString::number(menu.item(i).id);
        return texts;
    }
    int altReleases() {
        int n = 0;
        for (const Injected& e : injector.events())
            n += e == Injected::key(0x12, 0, kKeyEventKeyUp);
        return n;
    }
};

TEST_F(Dialog, HidesToTheTrayAndComesBackByTheShowItemOrADoubleClick) {
    dialog->hideToTray();
    EXPECT_TRUE(dialog->tray().present());
    EXPECT_FALSE(dialog->isVisible());

    dialog->menus().trayMenu.findCommand(kTrayShowEnglish)->trigger();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isMinimized());
    EXPECT_FALSE(dialog->tray().present());

    dialog->hideToTray(); // again: the icon comes back
    EXPECT_TRUE(dialog->tray().present());
    dialog->tray().onDoubleClick();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->tray().present());

    // A second start shows the window and leaves the icon.
    dialog->hideToTray();
    dialog->restoreWindow();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->tray().present());
}

TEST_F(Dialog, WithoutATrayHostTheUserIsToldOnceAndTheWindowMinimised) {
    trayHost = false;
    dialog->hideToTray();
    const auto boxes = dialog->findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    QMessageBox* told = boxes.front();
    EXPECT_TRUE(told->isVisible());
    EXPECT_EQ(told->text(), noTrayMessage(true, true));
    EXPECT_FALSE(dialog->isMinimized()); // not before the user has read it
    told->accept();
    EXPECT_TRUE(dialog->isMinimized());
    EXPECT_FALSE(dialog->tray().present());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialog->restoreWindow();
    dialog->hideToTray();
    EXPECT_TRUE(dialog->findChildren<QMessageBox*>().isEmpty());
    EXPECT_TRUE(dialog->isMinimized());
}

TEST(NoTray, MinimisesOnlyWhereTheDesktopCanBringTheWindowBack) {
    struct Case {
        bool wayland;
        const char* desktop;
        bool minimise;
    };
    for (Case c : {Case{false, "", true}, Case{false, "sway", true}, Case{true, "GNOME", true},
                   Case{true, "ubuntu:GNOME", true}, Case{true, "KDE", true},
                   Case{true, "sway", false}, Case{true, "", false}, Case{true, "weston", false},
                   Case{true, "GNOME-Flashback-not", false}})
        EXPECT_EQ(minimisedWindowComesBack(c.wayland, QString::fromLatin1(c.desktop)), c.minimise)
            << c.wayland << " " << c.desktop;
}

TEST_F(Dialog, TheExitItemOfEitherLanguageClosesOnce) {
    for (int id : {kTrayExitEnglish, kTrayExitChinese}) {
        SCOPED_TRACE(id);
        SetUp();
        closes = 0;
        const int base = altReleases();
        reports->take();
        dialog->loadMenus(id == kTrayExitEnglish);
        dialog->hideToTray();
        QAction* exit = dialog->menus().trayMenu.findCommand(id);
        ASSERT_NE(exit, nullptr);
        exit->trigger();
        EXPECT_EQ(closes, 1);
        EXPECT_TRUE(dialog->closed());
        EXPECT_FALSE(dialog->tray().present());
        EXPECT_EQ(altReleases(), base + 8);
        const auto sent = reports->take();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(std::vector<uint8_t>(sent[0].begin(), sent[0].begin() + 4),
                  (std::vector<uint8_t>{7, 0x20, 0, 0}));
        // A later close (a signal, the session's end, the window manager) does nothing.
        dialog->closeProgram();
        dialog->close();
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(altReleases(), base + 8);
    }
}

TEST_F(Dialog, TheWindowManagersCloseRunsTheCloseSequence) {
    dialog->close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(altReleases(), 8);
    EXPECT_EQ(desktop.speedsSet, std::vector<int>{10});
}

// Enter and Escape (down or up, with Alt or without) and F10 never close the
// window, hide it or reach a default button.
TEST_F(Dialog, EnterEscapeAndF10NeverActOnTheWindow) {
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F10}) {
        for (Qt::KeyboardModifiers mods :
             {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
            SCOPED_TRACE(key);
            QKeyEvent down(QEvent::KeyPress, key, mods);
            QKeyEvent up(QEvent::KeyRelease, key, mods);
            QApplication::sendEvent(dialog.get(), &down);
            QApplication::sendEvent(dialog.get(), &up);
            QApplication::processEvents();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_FALSE(dialog->isMinimized());
            EXPECT_FALSE(dialog->closed());
            EXPECT_EQ(closes, 0);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
}

TEST_F(Dialog, TrayMenuFollowsTheLanguage) {
    EXPECT_EQ(trayTexts(), (QStringList{"Pencereyi Goster=32801", "Çıkış=32800"}));
    dialog->switchToChinese();
    EXPECT_EQ(trayTexts(), (QStringList{"显示窗口   =32837", "关闭驱动=32838"}));
}

TEST_F(Dialog, LanguageSwitchesBothWaysAndRepeatedly) {
    const QRegion shape = dialog->mask();
    const test::ProfileValues profile = test::valuesOf(state);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        dialog->switchToChinese();
        EXPECT_EQ(state.shell.isEnglish, 0);
        EXPECT_EQ(ini::readString(state.shell.configPath, "Init", "VER_SEL", 5), "0");
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Vand Rox宏编程游戏鼠标驱动"));
        EXPECT_EQ(state.shell.macroFilePath.get(), dir.filePath("Macro_CN.dat"));
        ASSERT_EQ(state.macros.macroCount, 1);
        EXPECT_EQ(macroName(state.macros.snapshot(0)), QStringLiteral("中文宏"));

        dialog->switchToEnglish();
        EXPECT_EQ(state.shell.isEnglish, 1);
        EXPECT_EQ(ini::readString(state.shell.configPath, "Init", "VER_SEL", 5), "1");
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("TESK GAMING MOUSE"));
        ASSERT_EQ(state.macros.macroCount, 1);
        EXPECT_EQ(macroName(state.macros.snapshot(0)), QStringLiteral("english one"));
    }
    EXPECT_EQ(dialog->mask(), shape);
    EXPECT_EQ(test::valuesOf(state), profile);
    EXPECT_TRUE(reports->take().empty()) << "nothing is sent to the mouse";
}

// Runs check on the first modal dialog or popup that opens, then closes it.
template <class Check> void whenOpened(Check check) {
    QTimer::singleShot(0, [check] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        check(w);
        w->close();
    });
}

TEST_F(Dialog, AboutBoxShowsTheVersionAndOurNotice) {
    QStringList texts;
    QString title;
    whenOpened([&](QWidget* w) {
        title = w->windowTitle();
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                texts << l->text();
    });
    dialog->sysCommand(kSysCommandAbout);
    EXPECT_EQ(title, "About VUX_GMouse");
    EXPECT_EQ(texts, (QStringList{"VUX_GMouse Version 1.0", CAboutDlg::noticeLine()}));
}

TEST_F(Dialog, WindowMenuOffersTheAboutItem) {
    QStringList items;
    whenOpened([&](QWidget* w) {
        for (QAction* a : w->actions())
            if (!a->isSeparator())
                items << a->text();
    });
    dialog->showWindowMenu(dialog->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(items.contains("&About VUX_GMouse...")) << items.join(", ").toStdString();
}

TEST_F(Dialog, AltSpaceAndARightClickOnTheHeaderOpenTheWindowMenu) {
    const QPoint header(300, 30);
    const QPoint page(300, 300);
    const auto rightClick = [&](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, dialog->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &press);
    };
    int menus = 0;
    whenOpened([&](QWidget*) { ++menus; });
    QKeyEvent altSpace(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier);
    QApplication::sendEvent(dialog.get(), &altSpace);
    EXPECT_EQ(menus, 1);
    whenOpened([&](QWidget*) { ++menus; });
    rightClick(header);
    EXPECT_EQ(menus, 2);
    rightClick(page); // below the header: no menu, nothing waits
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(menus, 2);
}

} // namespace
} // namespace vux
