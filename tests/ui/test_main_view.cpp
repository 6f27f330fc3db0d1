// Pointer rules of the main window on a tiny skin: hover rows, presses,
// releases, page switches and the window commands they lead to.
#include "ui/MainView.h"

#include "device/CommandReports.h"
#include "engine/Indicator.h"
#include "macros/MacroFile.h"
#include "platform/Clock.h"
#include "platform/ini/IniFile.h"
#include "settings/ProfileExchange.h"
#include "settings/ProfileStore.h"
#include "state/AppState.h"
#include "tests/support/Files.h"
#include "tests/ui/TinySkin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace vux {
namespace {

using namespace vux::test;

// Each window command is recorded as a counter or a list entry instead of being carried out, so a
// test can count the repaints, moves and other commands that a pointer event caused. Because
// widget() returns nullptr, no real window is needed.
struct FakeHost : MainWindowHost {
    int repaints = 0;
    std::vector<QRegion> regionRepaints;
    int moves = 0;
    int minimised = 0;
    int trays = 0;
    int chinese = 0;
    int english = 0;
    std::vector<QUrl> pages;
    QStringList messages;
    int closes = 0;

    QWidget* widget() override { return nullptr; }
    void repaintWindow() override { ++repaints; }
    void repaintRegion(const QRegion& r) override { regionRepaints.push_back(r); }
    void startWindowMove() override { ++moves; }
    void minimise() override { ++minimised; }
    void hideToTray() override { ++trays; }
    void switchToChinese() override { ++chinese; }
    void switchToEnglish() override { ++english; }
    void openWebPage(const QUrl& url) override { pages.push_back(url); }
    void showMessage(const QString& text) override { messages << text; }
    // askYesNo logs every question and returns the fixed answerYes, so one test can drive both the
    // No and the Yes branch of a command that asks first.
    QStringList questions;
    bool answerYes = false;
    bool askYesNo(const QString& text) override {
        questions << text;
        return answerYes;
    }
    void closeProgram() override { ++closes; }
};

// Each test gets a fresh temporary folder, AppState, host and view. The members are built in the
// order they are declared, so state and host exist before view is built with references to them.
// Moving view above either of them would hand it unbuilt objects.
class Pointer : public ::testing::Test {
protected:
    QTemporaryDir dir;
    AppState state;
    FakeHost host;
    MainView view{state, host};
    // The hooks in SetUp only count here, so no worker starts and the running flags change only
    // through the view or the test itself.
    int blinkStarts = 0;
    int animStarts = 0;

    // Swapping in tinyLayout gives every row a known rectangle. The config path points into the
    // temporary folder, so profile reads and writes never touch a real file. Profile 1 and English
    // are the starting point that the tab and reset tests build on.
    void SetUp() override {
        guiApp();
        view.layout() = tinyLayout();
        state.shell.configPath = dir.filePath("config.ini");
        state.shell.currentProfile = 1;
        state.shell.isEnglish = 1;
        state.hooks.startBlink = [this] { ++blinkStarts; };
        state.hooks.startAnimation = [this] { ++animStarts; };
    }
    // The centre of a row.
    static QPoint at(const SkinRect& r) { return {r.x + 2, r.y + 2}; }
    // Each helper returns the point two pixels right and below a row's top-left corner. It falls
    // inside only if the row is wider and taller than two pixels, because the right and bottom
    // edges are outside a row.
    QPoint mainRow(int i) const { return at(view.layout().mainRects[i]); }
    QPoint advanceRow(int i) const { return at(view.layout().advanceRects[i]); }
    QPoint colorRow(int i) const { return at(view.layout().colorRects[i]); }
    // The tests treat this point, near the right edge at height 50, as outside every row of
    // tinyLayout on all three pages. The drag test relies on that.
    static QPoint empty() { return {kSkinW - 2, 50}; }

