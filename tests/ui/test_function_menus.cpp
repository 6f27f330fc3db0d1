// The function-choice menus and the left-button warning, driven by pointer
// events on a small skin written to a temporary folder: the codes each item
// assigns, the left-click rule, where the sub menus open, what does nothing,
// and the warning's results and shape.
#include "ui/FunctionMenus.h"

#include "macros/MacroFile.h"
#include "state/AppState.h"
#include "tests/ui/WidgetApp.h"
#include "ui/WarningDlg.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vux {
namespace {

// Menu bands: top level 100 x 20 (ten items and a row), sub menu 120 x 24.
constexpr int kTopW = 100;
// The menu pictures written below are 10 * kTopH + 5 = 205 pixels tall, ten 20-pixel bands plus a
// 5-pixel row under item 10, yet the opened menu is expected to be 201 pixels tall.
constexpr int kTopH = 20;
constexpr int kSubW = 120;
constexpr int kSubH = 24;

// ASSERT_TRUE needs a function returning void; a failed save marks the test failed and ends only
// this helper.
void writePicture(const QString& path, QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, nullptr, 100));
}

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    // The buttons held after the event: none on a release or a move, and the pressed button on a
    // press. A press of LeftButton, for example, reports LeftButton as held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                  : type == QEvent::MouseMove        ? Qt::MouseButtons()
                                                                     : Qt::MouseButtons(button);
    // The global position is mapped from the widget, so a popup that converts it back finds the
    // point the test meant. sendEvent delivers the event at once, before this function returns.
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Moves onto a point of a window, presses and releases there.
void clickAt(QWidget* w, QPoint at) {
    // The move comes first so that the widget's hover state is set for the point before the press
    // reaches it.
    send(w, QEvent::MouseMove, at, Qt::NoButton);
    send(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

// Items count from 1. Item 3 of the top-level menu gives (100 / 2, 2 * 20 + 10) = (50, 50).
QPoint bandCentre(int item, int w, int h) {
    return {w / 2, (item - 1) * h + h / 2};
}

class FunctionMenus : public ::testing::Test {
protected:
    // Members are built in declaration order, so the application exists before the QWidget member
    // below is constructed.
    QApplication& app = test::widgetApp(); // before any widget
    QTemporaryDir dir;
    AppState state;
    SkinLayout layout;
    SkinFonts fonts;
    QWidget window;

    void SetUp() override {
        const QString folder = dir.path();
        state.shell.skinsFolder = folder;
        // The skins folder is the temporary folder, so every picture and mask the code loads is
        // one written by this fixture.
        state.shell.isEnglish = 1;
        writeMenuPictures();
        writePicture(folder + "/warning_normal.jpg", {200, 80}, qRgb(0, 0, 0));
        writePicture(folder + "/warning_over.jpg", {200, 80}, qRgb(0, 90, 0));
        writeWarningMask(QImage(200, 80, QImage::Format_RGB32), qRgb(0, 0, 0));
        // Label row r gets the rect (10, 10 + 20 * (r - kFirstLabelRow), 60, 16). The row two past
        // the first lies at y 50, and its bottom edge at 66 is where the menu is expected to open.
        for (int row = kFirstLabelRow; row <= kLastLabelRow; ++row)
            layout.mainRects[row] = {10, 10 + 20 * (row - kFirstLabelRow), 60, 16};
        for (int i = 0; i < kFunStrings; ++i)
            layout.funStrings[i] = QString::number(i);
        // Clicks at (20, 50) fall in the first rect and confirm, clicks at (110, 50) fall in the
        // second and cancel, and (50, 10) falls in the third, the text row.
        layout.warningRects = {SkinRect{10, 40, 60, 20}, SkinRect{100, 40, 60, 20},
                               SkinRect{10, 5, 180, 20}};
        layout.warningTexts = {"Continue", "Cancel", "Only left button"};
        // Button 1 has the left click; the others have code 2.
        for (int b = 0; b < kButtonCount; ++b)
            state.profile.keyFunc[b] = b == 0 ? 1 : 2;
        window.setGeometry(50, 50, 300, 300);
        window.show();
    }

    void TearDown() override {
        // Pending events are handled while the fixture's window still exists.
        closeFunctionMenus(state);
        QApplication::processEvents();
    }

    // The sub menu pictures are 120 by 12 * 24 + 7 = 295 pixels, room for twelve 24-pixel bands.
    // The normal, over and down looks share the mask's size.
    void writeMenuPictures(bool withMasks = true) {
        const QString folder = dir.path();
        if (withMasks) {
            writePicture(folder + "/menu_mask.jpg", {kTopW, 10 * kTopH + 5}, qRgb(0, 0, 0));
            writePicture(folder + "/advanced menu_mask.jpg", {kSubW, 12 * kSubH + 7},
                         qRgb(0, 0, 0));
        }
        writePicture(folder + "/menu_normal.jpg", {kTopW, 10 * kTopH + 5}, qRgb(0, 0, 80));
        writePicture(folder + "/menu_over.jpg", {kTopW, 10 * kTopH + 5}, qRgb(0, 160, 0));
        writePicture(folder + "/menu_down.jpg", {kTopW, 10 * kTopH + 5}, qRgb(160, 0, 0));
        for (const char* look : {"normal", "over", "down"})
            writePicture(folder + "/advanced menu_" + look + ".jpg", {kSubW, 12 * kSubH + 7},
                         qRgb(0, 0, 80));
    }

    // The image is taken by value, so filling it leaves the caller's image untouched. It is saved
    // as a BMP under the name the warning reads.
    void writeWarningMask(QImage mask, QRgb fill) {
        mask.fill(fill);
        ASSERT_TRUE(mask.save(dir.filePath("warning_mask.bmp")));
    }

    void setMacros(int count) {
        // The macro count is stored as a 16-bit value. The names run Macro1 to MacroN.
        state.macros.macroCount = static_cast<int16_t>(count);
        for (int i = 0; i < count; ++i)
            setMacroName(state.macros.entries[i], QStringLiteral("Macro%1").arg(i + 1));
    }

    // Row is a label row. Row 25 edits button 1, so keyFunc[row - 25] is the entry the menu
    // changes.
    void open(int row) { openFunctionMenu(state, &window, layout, fonts, row); }
    // qobject_cast gives null when the stored pointer is null or holds another type. Tests
    // therefore read a closed menu as nullptr.
    CMenuDlg* menu() const { return qobject_cast<CMenuDlg*>(state.menus.menuDlg.data()); }
    CSubMenuDlg* sub() const { return qobject_cast<CSubMenuDlg*>(state.menus.subMenu.data()); }

    // Points at a category of the open top-level menu.
    CSubMenuDlg* pointAtCategory(int category) {
        // A move to the centre of a category's band opens that category's sub menu. The result is
        // whatever sub menu the state holds afterwards, or null if none opened.
        send(menu(), QEvent::MouseMove, bandCentre(category, kTopW, kTopH), Qt::NoButton);
        return sub();
    }

    // Closes what the main window's next paint closes.
    bool menusClosedAfterPaint() {
        // The close request is serviced first. Then pending events run, and finally the deferred
        // deletes are flushed, because processEvents does not run them. Only after that do the
        // held pointers read null.
        serviceMenuCloseRequest(state);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return state.menus.menuDlg.isNull() && state.menus.subMenu.isNull();
    }

    // Runs f on the warning once it is shown, and returns what opening gave.
    void whenWarningShows(std::function<void(WarningDlg*)> f) {
        // A zero-delay timer fires in the next event loop to run. Here that is the loop the modal
        // warning runs while opening waits on it. A failed ASSERT_NE returns from the lambda only.
        QTimer::singleShot(0, [f] {
            auto* warning = qobject_cast<WarningDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(warning, nullptr);
            f(warning);
        });
    }
};

TEST_F(FunctionMenus, OpensUnderTheClickedLabel) {
    open(27);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(state.shell.menuOpen, 1);
    EXPECT_EQ(state.shell.editSlot, 27);
    EXPECT_TRUE(menu()->isVisible());
    // The menu's top-left sits on the label's bottom-left: (10, 50 + 16), in global coordinates.
    EXPECT_EQ(menu()->pos(), window.mapToGlobal(QPoint(10, 10 + 40 + 16)));
    EXPECT_EQ(menu()->size(), QSize(kTopW, 10 * kTopH + 1));
}

TEST_F(FunctionMenus, ArePopupsOfTheMainWindowAndOfTheMenu) {
    open(26);
    ASSERT_NE(menu(), nullptr);
    CSubMenuDlg* s = pointAtCategory(8);
    ASSERT_NE(s, nullptr);
    struct Case {
        QWidget* popup;
        QWidget* opener;
    };
    // Each popup's parent is the window that opened it: the main window for the menu, and the menu
    // for the sub menu.
    for (Case c : {Case{menu(), &window}, Case{s, menu()}}) {
        EXPECT_EQ(c.popup->windowType(), Qt::Popup);
        EXPECT_EQ(c.popup->parentWidget(), c.opener);
        EXPECT_FALSE(c.popup->windowFlags() & Qt::X11BypassWindowManagerHint);
        EXPECT_FALSE(c.popup->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    }
}

TEST_F(FunctionMenus, TheSubMenuPassesPointerEventsOverTheMenuToIt) {
    open(26);
    CSubMenuDlg* s = pointAtCategory(7);
    ASSERT_NE(s, nullptr);
    // The open sub menu receives the pointer over the top-level menu: item 8 there.
    const QPoint item8 = s->mapFromGlobal(menu()->mapToGlobal(bandCentre(8, kTopW, kTopH)));
    send(s, QEvent::MouseMove, item8, Qt::NoButton);
    ASSERT_NE(sub(), nullptr);
    EXPECT_EQ(sub()->category(), 8);
    const QPoint item3 = sub()->mapFromGlobal(menu()->mapToGlobal(bandCentre(3, kTopW, kTopH)));
    clickAt(sub(), item3);
    // Row 26 edits button 2, so item 3 of the top-level menu writes 3 into keyFunc[1].
    EXPECT_EQ(state.profile.keyFunc[1], 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menu(), nullptr);
}

TEST_F(FunctionMenus, APressOutsideTheMenusClosesThemAndChoosesNothing) {
    open(26);
    CSubMenuDlg* s = pointAtCategory(7);
    ASSERT_NE(s, nullptr);
    // (290, 5) in the main window lies outside both menus. The press therefore closes them, and
    // keyFunc[1] keeps the 2 from SetUp.
    const QPoint outside = s->mapFromGlobal(window.mapToGlobal(QPoint(290, 5)));
    clickAt(s, outside);
    EXPECT_EQ(state.profile.keyFunc[1], 2);
    EXPECT_EQ(sub(), nullptr);
    EXPECT_EQ(menu(), nullptr);
}

TEST_F(FunctionMenus, TopLevelFunctionsAssignTheirNumberAndClose) {
    for (int item = 1; item <= 6; ++item) {
        // The code is reset each time so that the check below can only pass through this click.
        state.profile.keyFunc[1] = 2;
        open(26);
        ASSERT_NE(menu(), nullptr);
        clickAt(menu(), bandCentre(item, kTopW, kTopH));
        EXPECT_EQ(state.profile.keyFunc[1], item);
        // The closed menu is deleted later; flushing deferred deletes is what makes the pointer
        // read null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(menu(), nullptr) << item;
    }
}

TEST_F(FunctionMenus, SubItemsAssignTheirCategorysCodes) {
    setMacros(3);
    struct Case {
        int category;
        int item;
        int code;
    };
    // The codes show each category's base: 7 gives 10 + item, 8 gives 20 + item, 10 gives 30 +
    // item, and 9, the macros, gives 40 + item. For example, category 7 item 9 gives 19.
    for (Case c : {Case{7, 1, 11}, Case{7, 9, 19}, Case{8, 1, 21}, Case{8, 6, 26}, Case{10, 1, 31},
                   Case{10, 4, 34}, Case{10, 10, 40}, Case{9, 1, 41}, Case{9, 3, 43}}) {
        open(28);
        CSubMenuDlg* s = pointAtCategory(c.category);
        ASSERT_NE(s, nullptr) << c.category;
        clickAt(s, bandCentre(c.item, kSubW, kSubH));
        EXPECT_EQ(state.profile.keyFunc[3], c.code) << c.category << "." << c.item;
        // A sub item hides the menu and sets closeMenuRequest instead of deleting at once.
        // menusClosedAfterPaint then finishes the close.
        EXPECT_FALSE(menu()->isVisible());
        EXPECT_TRUE(state.menus.closeMenuRequest);
        EXPECT_TRUE(menusClosedAfterPaint());
    }
}

TEST_F(FunctionMenus, SubMenusOpenBesideTheTopLevelMenuAtTheirHeights) {
    setMacros(3);
    open(25 + 2);
    const QPoint top = menu()->pos();
    struct Case {
        int category;
        int dy; // in top-level item heights
        int items;
    };
    // For category 8, the sub menu sits at top + (100, 2 * 20) and is 120 by 6 * 24 + 1 = 145
    // pixels. Category 7 starts one item above the menu's top.
    for (Case c : {Case{7, -1, 9}, Case{8, 2, 6}, Case{9, 6, 3}, Case{10, 0, 10}}) {
        CSubMenuDlg* s = pointAtCategory(c.category);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(s->pos(), top + QPoint(kTopW, c.dy * kTopH)) << c.category;
        EXPECT_EQ(s->size(), QSize(kSubW, c.items * kSubH + 1)) << c.category;
    }
    // Pointing at a function removes the sub menu.
    pointAtCategory(3);
    EXPECT_EQ(sub(), nullptr);
}

TEST_F(FunctionMenus, ReleasesOverCategoriesOrBelowTheItemsDoNothing) {
    setMacros(2);
    open(29);
    clickAt(menu(), bandCentre(7, kTopW, kTopH));
    // y = 10 * 20 = 200 is the first pixel below item 10's band, which covers 180 to 199.
    clickAt(menu(), QPoint(5, 10 * kTopH)); // the row below item 10
    EXPECT_EQ(state.profile.keyFunc[4], 2);
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->isVisible());

    CSubMenuDlg* s = pointAtCategory(9);
    ASSERT_NE(s, nullptr);
    // y = 48 starts the third band, after the two macros, where no item exists.
    clickAt(s, QPoint(5, 2 * kSubH)); // the row below the two macros
    EXPECT_EQ(state.profile.keyFunc[4], 2);
    EXPECT_FALSE(state.menus.closeMenuRequest);
    EXPECT_TRUE(s->isVisible());
}

TEST_F(FunctionMenus, MacroMenuWithoutMacrosIsEmptyAndShowsNothing) {
    setMacros(0);
    open(25 + 3);
    CSubMenuDlg* s = pointAtCategory(9);
    ASSERT_NE(s, nullptr);
    // With no macros the sub menu still exists but has an empty visible size, and it is not shown.
    EXPECT_TRUE(s->visibleSize().isEmpty());
    EXPECT_FALSE(s->isVisible());
}

TEST_F(FunctionMenus, MissingMaskGivesAnEmptyMenuOfSizeZero) {
    QFile::remove(dir.filePath("menu_mask.jpg"));
    open(26);
    ASSERT_NE(menu(), nullptr);
    // Without a mask the menu has nothing to show or hit. A click at (1, 1) therefore leaves
    // keyFunc[1] at 2.
    EXPECT_TRUE(menu()->visibleSize().isEmpty());
    EXPECT_FALSE(menu()->isVisible());
    clickAt(menu(), QPoint(1, 1));
    EXPECT_EQ(state.profile.keyFunc[1], 2);
}

TEST_F(FunctionMenus, NextPressOnTheMainPageEscapeOrHidingCloseTheMenus) {
    const std::vector<std::function<void()>> closers = {
        [&] { closeFunctionMenus(state); },
        // Typed as the window system delivers keys: to the window it was
        // typed into, which hands it to the newest pop-up.
        [&] { QTest::keyClick(window.windowHandle(), Qt::Key_Escape); },
        [&] { window.hide(); },
        [&] { window.showMinimized(); },
    };
    for (std::size_t i = 0; i < closers.size(); ++i) {
        // The hide and minimize closers leave the window hidden, so each round shows it again
        // before opening.
        window.showNormal();
        open(26);
        ASSERT_NE(pointAtCategory(7), nullptr);
        closers[i]();
        // Either outcome passes this check: the menu deleted, or the menu kept but hidden.
        EXPECT_FALSE(menu() && menu()->isVisible()) << i;
        EXPECT_EQ(sub(), nullptr) << i;
    }
}

TEST_F(FunctionMenus, EscapeClosesTheMenuWithoutASubMenuOpen) {
    window.showNormal();
    open(26);
    ASSERT_NE(menu(), nullptr);
    ASSERT_EQ(QApplication::activePopupWidget(), menu());
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(menu() && menu()->isVisible());
    // Closing with Escape also clears the hovered row.
    EXPECT_EQ(state.menus.menuHover, kNoRow);
}

TEST_F(FunctionMenus, MenusStayOnTheScreen) {
    const QRect screen(0, 0, 800, 600);
    // Here x is clamped to 800 - 100 = 700 and y to 600 - 201 = 399. The next case clamps negative
    // positions to 0.
    EXPECT_EQ(keepOnScreen({790, 590}, {100, 201}, screen), QPoint(700, 399));
    EXPECT_EQ(keepOnScreen({-5, -9}, {100, 201}, screen), QPoint(0, 0));
    EXPECT_EQ(keepOnScreen({10, 20}, {100, 201}, screen), QPoint(10, 20));

    const QRect avail = window.screen()->availableGeometry();
    // With the window 80 pixels from the available area's right edge, the menu and the sub menu
    // have to be moved to fit.
    window.move(avail.right() - 80, avail.bottom() - 40);
    open(32);
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(avail.contains(menu()->geometry())) << menu()->geometry().x();
    // No room on the right: the sub menu opens on the left of the menu.
    CSubMenuDlg* s = pointAtCategory(10);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(avail.contains(s->geometry()));
    EXPECT_EQ(s->geometry().right() + 1, menu()->x());
}

TEST(ChooseFunction, SomeButtonKeepsTheLeftClick) {
    struct Case {
        std::array<int, kButtonCount> before;
        int row;
        int code;
        std::array<int, kButtonCount> after;
    };
    // Rows 25 to 32 edit buttons 1 to 8, and code 1 is the left click. When a button gives up the
    // only 1, the 1 moves to the next button, except that button 8 keeps it. When no button held a
    // 1, the button after the edited one receives it, so row 27 puts 11 on button 3 and 1 on
    // button 4.
    const Case cases[] = {
        // Button 1 gives up the only left click: button 2 receives it.
        {{1, 2, 3, 4, 5, 6, 6, 6}, 25, 3, {3, 1, 3, 4, 5, 6, 6, 6}},
        // Button 8 gives it up: it gets it back.
        {{2, 2, 3, 4, 5, 6, 6, 1}, 32, 34, {2, 2, 3, 4, 5, 6, 6, 1}},
        // Another button still has it: nothing else changes.
        {{1, 1, 3, 4, 5, 6, 6, 6}, 25, 41, {41, 1, 3, 4, 5, 6, 6, 6}},
        // No button had it: the next one receives it.
        {{2, 2, 3, 4, 5, 6, 6, 6}, 27, 11, {2, 2, 11, 1, 5, 6, 6, 6}},
    };
    for (const Case& c : cases) {
        ProfileSettings p;
        for (int b = 0; b < kButtonCount; ++b)
            p.keyFunc[b] = c.before[b];
        chooseFunction(p, c.row, c.code);
        for (int b = 0; b < kButtonCount; ++b)
            EXPECT_EQ(p.keyFunc[b], c.after[b]) << "row " << c.row << " button " << b + 1;
    }
}

TEST_F(FunctionMenus, WarningGuardsTheLastLeftClickOfButton1) {
    int seen = 0;
    whenWarningShows([&](WarningDlg* w) {
        ++seen;
        // (20, 50) lies in the confirm area set in SetUp.
        clickAt(w, QPoint(20, 50)); // confirm
    });
    open(25);
    // The warning shows once, during open(25) and before the menu exists, because button 1 holds
    // the only left click.
    EXPECT_EQ(seen, 1);
    ASSERT_NE(menu(), nullptr);
    clickAt(menu(), bandCentre(3, kTopW, kTopH));
    EXPECT_EQ(state.profile.keyFunc[0], 3);
    // As in the first chooseFunction case, button 2 receives the left click that button 1 gave up.
    EXPECT_EQ(state.profile.keyFunc[1], 1);
}

TEST_F(FunctionMenus, WarningCancelledOpensNoMenu) {
    whenWarningShows([](WarningDlg* w) { clickAt(w, QPoint(110, 50)); });
    open(25);
    EXPECT_EQ(menu(), nullptr);
    // A cancelled warning leaves menuOpen unset, as well as leaving no menu.
    EXPECT_EQ(state.shell.menuOpen, 0);
}

TEST_F(FunctionMenus, Button8GetsTheLeftClickBackAfterTheWarning) {
    for (int b = 0; b < kButtonCount; ++b)
        state.profile.keyFunc[b] = b == 7 ? 1 : 2;
    whenWarningShows([](WarningDlg* w) { QTest::keyClick(w, Qt::Key_Return); });
    open(32);
    ASSERT_NE(menu(), nullptr);
    clickAt(menu(), bandCentre(4, kTopW, kTopH));
    EXPECT_EQ(state.profile.keyFunc[7], 1);
}

TEST_F(FunctionMenus, WarningResultsByAreaAndKey) {
    // The warning's areas come from the layout reached through state.menus.layout.
    state.menus.layout = &layout;
    struct Case {
        std::function<void(WarningDlg*)> act;
        int result;
    };
    const Case cases[] = {
        {[](WarningDlg* w) { clickAt(w, QPoint(20, 50)); }, kWarningConfirm},
        {[](WarningDlg* w) { clickAt(w, QPoint(110, 50)); }, kWarningCancel},
        {[](WarningDlg* w) { QTest::keyClick(w, Qt::Key_Return); }, kWarningConfirm},
        {[](WarningDlg* w) { QTest::keyClick(w, Qt::Key_Escape); }, kWarningCancel},
        // The text row and the space outside both areas do nothing; then Enter.
        {[](WarningDlg* w) {
             clickAt(w, QPoint(50, 10));
             clickAt(w, QPoint(190, 75));
             EXPECT_TRUE(w->isVisible());
             QTest::keyClick(w, Qt::Key_Enter);
         },
         kWarningConfirm},
    };
    for (const Case& c : cases) {
        WarningDlg warning(state, &window);
        // With the warning as context, the queued call is dropped if the warning is destroyed
        // before it fires. The warning's exec returns the result the action produced.
        QTimer::singleShot(0, &warning, [&] { c.act(&warning); });
        EXPECT_EQ(warning.exec(), c.result);
    }
}

TEST_F(FunctionMenus, WarningIsADialogOfTheWindowCentredOverIt) {
    // The menu's popup position is set to show that the warning ignores it and centres itself on
    // the window.
    state.menus.popupPos = QPoint(5, 5); // where the menu would open: not the warning
    WarningDlg warning(state, &window);
    EXPECT_EQ(warning.parentWidget(), &window);
    EXPECT_EQ(warning.windowType(), Qt::Dialog);
    const QRect over(warning.pos(), warning.size());
    EXPECT_EQ(over.center(), window.geometry().center());
    // Where windows cannot place themselves, a pop-up of the window.
    EXPECT_EQ(WarningDlg::windowFlagsFor(false) & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_EQ(WarningDlg::windowFlagsFor(true) & Qt::WindowType_Mask, Qt::Popup);
}

TEST_F(FunctionMenus, WarningShapeCutsOutLightMaskPixels) {
    QImage mask(4, 1, QImage::Format_RGB32);
    mask.setPixel(0, 0, qRgb(200, 200, 100)); // stays
    mask.setPixel(1, 0, qRgb(101, 101, 101)); // cut
    mask.setPixel(2, 0, qRgb(0, 0, 0));
    mask.setPixel(3, 0, qRgb(255, 255, 255));
    ASSERT_TRUE(mask.save(dir.filePath("warning_mask.bmp")));
    WarningDlg warning(state, &window);
    EXPECT_EQ(warning.size(), QSize(4, 1));
    EXPECT_TRUE(warning.shape().contains(QPoint(0, 0)));
    EXPECT_FALSE(warning.shape().contains(QPoint(1, 0)));
    EXPECT_TRUE(warning.shape().contains(QPoint(2, 0)));
    EXPECT_FALSE(warning.shape().contains(QPoint(3, 0)));
    // The widget's mask must be the same region as the shape that decides hits.
    EXPECT_EQ(warning.mask(), warning.shape());
}

TEST_F(FunctionMenus, WarningWithoutUsableMaskIsAPlainRectangle) {
    QFile::remove(dir.filePath("warning_mask.bmp"));
    {
        WarningDlg warning(state, &window);
        // With no mask file, the warning takes the fallback size and has no mask, so the whole
        // rectangle is seen.
        EXPECT_EQ(warning.size(), QSize(kWarningFallbackWidth, kWarningFallbackHeight));
        EXPECT_TRUE(warning.mask().isEmpty());
    }
    // All light: no pixel would be left to see or click.
    writeWarningMask(QImage(30, 10, QImage::Format_RGB32), qRgb(255, 255, 255));
    WarningDlg warning(state, &window);
    EXPECT_TRUE(warning.shape().isEmpty());
    EXPECT_TRUE(warning.mask().isEmpty());
    // The size still comes from the 30 by 10 image, even though the shape left is empty.
    EXPECT_EQ(warning.size(), QSize(30, 10));
}

TEST_F(FunctionMenus, WarningRepaintsOnceOnEnteringAnArea) {
    state.menus.layout = &layout;
    WarningDlg warning(state, &window);
    warning.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&warning));
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    // Paints from showing are handled before the filter is installed, so the counter sees only
    // paints that the moves cause.
    QApplication::processEvents();
    warning.installEventFilter(&counter);
    auto moveTo = [&](QPoint p) {
        send(&warning, QEvent::MouseMove, p, Qt::NoButton);
        QApplication::processEvents();
    };
    moveTo({20, 50});
    // hover() reports 1 for the first area, the one that confirms, and 2 for the second, the one
    // that cancels.
    EXPECT_EQ(warning.hover(), 1);
    const int entered = counter.paints;
    EXPECT_GE(entered, 1);
    moveTo({30, 52});
    moveTo({40, 45});
    // The moves to (30, 52) and (40, 45) stay inside the first area's rect (10, 40, 60, 20), so no
    // further paint is expected.
    EXPECT_EQ(counter.paints, entered);
    moveTo({110, 50});
    EXPECT_EQ(warning.hover(), 2);
    EXPECT_GT(counter.paints, entered);
}

} // namespace
} // namespace vux
