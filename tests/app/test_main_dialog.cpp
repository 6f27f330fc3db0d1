// The window's life offscreen: the close sequence, hiding to the tray and back,
// the tray commands, the window menu with its About box, and the language switch.
#include "app/AboutDialog.h"
#include "app/Lifecycle.h"
#include "app/MainDialog.h"
#include "app/Startup.h"
#include "device/CommandReports.h"
#include "macros/MacroFile.h"
#include "platform/ini/IniFile.h"
#include "settings/ProfileStore.h"
#include "state/AppState.h"
#include "tests/device/FakeHid.h"
#include "tests/engine/RecordingInjector.h"
#include "tests/settings/ProfileValues.h"
#include "tests/support/Files.h"
#include "tests/support/OtherUser.h"
#include "tests/ui/FakeKeyCapture.h"
#include "tests/ui/MenuRows.h"
#include "tests/ui/WidgetApp.h"
#include "ui/MacroPage.h"
#include "ui/SkinLayout.h"
#include "ui/StatusTexts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vux {
namespace {

using test::FakeDesktop;
using test::FakeFeatureChannel;
using test::FeatureLog;
using test::Injected;
using test::RecordingInjector;

// Returns the test support's QApplication; Dialog::SetUp calls it first so that an application
// object exists before any widget of the fixture is made.
QApplication& app() {
    return test::widgetApp();
}

// Everything the close sequence touches, in one log, so that order shows.
struct Sequence {
    // Each fake below appends one string per call it receives, so the order of this vector is the
    // order in which the close sequence reached the injector, the desktop, the channel and the
    // close target.
    std::vector<std::string> steps;
};

// Logs each key event as "up N" or "down N" with the virtual-key code in decimal, so the Alt key
// 0x12 released with kKeyEventKeyUp reads "up 18"; every mouse event logs as "mouse".
struct SequenceInjector : InputInjector {
    Sequence& seq;
    explicit SequenceInjector(Sequence& s) : seq(s) {}
    void keybdEvent(uint8_t vk, uint8_t, uint32_t flags) override {
        seq.steps.push_back((flags & kKeyEventKeyUp ? "up " : "down ") + std::to_string(vk));
    }
    void mouseEvent(uint32_t) override { seq.steps.push_back("mouse"); }
};

// Logs the requested pointer speed, then forwards to FakeDesktop so that its own result and
// bookkeeping still apply.
struct SequenceDesktop : FakeDesktop {
    Sequence& seq;
    explicit SequenceDesktop(Sequence& s) : seq(s) {}
    bool setPointerSpeed(int s) override {
        seq.steps.push_back("speed " + std::to_string(s));
        return FakeDesktop::setPointerSpeed(s);
    }
};

// Logs the first five bytes of each feature report as two-digit hex, so it relies on every report
// being at least five bytes long; it always reports success and never reports the device gone.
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

// Records the two window-side steps of the close, so their place among the device and desktop
// steps shows in the log.
struct SequenceTarget : CloseTarget {
    Sequence& seq;
    explicit SequenceTarget(Sequence& s) : seq(s) {}
    void removeTrayIcon() override { seq.steps.push_back("tray removed"); }
    void destroyWindow() override { seq.steps.push_back("destroyed"); }
};

// Sets the channel and its feature report length of 9 bytes while holding channelMutex, so any
// code that takes that lock sees both change together.
void connectWriteChannel(AppState& state, std::shared_ptr<hid::FeatureChannel> channel) {
    std::lock_guard lock(state.link.channelMutex);
    state.link.writeHandle.channel = std::move(channel);
    state.link.writeCaps.featureReportByteLength = 9;
}

// Traces one full close with a connected channel and a desktop whose speed the close sets,
// checking the whole log rather than single calls.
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

    // The expected log starts with eight Alt releases, then the tray icon goes, then one report
    // whose fifth byte keeps the 0x5a set above, then pointer speed 10, and the window is
    // destroyed last.
    closeProgram(state, target);
    std::vector<std::string> expected(8, "up 18");
    expected.insert(expected.end(),
                    {"tray removed", "report 07 20 00 00 5a", "speed 10", "destroyed"});
    EXPECT_EQ(seq.steps, expected);
}

