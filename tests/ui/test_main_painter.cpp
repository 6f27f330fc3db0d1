// Composition of the main window's frame, checked with pixel probes on a tiny
// skin of flat colours.
#include "ui/MainPainter.h"

#include "macros/MacroFile.h"
#include "state/AppState.h"
#include "tests/ui/TinySkin.h"

#include <gtest/gtest.h>

namespace vux {
namespace {

using namespace vux::test;

// The tiny skin paints each row as a flat colour, normal, over or down, taken from the picture of
// its page, so a single pixel shows how a row was drawn.
class Composition : public ::testing::Test {
protected:
    AppState state;
    SkinLayout layout = tinyLayout();
    SkinPictures pictures = tinyPictures();
    SkinFonts fonts;
    MacroPageStatus macroPage;
    QImage frame;

    void SetUp() override {
        guiApp();
        state.shell.isEnglish = 1;
        state.shell.currentProfile = 1;
        state.profile.dpiLevel = 0;
        state.profile.dpiEnabled[0] = 1;
        state.profile.fireTime = 0;
        // Level j's knob stands on the row 60 + 5j, the first of its five step rows: rows 60, 65,
        // 70 and 75.
        for (int j = 0; j < kDpiLevelCount; ++j)
            state.derived.dpiArea[j] = 60 + 5 * j;
        // The pointer is over no probed row and, as the resting test shows, no row is drawn
        // hovered.
        state.view.hotMain = 255;
        state.view.hotColor = 255;
        state.view.hotAdvanced = 255;
    }
    // Composes again and then reads 2 pixels in from the rectangle's top-left corner, well inside
    // the row.
    QRgb probe(const SkinRect& r) {
        compose();
        return frame.pixel(r.x + 2, r.y + 2);
    }
    QRgb mainRow(int i) { return probe(layout.mainRects[i]); }
    void compose() { composeFrame(state, layout, pictures, fonts, macroPage, frame); }
    int page() const { return state.view.viewMode; }
};

// Levels 0 and 2 are enabled, so their flag rows 46 and 48 are down and level 1's row 47 is
// normal. Profile 1's tab is row 4 and the level-0 marker row 80.
TEST_F(Composition, RestingMainPageShowsOnlyTheFixedSelections) {
    state.profile.dpiEnabled[2] = 1;
    compose();
    auto at = [&](int i) {
        return frame.pixel(layout.mainRects[i].x + 2, layout.mainRects[i].y + 2);
    };
    EXPECT_EQ(at(4), downOf(0));  // profile 1's tab
    EXPECT_EQ(at(9), downOf(0));  // the page's tab
    EXPECT_EQ(at(18), downOf(0)); // English in force
    EXPECT_EQ(at(17), normalOf(0));
    EXPECT_EQ(at(80), downOf(0)); // marker of level 0
    EXPECT_EQ(at(81), normalOf(0));
    EXPECT_EQ(at(46), downOf(0)); // enabled levels
    EXPECT_EQ(at(47), normalOf(0));
    EXPECT_EQ(at(48), downOf(0));
    EXPECT_EQ(at(41), downOf(0)); // wheel choice 0
    EXPECT_EQ(at(42), normalOf(0));
    for (int i : {0, 2, 3, 5, 10, 11, 12, 25, 30, 90, 97})
        EXPECT_EQ(at(i), normalOf(0)) << "row " << i;
    for (int j = 0; j < kDpiLevelCount; ++j)
        EXPECT_EQ(at(60 + 5 * j), kKnob) << "level " << j;
}

// Row 5 under the pointer is drawn over, while the button is held down, and over again once it is
// released.
TEST_F(Composition, HoverShowsOverAndHoldingShowsDown) {
    state.view.hotMain = 5;
    EXPECT_EQ(mainRow(5), overOf(0));
    state.view.buttonHeld = 1;
    EXPECT_EQ(mainRow(5), downOf(0));
    state.view.buttonHeld = 0;
    EXPECT_EQ(mainRow(5), overOf(0));
    // A main-page row outside the header follows the same rule.
    state.view.hotMain = 85;
    EXPECT_EQ(mainRow(85), overOf(0));
}

// Profile 3's tab, row 6, is in force and stays down even under the pointer; profile 1's tab, row
// 4, shows over only when hovered.
TEST_F(Composition, ProfileTabInForceStaysPressedUnderThePointer) {
    state.shell.currentProfile = 3;
    state.view.hotMain = 6;
    EXPECT_EQ(mainRow(6), downOf(0));
    EXPECT_EQ(mainRow(4), normalOf(0));
    state.view.hotMain = 4;
    EXPECT_EQ(mainRow(4), overOf(0));
}

// Each level's chosen step moves its knob within its five rows; for example level 1 at step 4 puts
// the knob on row 65 + 4 = 69, and the other four rows are drawn normal.
TEST_F(Composition, KnobOfEachLevelSitsOnItsChosenStep) {
    const int steps[kDpiLevelCount] = {0, 4, 2, 3};
    for (int j = 0; j < kDpiLevelCount; ++j)
        state.derived.dpiArea[j] = 60 + 5 * j + steps[j];
    compose();
    for (int j = 0; j < kDpiLevelCount; ++j)
        for (int s = 0; s < kDpiStepCount; ++s) {
            const SkinRect& r = layout.mainRects[60 + 5 * j + s];
            EXPECT_EQ(frame.pixel(r.x + 2, r.y + 2), s == steps[j] ? kKnob : normalOf(0))
                << "level " << j << " step " << s;
        }
}

// Rows 80 to 83 mark the levels; only the current level's row is down.
TEST_F(Composition, MarkerFollowsTheCurrentLevel) {
    for (int level = 0; level < kDpiLevelCount; ++level) {
        state.profile.dpiLevel = level;
        compose();
        for (int k = 0; k < kDpiLevelCount; ++k) {
            const SkinRect& r = layout.mainRects[80 + k];
            EXPECT_EQ(frame.pixel(r.x + 2, r.y + 2), k == level ? downOf(0) : normalOf(0));
        }
    }
}

// Wheel choice 1 presses row 42 and releases row 41.
TEST_F(Composition, WheelChoice) {
    state.profile.wheelStatus = 1;
    EXPECT_EQ(mainRow(42), downOf(0));
    EXPECT_EQ(mainRow(41), normalOf(0));
}

// With the driver not running, button 3's row 92 switches between over and down as the blink phase
// changes. A hovered label, row 30, lights row 95 and leaves row 92 normal.
TEST_F(Composition, PromptedButtonBlinksBetweenItsLooks) {
    state.derived.driverActive = 0;
    state.derived.firstHostButton = 3;
    state.indicator.blinkOn = 1;
    EXPECT_EQ(mainRow(92), overOf(0));
    state.indicator.blinkOn = 0;
    EXPECT_EQ(mainRow(92), downOf(0));
    EXPECT_EQ(mainRow(91), normalOf(0));
    // A label under the pointer wins over the prompt.
    state.view.hotMain = 30;
    compose();
    EXPECT_EQ(frame.pixel(layout.mainRects[95].x + 2, layout.mainRects[95].y + 2), overOf(0));
    EXPECT_EQ(frame.pixel(layout.mainRects[92].x + 2, layout.mainRects[92].y + 2), normalOf(0));
}

// With the blink off, the number is replaced by spaces, two in English and one in Chinese; once
// the driver runs, the blink does not matter.
TEST_F(Composition, StatusLineBlinksTheButtonNumber) {
    EXPECT_EQ(statusText(true, false, 3, true),
              QStringLiteral("Setup done: click mouse button [3] to start the driver"));
    EXPECT_EQ(statusText(true, false, 3, false),
              QStringLiteral("Setup done: click mouse button [  ] to start the driver"));
    EXPECT_EQ(statusText(false, false, 3, true),
              QStringLiteral("配置完成，请点击鼠标第[3]键运行驱动"));
    EXPECT_EQ(statusText(false, false, 3, false),
              QStringLiteral("配置完成，请点击鼠标第[ ]键运行驱动"));
    EXPECT_EQ(statusText(true, true, 3, false), QStringLiteral("Driver running..."));
    EXPECT_EQ(statusText(false, true, 3, true), QStringLiteral("驱动运行中..."));

    // The painted status line changes with the phase, and is stored as row 1's text.
    state.derived.driverActive = 0;
    state.derived.firstHostButton = 3;
    state.indicator.blinkOn = 1;
    compose();
    EXPECT_EQ(layout.mainTexts[1], statusText(true, false, 3, true));
    const QImage shown = frame.copy(layout.mainRects[1].toQRect());
    state.indicator.blinkOn = 0;
    compose();
    EXPECT_NE(frame.copy(layout.mainRects[1].toQRect()), shown);
    bool yellow = false;
    // Searches the band y = 62 to 73 across the whole width for any pure yellow pixel drawn by the
    // text.
    for (int y = 62; y < 74 && !yellow; ++y)
        for (int x = 0; x < kSkinW && !yellow; ++x)
            yellow = frame.pixel(x, y) == qRgb(255, 255, 0);
    EXPECT_TRUE(yellow) << "the status line is written in yellow";
}

// The cases fit fireTime × width / 300, rounded down, on the 101-pixel bar: 150 gives 50.5, drawn
// as 50; 299 gives 100; 300 fills all 101. The width is counted as the run of down pixels from the
// bar's left end on its second row.
TEST_F(Composition, FireTimeBarFillsInProportion) {
    state.view.viewMode = 1;
    const SkinRect bar = layout.advanceRects[30];
    struct Case {
        int fireTime;
        int filled;
    };
    for (Case c : {Case{150, 50}, Case{0, 0}, Case{300, 101}, Case{1, 0}, Case{299, 100}}) {
        state.profile.fireTime = c.fireTime;
        compose();
        int filled = 0;
        while (filled < bar.width && frame.pixel(bar.x + filled, bar.y + 1) == downOf(1))
            ++filled;
        EXPECT_EQ(filled, c.filled) << "fire time " << c.fireTime;
        if (filled < bar.width)
            EXPECT_EQ(frame.pixel(bar.x + filled, bar.y + 1), normalOf(1));
    }
    // Values outside the range are clamped: a negative time draws nothing, and a huge one fills
    // the whole width.
    EXPECT_EQ(fireBarWidth(150, 101), 50);
    EXPECT_EQ(fireBarWidth(-20, 101), 0);
    EXPECT_EQ(fireBarWidth(100000, 101), 101);
}

// Pointer speed 3 presses row 11 and wheel speed 9 row 27, while rows 10 and 18 stay normal; macro
// mode 1 presses row 7 instead of row 6.
TEST_F(Composition, MacroPageSelections) {
    state.view.viewMode = 1;
    state.profile.pointerSpeed = 3;
    state.profile.wheelSpeed = 9;
    state.profile.macroMode = 1;
    compose();
    auto at = [&](int i) {
        return frame.pixel(layout.advanceRects[i].x + 2, layout.advanceRects[i].y + 2);
    };
    EXPECT_EQ(at(11), downOf(1));
    EXPECT_EQ(at(10), normalOf(1));
    EXPECT_EQ(at(27), downOf(1));
    EXPECT_EQ(at(18), normalOf(1));
    EXPECT_EQ(at(7), downOf(1));
    EXPECT_EQ(at(6), normalOf(1));
    // The header: the macro page's tab, not the main page's; advanceRects is the
    // page's table, so its cells are the header's cells too.
    state.profile.macroMode = 0;
    state.view.hotAdvanced = 2;
    compose();
    EXPECT_EQ(at(2), overOf(1));
    EXPECT_EQ(at(7), normalOf(1));
    // On page 1, main row 10 is the tab drawn down, and it takes its picture from the macro page
    // (downOf(1)).
    EXPECT_EQ(frame.pixel(layout.mainRects[10].x + 2, layout.mainRects[10].y + 2), downOf(1));
    EXPECT_EQ(layout.advanceTexts[33], QStringLiteral("0ms"));
    EXPECT_EQ(layout.advanceTexts[4], QStringLiteral("Record"));
    EXPECT_EQ(layout.advanceTexts[38], QStringLiteral("[↓]0"));
}

// A light that is off shows grey whatever its level. Levels 0 to 3 show blue, normal, over and
// down, and level 7, outside that range, shows normal.
TEST_F(Composition, LightIndicatorStates) {
    state.view.viewMode = 2;
    const SkinRect r = layout.colorRects[11];
    struct Case {
        int off;
        int level;
        QRgb shown;
    };
    for (Case c : {Case{1, 2, kGray}, Case{0, 0, kBlue}, Case{0, 1, normalOf(2)},
                   Case{0, 2, overOf(2)}, Case{0, 3, downOf(2)}, Case{0, 7, normalOf(2)}}) {
        state.indicator.animOff = static_cast<uint8_t>(c.off);
        state.indicator.animLevel = c.level;
        EXPECT_EQ(probe(r), c.shown) << "off " << c.off << " level " << c.level;
    }
}

// Light mode 2 presses row 2, and row 11 of the header is page 2's tab. The three step values fit
// 3200 − 200 × step.
TEST_F(Composition, LightModeAndDpiValueOnTheColourPage) {
    state.view.viewMode = 2;
    state.profile.ledStatus = 2;
    compose();
    auto at = [&](int i) {
        return frame.pixel(layout.colorRects[i].x + 2, layout.colorRects[i].y + 2);
    };
    EXPECT_EQ(at(2), downOf(2));
    EXPECT_EQ(at(0), normalOf(2));
    EXPECT_EQ(frame.pixel(layout.mainRects[11].x + 2, layout.mainRects[11].y + 2), downOf(2));
    EXPECT_EQ(dpiValueOfStep(0), 3200);
    EXPECT_EQ(dpiValueOfStep(4), 2400);
    EXPECT_EQ(dpiValueOfStep(9), 1200);
}

// No pictures at all, a level and a DPI area far out of range, a button number of 77, function
// codes 54 and −3, and a light mode of 200: every page still yields a frame.
TEST_F(Composition, MissingPicturesAndOutOfRangeValuesPaintSafely) {
    pictures = SkinPictures{};
    state.profile.dpiLevel = 40;
    state.derived.dpiArea[0] = 5000;
    state.derived.firstHostButton = 77;
    state.derived.driverActive = 0;
    state.profile.keyFunc[0] = 54;
    state.profile.keyFunc[1] = -3;
    state.profile.ledStatus = 200;
    for (int page = 0; page < kPageCount; ++page) {
        state.view.viewMode = page;
        compose();
        EXPECT_FALSE(frame.isNull());
    }
}

// Rows a hand-edited layout may carry: the knob rows of the factory DPI steps
// and the fire-time bar, far outside the picture or reaching past it.
TEST_F(Composition, HostileRowsPaintInsideThePictures) {
    // Coordinates and sizes at the int32_t limits, where adding width to x would overflow. Each
    // case must keep the frame at the skin's size and leave row 2 drawn as normal.
    constexpr int32_t kMax = INT32_MAX;
    constexpr int32_t kMin = INT32_MIN;
    const struct {
        int row;
        SkinRect rect;
    } mainCases[] = {
        {61, {kMax, 0, 10, 10}},        {67, {0, kMax, 10, 10}},
        {74, {kMin, kMin, kMax, kMax}}, {75, {kMax, kMax, kMax, kMax}},
        {75, {kSkinW - 3, 2, kMax, 5}}, {61, {-3, -3, 6, 6}},
        {28, {kMax - 2, 0, kMin, 5}},   {1, {kMin, kMin, kMax, kMax}},
    };
    state.profile.fireTime = 300;
    for (const auto& c : mainCases) {
        SCOPED_TRACE(c.row);
        SkinLayout hostile = layout;
        hostile.mainRects[c.row] = c.rect;
        for (int j = 0; j < kDpiLevelCount; ++j)
            state.derived.dpiArea[j] = dpiAreaOf(j, factoryDpiSet[j]);
        state.view.viewMode = 0;
        composeFrame(state, hostile, pictures, fonts, macroPage, frame);
        EXPECT_EQ(frame.size(), QSize(kSkinW, kSkinH));
        EXPECT_EQ(frame.pixel(layout.mainRects[2].x + 2, layout.mainRects[2].y + 2), normalOf(0));
    }
    // The fire time of 300 fills the whole bar, so a hostile rectangle, used for both the bar and
    // row 33, is drawn at its full width.
    for (const SkinRect bar : {SkinRect{kMax, 40, 101, 4}, SkinRect{0, kMax, kMax, 4},
                               SkinRect{kMin, kMin, kMax, kMax}, SkinRect{-50, 40, 101, 4}}) {
        SkinLayout hostile = layout;
        hostile.advanceRects[30] = bar;
        hostile.advanceRects[33] = bar;
        state.view.viewMode = 1;
        composeFrame(state, hostile, pictures, fonts, macroPage, frame);
        EXPECT_EQ(frame.size(), QSize(kSkinW, kSkinH));
    }
}

// The source is 4 × 4 and the target 10 × 10. At (8, 8) only a 2 × 2 corner fits, giving 4 pixels.
// At (−2, 0) two of the four pixels in the row fall off the left edge. A source rectangle starting
// at (−1000, −1000) places source pixel (0, 0) at at + (1000, 1000), so only an at of (−1000,
// −1000) brings the 2 × 2 part that exists onto the target.
TEST(Blit, ClipsAnyPositionToBothPictures) {
    QImage target(10, 10, QImage::Format_RGB32);
    const QImage source = flat(qRgb(1, 2, 3), 4, 4);
    const struct {
        QPoint at;
        QRect from;
        int copied; // pixels of the source colour in target
    } cases[] = {
        {{INT32_MAX, 0}, {0, 0, 4, 4}, 0},
        {{INT32_MIN, INT32_MIN}, {0, 0, 4, 4}, 0},
        {{8, 8}, {0, 0, 4, 4}, 4},
        {{-2, 0}, {0, 0, 4, 1}, 2},
        {{0, 0}, QRect(QPoint(2, 2), QPoint(INT32_MAX, INT32_MAX)), 4},
        {{0, 0}, {-1000, -1000, 1002, 1002}, 0},
        {{-1000, -1000}, {-1000, -1000, 1002, 1002}, 4},
        {{5, 5}, {3, 3, 1, 1}, 1},
    };
    for (const auto& c : cases) {
        target.fill(Qt::black);
        blit(target, c.at, source, c.from);
        int copied = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                copied += target.pixel(x, y) == qRgb(1, 2, 3);
        EXPECT_EQ(copied, c.copied) << c.at.x() << "," << c.at.y();
    }
}

// Row 25 is button 0's label, drawn from funStrings at the button's function code; code 2's name
// and the empty label of code 0 must paint different pixels.
TEST_F(Composition, LabelsComeFromFunctionNamesAndMacroNames) {
    layout.funStrings[2] = QStringLiteral("Right click");
    layout.mainRects[25] = {0, 62, 130, 12};
    state.profile.keyFunc[0] = 2;
    compose();
    const QImage named = frame.copy(0, 62, 130, 12);
    state.profile.keyFunc[0] = 0; // code 0: an empty label
    compose();
    EXPECT_NE(frame.copy(0, 62, 130, 12), named);
}

// Whether any pixel of r has exactly this colour (text strokes carry it).
bool hasColour(const QImage& frame, const QRect& r, QRgb colour) {
    // Clipped to the frame first, so a rectangle reaching past the picture is safe to scan.
    const QRect area = r.intersected(frame.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (frame.pixel(x, y) == colour)
                return true;
    return false;
}

TEST_F(Composition, MacroLabelsShowTheMacroNameOnlyForMacrosInTheTable) {
    // Row 1 is emptied so that the status line paints nothing in the band compared here.
    layout.mainRects[25] = {0, 62, kSkinW, 12};
    layout.mainRects[1] = {};
    layout.funStrings[2] = QStringLiteral("Fire");
    state.profile.keyFunc[0] = 2;
    compose();
    const QImage byFunction = frame.copy();
    // With code 2's name cleared, only a macro named "Fire" can put that word back, and byFunction
    // is exactly how the word looks when painted.
    layout.funStrings[2] = QString();
    compose();
    const QImage noFunction = frame.copy();
    {
        // The table entries are written under the table's own lock.
        std::lock_guard lock(state.macros.lock);
        setMacroName(state.macros.entries[3], QStringLiteral("Fire"));
        setMacroName(state.macros.entries[4], QStringLiteral("Stale"));
    }
    // (macro count, macro of the button, what the label shows)
    struct Case {
        int16_t count;
        int macro;
        const QImage& shown;
    };
    const Case cases[] = {
        {5, 3, byFunction},
        {3, 3, noFunction}, // not in the table: the button does nothing and
                            // says nothing
        {4, 4, noFunction},
        {0, 3, noFunction},
        {12, 11, noFunction}, // in the table, unnamed
    };
    for (const Case& c : cases) {
        state.macros.macroCount = c.count;
        // Function codes from 41 on choose a macro: 41 + 3 is macro 3. The label shows a name only
        // when the macro's index is below the macro count; otherwise, as with the unnamed macro 11
        // in a table of 12, the label is empty.
        state.profile.keyFunc[0] = 41 + c.macro;
        compose();
        EXPECT_EQ(frame, c.shown) << c.count << " macros, macro " << c.macro;
    }
}

// An enabled level's label is drawn in green and a disabled one in grey. Button 1's label, row 26,
// is white and turns red only while hovered.
TEST_F(Composition, TextColoursFollowTheirRules) {
    layout.mainRects[1] = {};
    layout.mainRects[50] = {0, 62, 100, 14};
    layout.mainRects[51] = {100, 62, 100, 14};
    layout.mainTexts[50] = QStringLiteral("DPI 1");
    layout.mainTexts[51] = QStringLiteral("DPI 2");
    layout.mainRects[26] = {200, 62, 150, 14};
    layout.funStrings[2] = QStringLiteral("Right click");
    state.profile.keyFunc[1] = 2;
    state.profile.dpiEnabled[0] = 1;
    state.profile.dpiEnabled[1] = 0;
    compose();
    const QRgb green = qRgb(0, 255, 0), grey = qRgb(128, 128, 128), red = qRgb(255, 0, 0);
    EXPECT_TRUE(hasColour(frame, layout.mainRects[50].toQRect(), green));
    EXPECT_FALSE(hasColour(frame, layout.mainRects[50].toQRect(), grey));
    EXPECT_TRUE(hasColour(frame, layout.mainRects[51].toQRect(), grey));
    EXPECT_FALSE(hasColour(frame, layout.mainRects[51].toQRect(), green));
    EXPECT_FALSE(hasColour(frame, layout.mainRects[26].toQRect(), red));
    EXPECT_TRUE(hasColour(frame, layout.mainRects[26].toQRect(), qRgb(255, 255, 255)));
    state.view.hotMain = 26;
    compose();
    EXPECT_TRUE(hasColour(frame, layout.mainRects[26].toQRect(), red));
}

// While recording, the caption's rectangle is drawn down and its text becomes "Stop". Rows 38 and
// 39 show the numbers of recorded presses and releases.
TEST_F(Composition, RecordingShowsTheStopCaptionPressed) {
    state.view.viewMode = 1;
    layout.advanceRects[4] = {300, 40, 60, 20};
    const QPoint corner(301, 41); // above the caption's text
    compose();
    EXPECT_EQ(frame.pixel(corner), normalOf(1));
    EXPECT_EQ(layout.advanceTexts[4], QStringLiteral("Record"));
    macroPage.recording = true;
    macroPage.downLines = 7;
    macroPage.upLines = 5;
    compose();
    EXPECT_EQ(frame.pixel(corner), downOf(1));
    EXPECT_EQ(layout.advanceTexts[4], QStringLiteral("Stop"));
    EXPECT_EQ(layout.advanceTexts[38], QStringLiteral("[↓]7"));
    EXPECT_EQ(layout.advanceTexts[39], QStringLiteral("[↑]5"));
    EXPECT_EQ(recordCaption(false, true), QStringLiteral("停止"));
    EXPECT_EQ(recordCaption(false, false), QStringLiteral("录制"));
}

} // namespace
} // namespace vux
