/*
 * Turns mouse input on the skinned window into state changes and repaints. mouseMove hit-tests the
 * three rectangle tables into hot rows, leftButtonDown marks a held button and acts by the page in
 * view, and leftButtonUp handles header buttons such as profiles, language and hiding. Painting
 * composes the frame from the shared state and draws it in one copy. Page switches go through the
 * enter methods, which destroy or create the macro page's controls and start the blink or
 * animation hook once.
 */
#include "ui/MainView.h"

#include "device/CommandReports.h"
#include "settings/ProfileExchange.h"
#include "settings/ProfileStore.h"
#include "state/AppState.h"
#include "ui/FunctionMenus.h"
#include "ui/MacroPage.h"
#include "ui/ProfileFiles.h"

#include <QPainter>

namespace vux {

namespace {

// Highest row of each table that the mouse can hit; on pages other than the main page, only header
// rows 0..19 of the main table count.
constexpr int kLastMainRow = 90;
constexpr int kLastHeaderRow = 19;
constexpr int kLastColorRow = 4;
constexpr int kLastAdvanceRow = 33;
constexpr int kFireTimeMax = 300;

} // namespace

// Returns the first row in 0..last whose rectangle holds the point, so where rectangles overlap
// the lower row wins. A last past the table is cut to the table's size, and an empty table gives
// kNoRow.
int hitTest(QPoint point, std::span<const SkinRect> table, int last) {
    const int end = std::min<int>(last, static_cast<int>(table.size()) - 1);
    for (int i = 0; i <= end; ++i)
        if (table[static_cast<std::size_t>(i)].contains(point.x(), point.y()))
            return i;
    return kNoRow;
}

MainView::MainView(AppState& state, MainWindowHost& host) : state_(state), host_(host) {
    // Problems in loading the skin are reported through the host.
    report_.showMessage = [this](const QString& text) { host_.showMessage(text); };
    report_.closeProgram = [this] { host_.closeProgram(); };
}

void MainView::loadSkinLayouts() {
    const QString folder = state_.shell.skinsFolder;
    const bool english = state_.shell.isEnglish != 0;
    // A missing file is told once per load of the skin, not once per row.
    report_.missingReported.clear();
    report_.malformedReported.clear();
    loadSkinMain(layout_, folder, english, report_);
    loadSkinColor(layout_, folder, english, report_);
    loadSkinAdvance(layout_, folder, english, report_);
    pictures_.reset(folder);
}

void MainView::loadWarningSkin() {
    loadWarningLayout(layout_, state_.shell.skinsFolder, state_.shell.isEnglish != 0, report_);
}

const WindowShape& MainView::buildShape() {
    shape_ = buildWindowShape(state_.shell.maskPath, layout_);
    state_.shell.maskWidth = shape_.width;
    state_.shell.maskHeight = shape_.height;
    return shape_;
}

const QImage& MainView::composeFrame() {
    serviceMenuCloseRequest(state_);
    pictures_.ensurePage(state_.view.viewMode);
    // The macro page's status is read anew for each frame.
    vux::composeFrame(state_, layout_, pictures_, fonts_, macroPageStatus(state_), frame_);
    return frame_;
}

void MainView::paint(QPainter& painter) {
    const QImage& frame = composeFrame();
    // One copy of the finished frame; on a scaled screen it is scaled evenly.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPoint(0, 0), frame);
}

void MainView::repaint() {
    host_.repaintWindow();
}

void MainView::moveRepaint() {
    // On the macro page the controls keep their own pixels.
    if (state_.view.viewMode == kPageMacro && shape_.shaped())
        host_.repaintRegion(shape_.withoutControls);
    else
        host_.repaintWindow();
}

void MainView::mouseMove(QPoint point) {
    MainViewState& v = state_.view;
    // On the macro and colour pages, main-page rows below the header never become hot.
    const int lastMain = v.viewMode == kPageMain ? kLastMainRow : kLastHeaderRow;
    v.hotMain = static_cast<uint8_t>(hitTest(point, layout_.mainRects, lastMain));
    v.hotColor = static_cast<uint8_t>(hitTest(point, layout_.colorRects, kLastColorRow));
    v.hotAdvanced = static_cast<uint8_t>(hitTest(point, layout_.advanceRects, kLastAdvanceRow));
    followHotRows();
}

void MainView::mouseLeave() {
    MainViewState& v = state_.view;
    v.hotMain = kNoRow;
    v.hotColor = kNoRow;
    v.hotAdvanced = kNoRow;
    followHotRows();
}

void MainView::followHotRows() {
    MainViewState& v = state_.view;
    // Each table whose hot row changed asks for one repaint and remembers the new row, so a move
    // inside one rectangle repaints nothing.
    auto follow = [this](Relaxed<uint8_t>& hot, Relaxed<uint8_t>& prev) {
        if (hot != prev) {
            moveRepaint();
            prev = hot.load();
        }
    };
    follow(v.hotMain, v.prevHotMain);
    follow(v.hotColor, v.prevHotColor);
    follow(v.hotAdvanced, v.prevHotAdvanced);
}

void MainView::leftButtonDown(QPoint point) {
    MainViewState& v = state_.view;
    // The held flag makes composeFrame draw the hot row from the pressed picture; it is set only
    // when some row is hot and is cleared on button up.
    if (v.hotMain != kNoRow || v.hotColor != kNoRow || v.hotAdvanced != kNoRow) {
        v.buttonHeld = 1;
        repaint();
    }
    switch (v.viewMode) {
    case kPageMain:
        pressMainPage(point);
        break;
    case kPageMacro:
        pressMacroPage(point);
        break;
    case kPageColor:
        pressColorPage();
        break;
    default:
        break;
    }
}

void MainView::pressMainPage(QPoint) {
    ProfileSettings& profile = state_.profile;
    const int row = state_.view.hotMain;
    // A press on a label opens that button's menu in place of an open one;
    // anywhere else on the page it closes the open one.
    if (row >= kFirstLabelRow && row <= kLastLabelRow) {
        openFunctionMenu(state_, host_.widget(), layout_, fonts_, row);
        return;
    }
    closeFunctionMenus(state_);
    if (row == 10) {
        enterMacroPage();
    } else if (row == 11) {
        enterColorPage();
    } else if (row == 41 || row == 42) {
        // Row 41 gives wheel status 0 and row 42 gives 1, which paintMainPage marks at the same
        // rows.
        profile.wheelStatus = row - 41;
    } else if (row >= 46 && row <= 49) {
        toggleDpiLevel(row - 46);
    } else if (row >= 54 && row <= 57) {
        const int k = row - 54;
        // A disabled level cannot become the level in force.
        if (profile.dpiEnabled[k] != 0)
            profile.dpiLevel = k;
    } else if (row >= 60 && row <= 79) {
        // Rows 60..79 form the step grid, with kDpiStepCount rows per level. With five steps, row
        // 67 gives level 1 and step 2, and the row is kept in dpiArea so the knob is drawn there.
        const int j = (row - 60) / kDpiStepCount;
        profile.dpiSet[j] = static_cast<uint8_t>(row - (60 + kDpiStepCount * j));
        state_.derived.dpiArea[j] = row;
    } else if (row == kNoRow) {
        // A press on no row drags the window.
        host_.startWindowMove();
    }
}

// Switching a level on only sets its flag. Switching off the level in force moves dpiLevel to the
// next enabled level, wrapping round: with four levels, turning off level 2 while 3 is off and 0
// is on selects 0.
void MainView::toggleDpiLevel(int k) {
    ProfileSettings& p = state_.profile;
    if (p.dpiEnabled[k] == 0) {
        p.dpiEnabled[k] = 1;
        return;
    }
    p.dpiEnabled[k] = 0;
    if (p.dpiLevel != k)
        return;
    // The level in force was switched off: move on to the next enabled one.
    int level = k;
    // The loop's last step comes back to k, which is now off, so leaving the loop means no other
    // level is on.
    for (int i = 0; i < kDpiLevelCount; ++i) {
        level = level == kDpiLevelCount - 1 ? 0 : level + 1;
        if (p.dpiEnabled[level] == 1) {
            p.dpiLevel = level;
            return;
        }
    }
    // The last enabled level cannot be switched off.
    p.dpiLevel = k;
    p.dpiEnabled[k] = 1;
}

void MainView::pressMacroPage(QPoint point) {
    const int main = state_.view.hotMain;
    // The header tabs switch pages before any macro-page row is handled.
    if (main == 9) {
        enterMainPage();
        return;
    }
    if (main == 11) {
        enterColorPage();
        return;
    }
    ProfileSettings& p = state_.profile;
    const int row = state_.view.hotAdvanced;
    QWidget* window = host_.widget();
    switch (row) {
    case 0:
        // The list and the frame are refreshed only when the import replaced the macros.
        if (importMacros(state_, window)) {
            refillMacroList(state_);
            repaint();
        }
        break;
    case 1:
        exportMacros(state_, window);
        break;
    case 2:
        addMacro(state_);
        break;
    case 3:
        deleteMacro(state_);
        break;
    case 4:
        toggleRecording(state_);
        break;
    case 5:
        saveMacros(state_);
        break;
    case 6:
        toggleRepeat(state_);
        break;
    case 7:
        p.macroMode = p.macroMode == 0 ? 1 : 0;
        break;
    case 30: {
        const SkinRect& bar = layout_.advanceRects[30];
        if (bar.width > 0) {
            // A press maps linearly onto 0..300: with the bar at x 100 and 200 px wide, a press at
            // x 200 sets 150. A zero or negative width leaves the time unchanged.
            const int64_t t = (int64_t{point.x()} - bar.x) * kFireTimeMax / bar.width;
            p.fireTime = static_cast<int32_t>(std::clamp<int64_t>(t, 0, kFireTimeMax));
        }
        repaint();
        break;
    }
    case 31:
        // The step buttons change the time by 1 ms, kept within 0..300.
        p.fireTime = std::min(p.fireTime + 1, kFireTimeMax);
        repaint();
        break;
    case 32:
        p.fireTime = std::max(p.fireTime - 1, 0);
        repaint();
        break;
    case kNoRow:
        if (main == kNoRow)
            host_.startWindowMove();
        break;
    default:
        // Rows 8..17 and 18..27 set pointer and wheel speed 0..9, which paintMacroPage marks at
        // the same rows.
        if (row >= 8 && row <= 17)
            p.pointerSpeed = static_cast<uint8_t>(row - 8);
        else if (row >= 18 && row <= 27)
            p.wheelSpeed = static_cast<uint8_t>(row - 18);
        break;
    }
}

void MainView::pressColorPage() {
    const int main = state_.view.hotMain;
    const int color = state_.view.hotColor;
    // Colour rows 0..3 set the LED status, and a press on no row of either table drags the window.
    if (main == 9)
        enterMainPage();
    else if (main == 10)
        enterMacroPage();
    else if (color <= 3)
        state_.profile.ledStatus = static_cast<uint8_t>(color);
    else if (color == kNoRow && main == kNoRow)
        host_.startWindowMove();
}

void MainView::leaveMacroPage() {
    // The controls exist only while the macro page shows, so they are destroyed only when leaving
    // it.
    if (state_.view.viewMode == kPageMacro)
        destroyMacroControls(state_);
}

void MainView::pageEntered() {
    host_.showRecordingState();
}

void MainView::enterMainPage() {
    leaveMacroPage();
    state_.view.viewMode = kPageMain;
    // The blink starts once: the running flag keeps later visits from starting it again, and
    // without a hook nothing starts.
    if (state_.shell.blinkRunning == 0 && state_.hooks.startBlink) {
        state_.shell.blinkRunning = 1;
        state_.hooks.startBlink();
    }
    pageEntered();
    repaint();
}

void MainView::enterColorPage() {
    leaveMacroPage();
    state_.view.viewMode = kPageColor;
    if (state_.indicator.animRunning == 0 && state_.hooks.startAnimation) {
        state_.indicator.animRunning = 1;
        state_.hooks.startAnimation();
    }
    pageEntered();
    repaint();
}

void MainView::enterMacroPage() {
    // The mode is set before moveRepaint so the repaint leaves out the controls' region, and the
    // list is refilled after the controls are made.
    state_.view.viewMode = kPageMacro;
    moveRepaint();
    createMacroControls(state_, host_.widget(), layout_, fonts_);
    refillMacroList(state_);
    pageEntered();
}

void MainView::showAppliedProfile() {
    ShellState& shell = state_.shell;
    const AppliedProfile& applied = state_.derived.applied;
    // Only the level the mouse's buttons chose is stored, never one of
    // settings that were not applied.
    if (!saveDpiLevel(shell.configPath, lastAppliedProfile, applied.settings.dpiLevel))
        state_.tellNotSaved(UnsavedSetting::DpiLevel);
    // The window comes back showing the profile in the mouse, under its own tab;
    // unapplied changes are dropped.
    const int32_t number = applied.number;
    // A number outside 1..5 leaves the current tab as it is.
    if (number >= 1 && number <= 5)
        shell.currentProfile = number;
    takeProfile(state_, applied.settings);
}

void MainView::leftButtonUp(QPoint) {
    MainViewState& v = state_.view;
    ShellState& shell = state_.shell;
    // Clearing the held flag and repainting first shows the button released before its action
    // runs.
    v.buttonHeld = 0;
    repaint();
    const int row = v.hotMain;
    switch (row) {
    case 2:
        // The hot row is cleared so the button is not drawn hovered when the window shows again.
        v.hotMain = kNoRow;
        showAppliedProfile();
        host_.hideToTray();
        repaint();
        break;
    case 3:
        applySettings(state_);
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        // Loaded for editing; it reaches the mouse with the apply button.
        chooseProfile(state_, row - 3);
        repaint();
        break;
    case 12:
        v.hotMain = kNoRow;
        host_.minimise();
        break;
    case 13:
        v.hotMain = kNoRow;
        host_.hideToTray();
        break;
    case 14:
        if (importProfile(state_, host_.widget()))
            repaint();
        break;
    case 15:
        exportProfile(state_, host_.widget());
        break;
    case 16:
        // Nothing is replaced unless the user says so.
        if (host_.askYesNo(resetQuestion(shell.isEnglish != 0))) {
            factoryReset(state_, host_.widget());
            host_.showRecordingState();
        }
        break;
    case 17:
        host_.switchToChinese();
        break;
    case 18:
        host_.switchToEnglish();
        break;
    case 19:
        host_.openWebPage(helpPage(state_.shell.appFolder));
        break;
    default:
        break;
    }
}

} // namespace vux