// Removes one dependency per case: without a channel no report step appears, and with the
// desktop's speed empty no speed step appears; the eight Alt releases lead in both cases.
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
        // An empty speed here makes the close skip setPointerSpeed altogether, as the second
        // case's tail shows.
        desktop.speed = c.speed;
        SequenceTarget target(seq);
        AppState state;
        state.platform.injector = &injector;
        state.platform.desktop = &desktop;
        // With the channel connected on a fresh AppState, the report's fifth byte is 00, unlike
        // the 0x5a carried over in the test above.
        if (c.mouse)
            connectWriteChannel(state, std::make_shared<SequenceChannel>(seq));
        closeProgram(state, target);
        // Checked as an ASSERT first, so the slice that starts eight entries in can never begin
        // past the end of the log.
        ASSERT_EQ(seq.steps.size(), 8 + c.tail.size());
        EXPECT_EQ(std::vector<std::string>(seq.steps.begin() + 8, seq.steps.end()), c.tail);
    }
}

// Builds a real CVUX_GMouseDlg over a temporary program folder holding both macro files and
// VER_SEL=1, with fake input and desktop and a FeatureLog that collects every report sent, then
// shows it in English.
class Dialog : public ::testing::Test {
protected:
    QTemporaryDir dir;
    AppState state;
    RecordingInjector injector;
    FakeDesktop desktop;
    std::shared_ptr<FeatureLog> reports = std::make_shared<FeatureLog>();
    // Read through the lambda given to the dialog each time it asks, so a test that clears it
    // before hideToTray sees the no-tray path.
    bool trayHost = true;
    std::unique_ptr<CVUX_GMouseDlg> dialog;
    // Counts calls to the dialog's onClosed hook; the tests use it to prove that a close ran
    // exactly once.
    int closes = 0;

    // The VER_SEL write goes to state.shell.configPath, which nothing else here sets, so
    // setProgramFolder has to run before it and before the macro files are written into dir.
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

        // The dialog is made only after state holds the folder, the fakes, the channel and the
        // factory profile, and the lambda captures this so that trayHost is read live.
        dialog = std::make_unique<CVUX_GMouseDlg>(state, [this] { return trayHost; });
        dialog->onClosed = [this] { ++closes; };
        // Skins, shape, fonts, English menus and title are set up in this order, and show() leaves
        // the window visible, which every fixture test starts from.
        dialog->view().loadSkinLayouts();
        dialog->view().loadWarningSkin();
        dialog->view().buildShape();
        dialog->applyShape();
        dialog->createFonts();
        dialog->loadMenus(true);
        dialog->setWindowTitle(windowTitleFor(true));
        dialog->show();
    }
    // Writes a one-entry macro table; the ASSERT in this helper only returns from the helper, so a
    // failed save does not stop the calling test.
    void writeMacros(const QString& name, const QString& macro) {
        MacroTable table;
        table.macroCount = 1;
        setMacroName(table.entries[0], macro);
        ASSERT_TRUE(saveMacroFile(table, dir.filePath(name)));
    }
    // Raw bytes, so that tests can prove a file is unchanged byte for byte.
    QByteArray readFile(const QString& name) const { return test::fileBytes(dir.filePath(name)); }
    // The tray menu's rows as "caption=id", after the popup's own row.
    QStringList trayTexts() {
        // With one row or none the loop does not run and the list comes back empty.
        const std::vector<test::MenuRow> rows = test::menuRows(dialog->menus().trayMenu);
        QStringList texts;
        for (std::size_t i = 1; i < rows.size(); ++i)
            texts << rows[i].text + "=" + QString::number(rows[i].id);
        return texts;
    }
    // Whether the tray shows the program's icon.
    bool trayIconShown() const {
        // A missing icon object counts as not shown, the same as a hidden one.
        const auto* icon = dialog->tray().findChild<QSystemTrayIcon*>();
        return icon != nullptr && icon->isVisible();
    }
    // Counts only Alt (0x12) key-up events in the injector's whole log; tests that rebuild the
    // dialog compare against a count taken earlier, because the log keeps all events from before.
    int altReleases() {
        int n = 0;
        for (const Injected& e : injector.events())
            n += e == Injected::key(0x12, 0, kKeyEventKeyUp);
        return n;
    }
};