    // Moving first makes the hover state match the press point, as a real pointer would. Down and
    // up then follow at the same spot, so commands that act on release fire.
    void click(QPoint p) {
        view.mouseMove(p);
        view.leftButtonDown(p);
        view.leftButtonUp(p);
    }
    // The button stays down here, which lets tests check what happens on press alone, such as
    // drags and release-only rows.
    void press(QPoint p) {
        view.mouseMove(p);
        view.leftButtonDown(p);
    }
    // The flags and the level are written straight into the profile, bypassing the view's rules,
    // so a case can start from any combination.
    void setLevels(std::array<int, 4> enabled, int level) {
        for (int j = 0; j < 4; ++j)
            state.profile.dpiEnabled[j] = static_cast<uint8_t>(enabled[j]);
        state.profile.dpiLevel = level;
    }
    // The flags are copied out as ints so they compare directly with a std::array<int, 4> of
    // expected values.
    std::array<int, 4> levels() const {
        std::array<int, 4> e{};
        for (int j = 0; j < 4; ++j)
            e[j] = state.profile.dpiEnabled[j];
        return e;
    }
};

// hitTest returns the first row from 0 to the last index whose half-open rectangle holds the
// point, or 255 for none. The point (14, 14) lies in row 0 (10..14) and in row 1 (12..21), and the
// lower index wins. At (15, 14), 15 equals 10 + 5, which is outside row 0. A last index of 0
// checks only row 0, so (21, 21) misses.
TEST_F(Pointer, HitTestTakesTheFirstRowAndHonoursTheEdges) {
    std::array<SkinRect, 3> table{SkinRect{10, 10, 5, 5}, SkinRect{12, 12, 10, 10},
                                  SkinRect{0, 0, 0, 0}};
    EXPECT_EQ(hitTest({10, 10}, table, 2), 0);
    EXPECT_EQ(hitTest({14, 14}, table, 2), 0); // overlap: lowest row
    EXPECT_EQ(hitTest({15, 14}, table, 2), 1); // x + width is outside row 0
    EXPECT_EQ(hitTest({21, 21}, table, 2), 1);
    EXPECT_EQ(hitTest({22, 21}, table, 2), 255);
    EXPECT_EQ(hitTest({0, 0}, table, 2), 255);  // a zero rectangle holds nothing
    EXPECT_EQ(hitTest({14, 14}, table, 99), 0); // a last row beyond the table is safe
    EXPECT_EQ(hitTest({21, 21}, table, 0), 255);
}

// Leaving the window resets all three hover indices and repaints once for each table that had a
// lit row. Main row 20 lights all three tables, so the count goes up by 3. A second leave finds
// nothing lit and adds nothing.
TEST_F(Pointer, LeavingTheWindowClearsTheHoverLook) {
    view.mouseMove(mainRow(20)); // lights rows of all three tables
    ASSERT_EQ(state.view.hotMain, 20);
    const int base = host.repaints;
    view.mouseLeave();
    EXPECT_EQ(state.view.hotMain, kNoRow);
    EXPECT_EQ(state.view.hotColor, kNoRow);
    EXPECT_EQ(state.view.hotAdvanced, kNoRow);
    EXPECT_EQ(host.repaints, base + 3);
    view.mouseLeave(); // nothing lit: nothing to repaint
    EXPECT_EQ(host.repaints, base + 3);
    // Coming back over the same row lights it again.
    view.mouseMove(mainRow(20));
    EXPECT_EQ(state.view.hotMain, 20);
    EXPECT_EQ(host.repaints, base + 6);
}

// The repaint count rises by one for each table whose hot row changes. Moving from the empty spot
// to row 5 adds 1, and moving within row 5 adds 0. Row 20 then changes main (5 to 20), colour (255
// to 0) and advanced (255 to 0), for a total of base + 4.
TEST_F(Pointer, MovesRepaintOncePerTableWhoseRowChanged) {
    view.mouseMove(empty());
    const int base = host.repaints;
    view.mouseMove(mainRow(5));
    EXPECT_EQ(host.repaints, base + 1);
    view.mouseMove(mainRow(5) + QPoint(1, 1)); // within the row
    EXPECT_EQ(host.repaints, base + 1);
    // Main row 20 and colour row 0 share a cell: two tables change.
    view.mouseMove(mainRow(20));
    EXPECT_EQ(state.view.hotMain, 20);
    EXPECT_EQ(state.view.hotColor, 0);
    EXPECT_EQ(state.view.hotAdvanced, 0);
    EXPECT_EQ(host.repaints, base + 4);
}

// A black mask is saved and named, and the name edit box is placed at x 0..20, y 40..50 (left,
// top, right, bottom corners) before the shape is built. Clicking main row 10 opens the macro
// page, where main row 70 lights nothing. The last region repaint must leave out the point (5, 45)
// inside the edit box and cover (50, 45).
TEST_F(Pointer, MacroPageIgnoresMainPageRowsAndSparesTheControls) {
    QImage mask = flat(qRgb(0, 0, 0));
    ASSERT_TRUE(mask.save(dir.filePath("mask.png")));
    state.shell.maskPath = dir.filePath("mask.png");
    view.layout().nameEditRect = {0, 40, 20, 50};
    view.buildShape();
    click(mainRow(10));
    ASSERT_EQ(state.view.viewMode, 1);
    host.regionRepaints.clear();
    view.mouseMove(mainRow(70));
    EXPECT_EQ(state.view.hotMain, 255);
    ASSERT_FALSE(host.regionRepaints.empty());
    EXPECT_FALSE(host.regionRepaints.back().contains(QPoint(5, 45)));
    EXPECT_TRUE(host.regionRepaints.back().contains(QPoint(50, 45)));
}

// buttonHeld marks the pressed look only while a row is pressed. A press on an empty place leaves
// it at 0.
TEST_F(Pointer, PressedLookLastsUntilRelease) {
    press(mainRow(5));
    EXPECT_EQ(state.view.buttonHeld, 1);
    view.leftButtonUp(mainRow(5));
    EXPECT_EQ(state.view.buttonHeld, 0);
    press(empty());
    EXPECT_EQ(state.view.buttonHeld, 0);
}

// One row of the table: the four enable flags and the current level before the click, the level
// index clicked (main row 46 + toggled), and the flags and level expected after.
struct ToggleCase {
    const char* name;
    std::array<int, 4> enabled;
    int level;
    int toggled;
    std::array<int, 4> enabledAfter;
    int levelAfter;
};

class DpiToggle : public Pointer, public ::testing::WithParamInterface<ToggleCase> {};

// Clicking a level flips its flag, with two rules. The last enabled level can never be turned off.
// Turning off the current level moves the level to the next enabled one, wrapping past 3 to 0. For
// example, {1, 0, 0, 1} at level 3 with 3 switched off finds nothing after 3, wraps, and lands on
// 0.
TEST_P(DpiToggle, KeepsOneLevelEnabledAndTheCurrentLevelOnAnEnabledOne) {
    const ToggleCase& c = GetParam();
    setLevels(c.enabled, c.level);
    click(mainRow(46 + c.toggled));
    EXPECT_EQ(levels(), c.enabledAfter);
    EXPECT_EQ(state.profile.dpiLevel, c.levelAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DpiToggle,
    ::testing::Values(ToggleCase{"EnableDisabled", {1, 0, 0, 0}, 0, 2, {1, 0, 1, 0}, 0},
                      ToggleCase{"DisableOther", {1, 0, 1, 0}, 0, 2, {1, 0, 0, 0}, 0},
                      ToggleCase{"DisableCurrentMovesOn", {1, 0, 1, 0}, 0, 0, {0, 0, 1, 0}, 2},
                      ToggleCase{"DisableLastIsRefused", {0, 0, 1, 0}, 2, 2, {0, 0, 1, 0}, 2},
                      ToggleCase{"MovesOnWrapping", {1, 0, 0, 1}, 3, 3, {1, 0, 0, 0}, 0},
                      ToggleCase{"AllEnabled", {1, 1, 1, 1}, 1, 1, {1, 0, 1, 1}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The first click moves the level from 0 to 2. Level 2 is then the only enabled one, so the second
// click is refused and both the flags and the level stay as they are.
TEST_F(Pointer, DisablingTheCurrentLevelThenTheNextIsRefused) {
    setLevels({1, 0, 1, 0}, 0);
    click(mainRow(46));
    EXPECT_EQ(state.profile.dpiLevel, 2);
    click(mainRow(48));
    EXPECT_EQ(levels(), (std::array<int, 4>{0, 0, 1, 0}));
    EXPECT_EQ(state.profile.dpiLevel, 2);
}

// Main rows 54..57 select levels 0..3, and a disabled level is refused. Rows 67 and 79 each store
// a step value in dpiSet and record the clicked row in dpiArea for their level. Rows 41 and 42 set
// the wheel status to 0 and 1.
TEST_F(Pointer, SelectorsStepsAndWheel) {
    setLevels({0, 1, 0, 0}, 1);
    click(mainRow(54)); // level 0 disabled: refused
    EXPECT_EQ(state.profile.dpiLevel, 1);
    state.profile.dpiEnabled[3] = 1;
    click(mainRow(57));
    EXPECT_EQ(state.profile.dpiLevel, 3);
    click(mainRow(67));
    EXPECT_EQ(state.profile.dpiSet[1], 2);
    EXPECT_EQ(state.derived.dpiArea[1], 67);
    click(mainRow(79));
    EXPECT_EQ(state.profile.dpiSet[3], 4);
    EXPECT_EQ(state.derived.dpiArea[3], 79);
    click(mainRow(42));
    EXPECT_EQ(state.profile.wheelStatus, 1);
    click(mainRow(41));
    EXPECT_EQ(state.profile.wheelStatus, 0);
}

// Main row 10 opens the macro page. Advance rows 31 and 32 step the fire time up and down by 1,
// kept within 0..300. Clicking the bar (advance row 30) maps the click's offset from the bar's
// left edge onto 0..300. So the left edge gives 0, and the last pixel inside the bar gives 297,
// not 300.
TEST_F(Pointer, FireTimeTrackAndItsBounds) {
    click(mainRow(10));
    const SkinRect bar = view.layout().advanceRects[30];
    struct Case {
        int before;
        QPoint point;
        int after;
    };
    for (Case c : {Case{120, advanceRow(32), 119}, Case{0, advanceRow(32), 0},
                   Case{299, advanceRow(31), 300}, Case{300, advanceRow(31), 300},
                   Case{77, QPoint(bar.x, bar.y + 1), 0},
                   Case{77, QPoint(bar.x + bar.width - 1, bar.y + 1), 297},
                   Case{77, QPoint(bar.x + 50, bar.y + 1), 148}}) {
        // The fire time is set before each click, so every case is independent of the one before
        // it.
        state.profile.fireTime = c.before;
        click(c.point);
        EXPECT_EQ(state.profile.fireTime, c.after) << "from " << c.before << " at " << c.point.x();
    }
}

// On the macro page, advance row 8 + n sets the pointer speed to n, and rows 18 and 27 give wheel
// speeds 0 and 9. Row 7 toggles the macro mode on each click. Row 28 is a row without a role, so
// it neither acts nor starts a window drag.
TEST_F(Pointer, MacroPageSettings) {
    click(mainRow(10));
    click(advanceRow(8 + 7));
    EXPECT_EQ(state.profile.pointerSpeed, 7);
    click(advanceRow(18));
    EXPECT_EQ(state.profile.wheelSpeed, 0);
    click(advanceRow(27));
    EXPECT_EQ(state.profile.wheelSpeed, 9);
    click(advanceRow(7));
    EXPECT_EQ(state.profile.macroMode, 1);
    click(advanceRow(7));
    EXPECT_EQ(state.profile.macroMode, 0);
    click(advanceRow(28)); // rows 28, 29 and 33 do nothing
    EXPECT_EQ(host.moves, 0);
}

// Main rows 9, 10 and 11 show pages 0, 1 and 2. Entering page 2 calls startAnimation only while
// animRunning is 0, then sets it to 1. Entering page 0 does the same with startBlink and
// blinkRunning. Clicking the tab of the page already shown starts nothing.
TEST_F(Pointer, PageSwitchesStartEachWorkerOnlyWhenNoneRuns) {
    click(mainRow(11));
    EXPECT_EQ(state.view.viewMode, 2);
    EXPECT_EQ(animStarts, 1);
    EXPECT_EQ(state.indicator.animRunning, 1);
    click(mainRow(11)); // the page's own tab
    click(mainRow(10));
    EXPECT_EQ(state.view.viewMode, 1);
    click(mainRow(11)); // back while the first preview still runs
    EXPECT_EQ(animStarts, 1);
    // The hook here only counts, so the test clears the flag itself, standing in for a worker that
    // has ended.
    state.indicator.animRunning = 0; // that worker has ended
    click(mainRow(10));
    click(mainRow(11));
    EXPECT_EQ(animStarts, 2);

    state.shell.blinkRunning = 1;
    click(mainRow(9));
    EXPECT_EQ(state.view.viewMode, 0);
    EXPECT_EQ(blinkStarts, 0);
    click(mainRow(10));
    state.shell.blinkRunning = 0;
    click(mainRow(9));
    EXPECT_EQ(blinkStarts, 1);
    EXPECT_EQ(state.shell.blinkRunning, 1);
    click(mainRow(9));
    EXPECT_EQ(blinkStarts, 1);
}

// A press outside every row starts a window move on each of the three pages. A press on any row
// does not, even on a row with no command.
TEST_F(Pointer, EmptyPlacesDragTheWindow) {
    press(empty());
    EXPECT_EQ(host.moves, 1);
    click(mainRow(11));
    press(colorRow(4)); // a row without a role still is a row
    EXPECT_EQ(host.moves, 1);
    press(empty());
    EXPECT_EQ(host.moves, 2);
    click(mainRow(10));
    press(empty());
    EXPECT_EQ(host.moves, 3);
    press(mainRow(4)); // header row on the macro page
    EXPECT_EQ(host.moves, 3);
}

// On the light page, colour rows 0..3 set the LED status to the row's index, whatever order they
// are clicked in.
TEST_F(Pointer, LightModes) {
    click(mainRow(11));
    for (int mode : {3, 0, 2, 1}) {
        click(colorRow(mode));
        EXPECT_EQ(state.profile.ledStatus, mode);
    }
}

// Only Config3 and CurConfig=1 are in the file. Main row 3 + n shows profile n. Its values are
// loaded into the profile, while CurConfig in the file stays 1.
TEST_F(Pointer, ProfileTabsLoadWithoutApplying) {
    QFile config(state.shell.configPath);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[Init]\r\nCurConfig=1\r\n[Config3]\r\nWHEEL_STATUS=1\r\nFIRE_TIME=120\r\n");
    config.close();
    click(mainRow(6));
    EXPECT_EQ(state.shell.currentProfile, 3);
    EXPECT_EQ(state.profile.wheelStatus, 1);
    EXPECT_EQ(state.profile.fireTime, 120);
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_TRUE(config.readAll().contains("CurConfig=1")) << "nothing is applied";
}

// Profile 1: level 1 of DPI steps 1, 2, 4, 0 with level 3 (index 2) off;
// profile 2: level 0 of steps 3, 3, 3, 3, all on.
constexpr const char* kTwoProfiles = "[Config1]\r\nK1=1\r\nDPI_LEVEL=1\r\nDPI_SET1=1\r\n"
                                     "DPI_SET2=2\r\nDPI_SET3=4\r\nDPI_SET4=0\r\n"
                                     "DPI_SET_EN1=1\r\nDPI_SET_EN2=1\r\nDPI_SET_EN3=0\r\n"
                                     "DPI_SET_EN4=1\r\n"
                                     "[Config2]\r\nK1=1\r\nDPI_LEVEL=0\r\nDPI_SET1=3\r\n"
                                     "DPI_SET2=3\r\nDPI_SET3=3\r\nDPI_SET4=3\r\n"
                                     "DPI_SET_EN1=1\r\nDPI_SET_EN2=1\r\nDPI_SET_EN3=1\r\n"
                                     "DPI_SET_EN4=1\r\n";

// The hide-to-tray button stores only the applied profile's DPI level in
// profile 6 and brings the window back on the applied profile, whatever tab
// was shown or imported meanwhile.
TEST_F(Pointer, HidingToTheTrayKeepsTheAppliedProfile) {
    // applied is the profile loaded and applied before the click, shown is the tab clicked
    // afterwards, and config6Level is the DPI level expected in Config6 and in the profile
    // afterwards.
    struct Case {
        const char* name;
        int applied;
        int shown;
        bool importLevel2; // a file with DPI_LEVEL=2 is imported, not applied
        int config6Level;
    };
    const Case cases[] = {
        {"same tab", 1, 1, false, 1},
        {"other tab", 1, 2, false, 1},
        {"other tab applied", 2, 1, false, 0},
        {"import without apply", 1, 1, true, 1},
    };
    const QString exchange = dir.filePath("exchange.ini");
    writeBytes(exchange, "[Config7]\r\nK1=1\r\nDPI_LEVEL=2\r\nDPI_SET_EN1=1\r\n"
                         "DPI_SET_EN2=1\r\nDPI_SET_EN3=0\r\nDPI_SET_EN4=1\r\n");
    // The config file is rewritten for each case, so the Config6 written by one case's tray click
    // does not carry over to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(state.shell.configPath, kTwoProfiles);
        state.shell.currentProfile = c.applied;
        // Loading and then applying fixes which profile is in force before another tab is shown.
        loadUserProfile(state, c.applied);
        applySettings(state);
        click(mainRow(3 + c.shown));
        EXPECT_EQ(state.shell.currentProfile, c.shown);
        if (c.importLevel2) {
            ASSERT_EQ(importProfileFile(state, exchange), ImportResult::Loaded);
            EXPECT_EQ(state.profile.dpiLevel, 0) << "a level that is off is never in force";
        }
        const int trays = host.trays;
        // Main row 2 hides to the tray. The expectations below require Config6 to hold the applied
        // profile's DPI level and the profile in force to be the applied one again.
        click(mainRow(2));
        EXPECT_EQ(host.trays, trays + 1);
        EXPECT_EQ(ini::readString(state.shell.configPath, "Config6", "DPI_LEVEL", 5),
                  QString::number(c.config6Level));
        EXPECT_EQ(state.shell.currentProfile, c.applied);
        EXPECT_EQ(state.profile.dpiLevel, c.config6Level);
        // The restored level must point at an enabled entry. dpiLevelIndex maps the level to the
        // array index that is checked.
        EXPECT_EQ(state.profile.dpiEnabled[dpiLevelIndex(state.profile.dpiLevel)], 1);
        // dpiSet[0] tells the two profiles apart: it is step 1 in profile 1 and step 3 in profile
        // 2.
        EXPECT_EQ(state.profile.dpiSet[0], c.applied == 1 ? 1 : 3);
    }
}

// A tab whose section is missing shows the factory profile of its number,
// never all zeros (no left click, no DPI level).
TEST_F(Pointer, AProfileTabWithoutItsSectionShowsItsFactoryProfile) {
    // Only a CfgReset3 section exists, with no Config sections at all. Tab 3 takes its values from
    // CfgReset3. Tab 1 must still get a left click on key 1, fire time 50 and an enabled first DPI
    // level.
    writeBytes(state.shell.configPath,
               "[CfgReset3]\r\nK1=1\r\nK2=2\r\nFIRE_TIME=77\r\nDPI_SET_EN2=1\r\n"
               "DPI_LEVEL=1\r\n");
    click(mainRow(6));
    EXPECT_EQ(state.shell.currentProfile, 3);
    EXPECT_EQ(state.profile.fireTime, 77);
    EXPECT_EQ(state.profile.keyFunc[1], 2);
    click(mainRow(4));
    EXPECT_EQ(state.shell.currentProfile, 1);
    EXPECT_EQ(state.profile.keyFunc[0], 1);
    EXPECT_EQ(state.profile.fireTime, 50);
    EXPECT_EQ(state.profile.dpiEnabled[0], 1);
}

// The reset asks first; No changes no file, Yes keeps the replaced files as .bak.
TEST_F(Pointer, ResetAsksAndKeepsTheReplacedFiles) {
    // The folder holds the config and the user macro file with known bytes. The default macro file
    // sits in skins/INI_EN, a subfolder, so it is not counted among the files.
    state.shell.userFolder = dir.path();
    state.shell.skinsFolder = dir.filePath("skins");
    ASSERT_TRUE(QDir(dir.path()).mkpath("skins/INI_EN"));
    writeBytes(dir.filePath("skins/INI_EN/defMacro.dat"), "[Macros]\r\nmacroNum=0\r\n");
    const QString macros = userMacroFilePath(state);
    const QByteArray config = "[Init]\r\nCurConfig=1\r\n[Config1]\r\nK1=1\r\nFIRE_TIME=99\r\n";
    const QByteArray macroBytes = "[Macros]\r\nmacroNum=2\r\n";
    writeBytes(state.shell.configPath, config);
    writeBytes(macros, macroBytes);

    // Main row 16 is the reset. On No there is one question and the folder still holds 2 files
    // with unchanged bytes. On Yes there are 2 questions in total, the 2 replaced files are kept
    // as .bak (4 files), and Config1's fire time becomes 50. No message is shown in either branch.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        host.answerYes = yes;
        click(mainRow(16));
        EXPECT_EQ(host.questions.size(), yes ? 2 : 1);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), yes ? 4 : 2);
        EXPECT_EQ(fileBytes(state.shell.configPath) == config, !yes);
        EXPECT_EQ(fileBytes(macros) == macroBytes, !yes);
    }
    EXPECT_EQ(fileBytes(state.shell.configPath + ".bak"), config);
    EXPECT_EQ(fileBytes(macros + ".bak"), macroBytes);
    EXPECT_EQ(ini::readString(state.shell.configPath, "Config1", "FIRE_TIME", 5), "50");
    EXPECT_TRUE(host.messages.isEmpty());
}

// Main rows 12 and 13 minimise and hide to the tray, and each clears the main hover row. Rows 17
// and 18 switch the language. Row 19 opens README.md under the application folder as a local file.
TEST_F(Pointer, HeaderCommands) {
    click(mainRow(12));
    EXPECT_EQ(host.minimised, 1);
    EXPECT_EQ(state.view.hotMain, 255);
    click(mainRow(13));
    EXPECT_EQ(host.trays, 1);
    EXPECT_EQ(state.view.hotMain, 255);
    click(mainRow(17));
    click(mainRow(18));
    EXPECT_EQ(host.chinese, 1);
    EXPECT_EQ(host.english, 1);
    click(mainRow(19));
    ASSERT_EQ(host.pages.size(), 1u);
    EXPECT_EQ(host.pages[0], helpPage(state.shell.appFolder));
    EXPECT_TRUE(host.pages[0].isLocalFile());
    EXPECT_TRUE(host.pages[0].path().endsWith(QStringLiteral("/README.md")));
    // Release rows act on release only.
    press(mainRow(12));
    EXPECT_EQ(host.minimised, 1);
}

// Main row 27 is used here: a click on it closes an open menu and records 27 as the slot being
// edited.
TEST_F(Pointer, PressOnTheMainPageClosesAnOpenMenu) {
    state.shell.menuOpen = 1;
    click(mainRow(27));
    EXPECT_EQ(state.shell.menuOpen, 0);
    EXPECT_EQ(state.shell.editSlot, 27);
}

} // namespace
} // namespace vux