TEST_F(Dialog, HidesToTheTrayAndComesBackByTheShowItemOrADoubleClick) {
    dialog->hideToTray();
    EXPECT_TRUE(trayIconShown());
    EXPECT_FALSE(dialog->isVisible());

    // The tray's show command is found by its English id, so this only works while the English
    // menus are loaded.
    test::commandAction(dialog->menus().trayMenu, kTrayShowEnglish)->trigger();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isMinimized());
    EXPECT_FALSE(trayIconShown());

    // Both ways back (the menu item and onShowRequest) hide the icon again; only restoreWindow
    // below leaves it.
    dialog->hideToTray(); // again: the icon comes back
    EXPECT_TRUE(trayIconShown());
    dialog->tray().onShowRequest();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(trayIconShown());

    // A second start shows the window and leaves the icon.
    dialog->hideToTray();
    dialog->restoreWindow();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(trayIconShown());
}

// A window mapped again under a resting pointer gets a click with no motion
// before it: the click still acts on the row under it.
TEST_F(Dialog, AClickWithNoMotionBeforeItActsOnItsRow) {
    // Clicking the centre of main rect 13 hides the window to the tray, as the checks below show;
    // for a rect at x 100 with width 41 the point's x is 120.
    const SkinRect& row = dialog->view().layout().mainRects[13];
    const QPointF at(row.x + row.width / 2, row.y + row.height / 2);
    // A press and then a release are sent with no move event before them; the press carries
    // LeftButton in its buttons and the release carries NoButton, as Qt gives for a released
    // button.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, dialog->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &click);
    }
    EXPECT_TRUE(trayIconShown());
    EXPECT_FALSE(dialog->isVisible());
}

// Without a tray host the first hideToTray opens exactly one box, and the window minimises only
// once that box is accepted.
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
    EXPECT_FALSE(trayIconShown());

    // Delivers pending deferred deletions, so a box scheduled for deletion after it was accepted
    // is really gone and cannot count in the empty check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialog->restoreWindow();
    // The second hide opens no new box and minimises at once, which is what "told once" means.
    dialog->hideToTray();
    EXPECT_TRUE(dialog->findChildren<QMessageBox*>().isEmpty());
    EXPECT_TRUE(dialog->isMinimized());
}

// Without Wayland the window always minimises; on Wayland only GNOME, ubuntu:GNOME and KDE do, so
// a colon-separated entry matches while "GNOME-Flashback-not" does not, and an empty desktop name
// never does.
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