namespace vux {
namespace {

// The layouts are loaded from a folder that holds only the pictures, then tinyLayout restores
// known rectangles. The first frame on a page decodes that page's pictures, and the main page's
// DPI knob with them. The macro page's pictures stay empty until that page is shown.
TEST_F(Pointer, PicturesAreDecodedOncePerSkinLoadWhenTheirPageFirstShows) {
    state.shell.skinsFolder = dir.path();
    const QStringList mainFiles{"main_normal.jpg", "main_over.jpg", "main_down.jpg",
                                "dpi_slider.jpg"};
    for (const QString& name : mainFiles + QStringList{"advanced_normal.jpg"})
        ASSERT_TRUE(flat(qRgb(0, 0, 0), 16, 16).save(dir.filePath(name), "JPG"));
    view.loadSkinLayouts();
    view.layout() = tinyLayout();
    view.composeFrame();
    EXPECT_FALSE(view.pictures().pages[0].normal.isNull());
    EXPECT_FALSE(view.pictures().dpiKnob.isNull());
    EXPECT_TRUE(view.pictures().pages[1].normal.isNull()) << "the macro page has not shown yet";
    // Kept: later paints do not read the files again.
    for (const QString& name : mainFiles)
        QFile::remove(dir.filePath(name));
    // The files are deleted before this frame, so the pictures surviving it shows that they are
    // cached rather than read again.
    view.composeFrame();
    EXPECT_FALSE(view.pictures().pages[0].normal.isNull());
    state.view.viewMode = 1;
    view.composeFrame();
    EXPECT_FALSE(view.pictures().pages[1].normal.isNull());
    // A new skin load forgets them.
    view.loadSkinLayouts();
    state.view.viewMode = 0;
    view.composeFrame();
    EXPECT_TRUE(view.pictures().pages[0].normal.isNull());
}

} // namespace
} // namespace vux