// Calls SetUp again for each id, which replaces the dialog while keeping the fixture's state,
// injector and report log, so closes is reset and the Alt count and the reports are taken afresh
// as a base.
TEST_F(Dialog, TheExitItemOfEitherLanguageClosesOnce) {
    for (int id : {kTrayExitEnglish, kTrayExitChinese}) {
        SCOPED_TRACE(id);
        SetUp();
        closes = 0;
        const int base = altReleases();
        reports->take();
        // The menus are loaded in the language the exit id belongs to; otherwise commandAction
        // would find no action for that id.
        dialog->loadMenus(id == kTrayExitEnglish);
        dialog->hideToTray();
        QAction* exit = test::commandAction(dialog->menus().trayMenu, id);
        ASSERT_NE(exit, nullptr);
        exit->trigger();
        EXPECT_EQ(closes, 1);
        EXPECT_TRUE(dialog->closed());
        EXPECT_FALSE(trayIconShown());
        // One close adds exactly eight Alt releases, and exactly one report is sent whose first
        // four bytes are 07 20 00 00.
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

// A close from outside the program runs the same sequence as the exit item: one onClosed call,
// eight Alt releases and a single pointer speed of 10.
TEST_F(Dialog, TheWindowManagersCloseRunsTheCloseSequence) {
    dialog->close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(altReleases(), 8);
    EXPECT_EQ(desktop.speedsSet, std::vector<int>{10});
}

// Enter and Escape (down or up, with Alt or without) and F10 never close the
// window, hide it or reach a default button.
TEST_F(Dialog, EnterEscapeAndF10NeverActOnTheWindow) {
    // Every key is tried with and without Alt; processEvents lets queued work run, so a close or
    // hide posted for later would still show in the checks.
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
            // No popup and no modal box may be left open by any of these keys.
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
}

// Ids differ by language (32801/32800 in English, 32837/32838 in Chinese), and the Chinese show
// caption keeps its trailing spaces, so both are compared exactly.
TEST_F(Dialog, TrayMenuFollowsTheLanguage) {
    EXPECT_EQ(trayTexts(), (QStringList{"Show window=32801", "Exit=32800"}));
    dialog->switchToChinese();
    EXPECT_EQ(trayTexts(), (QStringList{"显示窗口   =32837", "关闭驱动=32838"}));
}

// What an English user reads, taken from the window: the status line in both
// states (the button number blinking), the record button, both menus.
TEST_F(Dialog, TheEnglishInterfaceShowsEnglish) {
    const SkinLayout& layout = dialog->view().layout();
    // The English skin's own texts, before the window replaces them.
    EXPECT_EQ(layout.mainTexts[1], QStringLiteral("Driver running..."));
    EXPECT_EQ(layout.advanceTexts[4], QStringLiteral("Record"));

    // Each row sets state, has the frame composed, then reads the text back from the layout;
    // settings pile up from row to row, because nothing resets them between rows.
    struct Shown {
        const char* where;
        std::function<void()> set;
        std::function<QString()> read;
        QString text;
    };
    const auto status = [&] { return layout.mainTexts[1]; };
    const auto record = [&] { return layout.advanceTexts[4]; };
    // Returns a setter for the waiting state with host button 6: when blinkOn is 1 the status
    // shows "[6]", when it is 0 the number is replaced by two spaces, giving "[  ]".
    const auto waiting = [&](int blinkOn) {
        return [this, blinkOn] {
            state.derived.driverActive = 0;
            state.derived.firstHostButton = 6;
            state.indicator.blinkOn = blinkOn;
        };
    };
    const auto recording = [&](bool on) {
        return [this, on] {
            state.view.viewMode = 1;
            state.macroEditor.recording = on;
        };
    };
    // Reads row i of the context menu anew each time; at() throws if the menu has fewer rows,
    // which gtest reports as a failure.
    const auto item = [&](std::size_t i) {
        return [this, i] { return test::menuRows(dialog->menus().contextMenu).at(i).text; };
    };
    const auto trayItem = [&](std::size_t i) {
        return [this, i] { return test::menuRows(dialog->menus().trayMenu).at(i).text; };
    };
    const auto nothing = [] {};
    const Shown table[] = {
        {"status, driver running", [&] { state.derived.driverActive = 1; }, status,
         "Driver running..."},
        {"status, waiting, number shown", waiting(1), status,
         "Setup done: click mouse button [6] to start the driver"},
        {"status, waiting, number blinked off", waiting(0), status,
         "Setup done: click mouse button [  ] to start the driver"},
        {"record button", recording(false), record, "Record"},
        {"record button while recording", recording(true), record, "Stop"},
        {"context menu: insert before", nothing, item(1), "Insert before"},
        {"context menu: left button", nothing, item(2), "Left button"},
        {"context menu: down", nothing, item(3), "Down"},
        {"context menu: up", nothing, item(4), "Up"},
        {"context menu: right button", nothing, item(5), "Right button"},
        {"context menu: middle button", nothing, item(8), "Middle button"},
        {"context menu: insert after", nothing, item(11), "Insert after"},
        {"context menu: edit delay", nothing, item(21), "Edit delay"},
        {"context menu: delete", nothing, item(22), "Delete"},
        {"tray menu: show", nothing, trayItem(1), "Show window"},
        {"tray menu: exit", nothing, trayItem(2), "Exit"},
    };
    for (const Shown& shown : table) {
        SCOPED_TRACE(shown.where);
        shown.set();
        dialog->view().composeFrame();
        EXPECT_EQ(shown.read(), shown.text);
    }
    // Undoes what the record rows left in state, since the loop does not reset it.
    state.macroEditor.recording = false;
    state.view.viewMode = 0;
}

// No Turkish is left in the English interface: not in any text of its skin,
// menus or painted captions, nor anywhere in the program file.
TEST_F(Dialog, NoTurkishTextIsLeft) {
    // Matches letters found only in Turkish, or word stems of the Turkish captions, anywhere in a
    // text.
    const QRegularExpression turkish(
        QStringLiteral("[ıİşŞğĞ]|Dugme|Düğme|Tamam|Kaydet|Pencere|Goster|Göster|Gecikme|Yukar|"
                       "Aşağı|Yapılandırma"));
    QStringList texts;
    const SkinLayout& layout = dialog->view().layout();
    const auto add = [&](const auto& table) {
        for (const QString& t : table)
            texts << t;
    };
    add(layout.mainTexts);
    add(layout.funStrings);
    add(layout.colorTexts);
    add(layout.advanceTexts);
    add(layout.warningTexts);
    for (const CVuxMenu* menu : {&dialog->menus().contextMenu, &dialog->menus().trayMenu})
        for (const test::MenuRow& row : test::menuRows(*menu))
            texts << row.text;
    // Both driver states are checked with button 8, then both record captions and the window title
    // are added.
    for (const bool driverActive : {false, true})
        texts << statusText(true, driverActive, 8, true);
    texts << recordCaption(true, false) << recordCaption(true, true) << dialog->windowTitle();
    for (const QString& t : texts)
        EXPECT_FALSE(t.contains(turkish)) << t.toStdString();

    // The English skin's files, whatever their rows.
    QDirIterator files(state.shell.skinsFolder + "/INI_EN", QDir::Files);
    int read = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Layout files are UTF-16 with a byte order mark, macro files UTF-8.
        QStringDecoder decode(
            QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
        const QString text = decode(bytes);
        // An empty decode fails here, so an unreadable or empty skin file cannot pass the Turkish
        // check by having no text.
        ASSERT_FALSE(text.isEmpty()) << f.fileName().toStdString();
        EXPECT_FALSE(text.contains(turkish)) << f.fileName().toStdString();
        ++read;
    }
    // At least four files must be read, so a missing or empty INI_EN folder fails instead of
    // passing with nothing checked.
    EXPECT_GE(read, 4);

    // The program file, where texts are stored as UTF-16 and UTF-8.
    QFile program(QStringLiteral(VUX_PROGRAM_PATH));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const QByteArray bytes = program.readAll();
    for (const QString& word :
         {QStringLiteral("Dugme"), QStringLiteral("Tamam,"), QStringLiteral("Kaydet"),
          QStringLiteral("Pencereyi"), QStringLiteral("Gecikme"), QStringLiteral("Yukarı"),
          QStringLiteral("Aşağı"), QStringLiteral("Yapılandırma"), QStringLiteral("Çıkış")}) {
        // The UTF-16 pattern is the word's code units in the host's byte order, two bytes each;
        // the same word is also searched as UTF-8.
        const QByteArray utf16(reinterpret_cast<const char*>(word.utf16()), word.size() * 2);
        EXPECT_FALSE(bytes.contains(utf16)) << word.toStdString();
        EXPECT_FALSE(bytes.contains(word.toUtf8())) << word.toStdString();
    }
}

// Panels that draw the tray menu themselves get it over D-Bus: the same
// captions and commands as the skinned menu, in either language.
TEST_F(Dialog, TheExportedTrayMenuCarriesTheSkinnedMenusCommands) {
    // For each language the captions of the D-Bus menu must equal the skinned menu's captions,
    // taken as the part of each "caption=id" before the first '='.
    for (bool english : {true, false}) {
        SCOPED_TRACE(english);
        dialog->loadMenus(english);
        QStringList exported;
        for (QAction* action : dialog->tray().exportedMenu()->actions())
            exported << action->text();
        QStringList skinned;
        for (const QString& item : trayTexts())
            skinned << item.section('=', 0, 0);
        EXPECT_EQ(exported, skinned);

        dialog->hideToTray();
        // The first exported action is show and the last is exit; processEvents lets any queued
        // delivery of the trigger run before the checks.
        dialog->tray().exportedMenu()->actions().front()->trigger(); // show
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(trayIconShown());
    }
    // The last loadMenus call was in Chinese, so this triggers the Chinese menu's exit, and it
    // still closes exactly once.
    dialog->tray().exportedMenu()->actions().back()->trigger(); // exit
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 1);
}

TEST_F(Dialog, LanguageSwitchesBothWaysAndRepeatedly) {
    // The mask and the profile values are taken before the switches, to prove that two full rounds
    // of switching change neither.
    const QRegion shape = dialog->mask();
    const test::ProfileValues profile = test::valuesOf(state);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        dialog->switchToChinese();
        EXPECT_EQ(state.shell.isEnglish, 0);
        // Each switch writes VER_SEL ("0" for Chinese, "1" for English) and reloads that
        // language's macro file, whose single macro name is checked.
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
    // Switching languages must send no feature report at all.
    EXPECT_TRUE(reports->take().empty()) << "nothing is sent to the mouse";
}

// A language that config.ini cannot keep is told once per run; the file stays.
TEST(LanguageStore, AFailedSaveIsToldOncePerRun) {
    QTemporaryDir dir;
    AppState state;
    state.shell.configPath = dir.filePath("config.ini");
    // The config file is made read-only with this content, and its bytes must be unchanged after
    // all the switches.
    const QByteArray before = "[Init]\r\nVER_SEL=1\r\n";
    ASSERT_TRUE(test::writeReadOnlyFile(state.shell.configPath, before));
    std::vector<UnsavedSetting> told;
    state.hooks.settingNotSaved = [&](UnsavedSetting what) { told.push_back(what); };
    // Stores Chinese, English, Chinese; only one notice may come, with the Language setting,
    // however many stores fail.
    const std::function<bool()> switchThrice = [&] {
        for (bool english : {false, true, false})
            storeLanguage(state, english);
        return told == std::vector<UnsavedSetting>{UnsavedSetting::Language};
    };
    EXPECT_TRUE(test::runWherePermissionsHold(dir.path(), switchThrice));
    QFile file(state.shell.configPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// The message names the setting and the file, in the language in force.
TEST(LanguageStore, TheMessagesNameTheSettingAndTheFile) {
    // Both settings in both languages: the DPI message contains "DPI" in either language, while
    // the language message uses "language" or "语言".
    for (bool english : {true, false})
        for (UnsavedSetting what : {UnsavedSetting::DpiLevel, UnsavedSetting::Language}) {
            const QString text = settingNotSavedMessage(what, "/x/config.ini", english);
            EXPECT_TRUE(text.contains("/x/config.ini")) << text.toStdString();
            EXPECT_TRUE(text.contains(what == UnsavedSetting::DpiLevel ? "DPI"
                                      : english                        ? "language"
                                                                       : "语言"))
                << text.toStdString();
        }
}

// The user's closes and a language switch ask about unsaved macros (a test
// answers); a signal's or the session's close asks nothing and saves nothing.
TEST_F(Dialog, UnsavedMacrosAreAskedAboutByTheUserButNotByASignal) {
    // The test answers Cancel to every question, so each user close or switch is refused, and
    // asked counts how many of them asked.
    dialog->attachMacroPage();
    MacroPage& page = MacroPage::of(state, dialog.get());
    int asked = 0;
    page.askUnsavedMacros = [&] {
        ++asked;
        return UnsavedMacrosChoice::Cancel;
    };
    dialog->loadMacros();
    const QByteArray english = readFile("Macro_EN.dat");
    {
        // Adding a second macro under the macros lock leaves the table different from the file on
        // disk, so it counts as unsaved.
        std::lock_guard lock(state.macros.lock);
        state.macros.slotAt(1) = newMacro(QStringLiteral("added"));
        state.macros.macroCount = 2;
    }
    // The window close, the tray exit and the language switch each ask once; after Cancel the
    // window stays open and in English with both macros.
    dialog->close();
    test::commandAction(dialog->menus().trayMenu, kTrayExitEnglish)->trigger();
    dialog->switchToChinese();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(state.shell.isEnglish, 1);
    EXPECT_EQ(state.macros.macroCount, 2);

    // This close neither asks nor saves: asked stays 3 and the English file keeps the bytes read
    // before the edit.
    dialog->closeProgramUnasked();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(readFile("Macro_EN.dat"), english);
}

TEST_F(Dialog, ALanguageSwitchEndsARecordingThatTheTitleShowedAwayFromThePage) {
    dialog->attachMacroPage();
    dialog->loadMacros();
    markMacrosSaved(state);
    MacroPage& page = MacroPage::of(state, dialog.get());
    int asked = 0;
    page.askUnsavedMacros = [&] {
        ++asked;
        return UnsavedMacrosChoice::Discard;
    };
    int live = 0;
    // keys stays a reference to the capture after ownership moves to the page, which then keeps
    // the object alive.
    auto capture = std::make_unique<test::FakeCapture>(true, &live);
    test::FakeCapture& keys = *capture;
    page.setKeyCapture(std::move(capture));
    // The macro page's controls are built and filled, and recording starts on that page, where the
    // normal title stays.
    createMacroControls(state, dialog.get(), dialog->view().layout(), {});
    refillMacroList(state);
    state.view.viewMode = kPageMacro;
    toggleRecording(state);
    ASSERT_TRUE(state.macroEditor.recording);
    EXPECT_EQ(dialog->windowTitle(), windowTitleFor(true)); // the page shows it
    keys.type(kCapturedKeyDown, 'Q');
    // The page is torn down mid-keystroke (Q down, not yet up), and showRecordingState then puts
    // the recording title on the main page.
    destroyMacroControls(state);
    state.view.viewMode = kPageMain;
    dialog->showRecordingState();
    EXPECT_EQ(dialog->windowTitle(), recordingTitleFor(true));
    keys.type(kCapturedKeyUp, 'Q');

    const QByteArray chinese = readFile("Macro_CN.dat");
    // The switch asks once, because of what was recorded; Discard stops the recording and the
    // capture exactly once and restores the title.
    dialog->switchToChinese();
    EXPECT_EQ(asked, 1); // what was recorded is not saved yet
    EXPECT_FALSE(state.macroEditor.recording);
    EXPECT_EQ(keys.stops, 1);
    EXPECT_EQ(dialog->windowTitle(), windowTitleFor(false));
    // A key typed after the stop adds nothing: one macro remains, equal byte for byte to the
    // Chinese file, which Discard left unchanged.
    keys.type(kCapturedKeyDown, 'E');
    ASSERT_EQ(state.macros.macroCount, 1);
    MacroTable file;
    ASSERT_TRUE(loadMacroFile(file, dir.filePath("Macro_CN.dat")));
    const MacroSlot shown = state.macros.snapshot(0);
    const MacroSlot stored = file.snapshot(0);
    EXPECT_EQ(std::memcmp(&shown, &stored, sizeof shown), 0);
    EXPECT_EQ(readFile("Macro_CN.dat"), chinese);
}

// Runs check on the first modal dialog or popup that opens, then closes it.
template <class Check> void whenOpened(Check check) {
    // The check is queued on a zero-delay timer, so it runs inside the event loop of the modal box
    // or popup that the call under test opens; it must be set up before that call, and closing the
    // widget ends that loop so the call returns.
    QTimer::singleShot(0, [check] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        // If nothing is open, the ASSERT returns from this lambda without closing anything.
        ASSERT_NE(w, nullptr);
        check(w);
        w->close();
    });
}

TEST_F(Dialog, AboutBoxShowsTheVersionAndOurNotice) {
    QStringList texts;
    QString title;
    // Only labels with text are kept, in the order findChildren returns them.
    whenOpened([&](QWidget* w) {
        title = w->windowTitle();
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                texts << l->text();
    });
    // sysCommand returns only after whenOpened has read the box and closed it, so title and texts
    // are filled by then.
    dialog->sysCommand(kSysCommandAbout);
    EXPECT_EQ(title, "About VUX_GMouse");
    EXPECT_EQ(texts, (QStringList{"VUX_GMouse Version 1.0", CAboutDlg::noticeLine()}));
}

TEST_F(Dialog, WindowMenuOffersTheAboutItem) {
    QStringList items;
    // Separators have no text worth checking, so only real items are collected; the About item
    // keeps its '&' mnemonic.
    whenOpened([&](QWidget* w) {
        for (QAction* a : w->actions())
            if (!a->isSeparator())
                items << a->text();
    });
    dialog->showWindowMenu(dialog->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(items.contains("&About VUX_GMouse...")) << items.join(", ").toStdString();
}

TEST_F(Dialog, AltSpaceAndARightClickOnTheHeaderOpenTheWindowMenu) {
    // The header point sits near the top of the window and the page point below it; only a right
    // click on the header may open the window menu.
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
    // The count is already 1 when sendEvent returns, so the menu opened and was closed by
    // whenOpened within that call.
    EXPECT_EQ(menus, 1);
    // A fresh whenOpened is needed, because the first one fired on the Alt+Space menu.
    whenOpened([&](QWidget*) { ++menus; });
    rightClick(header);
    EXPECT_EQ(menus, 2);
    // No timer is waiting here, so if a menu opened it would stay open; the null popup check
    // catches that.
    rightClick(page); // below the header: no menu, nothing waits
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(menus, 2);
}

} // namespace
} // namespace vux