namespace vux {
namespace {

// A clock whose sleeps end at once (or on stop), so the real workers run
// through their phases quickly on their own threads.
class QuickClock : public Clock {
public:
    // now() always returns the same point. sleepUntil only yields and reports false once a stop is
    // requested, so the workers loop quickly and end when stopped.
    TimePoint now() const override { return {}; }
    bool sleepUntil(TimePoint, std::stop_token stop) override {
        std::this_thread::yield();
        return !stop.stop_requested();
    }
};

// The hooks start the real blinkLoop and animationLoop on jthreads, and frames are composed
// between page switches while those workers run. driverActive 1 then lets leaving both pages end
// both workers. After the join, the running flags must be 0 and blinkOn 1. At least one worker of
// each kind starts; the exact count depends on the timing of the flags.
TEST_F(Pointer, PageSwitchesWithRealWorkersWhilePainting) {
    QuickClock clock;
    state.platform.clock = &clock;
    state.derived.driverActive = 0; // the prompt blinks while the main page shows
    state.derived.firstHostButton = 2;
    state.derived.ledInForce = 1;
    std::vector<std::jthread> workers;
    std::atomic<int> started{0};
    state.hooks.startBlink = [&] {
        ++started;
        workers.emplace_back([this](std::stop_token stop) { blinkLoop(state, stop); });
    };
    state.hooks.startAnimation = [&] {
        ++started;
        workers.emplace_back([this](std::stop_token stop) { animationLoop(state, stop); });
    };
    view.setFonts({});
    for (int round = 0; round < 5; ++round) {
        click(mainRow(11)); // preview starts
        view.composeFrame();
        click(mainRow(10));
        view.composeFrame();
        click(mainRow(9)); // blink starts when none runs
        view.composeFrame();
    }
    state.derived.driverActive = 1;
    click(mainRow(10)); // leaving both pages ends both kinds of worker
    // The running flags are checked only after every worker has returned, so they are not read
    // while a worker may still change them.
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(state.indicator.animRunning, 0);
    EXPECT_EQ(state.shell.blinkRunning, 0);
    EXPECT_EQ(state.indicator.blinkOn, 1);
    EXPECT_GE(started.load(), 2);
}

} // namespace
} // namespace vux
