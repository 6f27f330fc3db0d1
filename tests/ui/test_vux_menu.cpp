// The owner-drawn menus: their rows and commands in both languages, the
// measuring and drawing of items, and pointer and keyboard use of the popups.
#include "ui/VuxMenu.h"

#include "tests/ui/MenuRows.h"
#include "tests/ui/WidgetApp.h"
#include "ui/MenuItemPainter.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace vux {
namespace {

using test::commandAction;
using test::kSubmenuItemId;
using test::menuRows;
using test::widgetApp;

// Each test first calls widgetApp(), so the application it provides exists before any CVuxMenu,
// QMenu or QPainter is made.
class VuxMenuTest : public ::testing::Test {
protected:
    void SetUp() override { widgetApp(); }
};

// Collects the command ids of menuRows() in row order, so one vector comparison checks the whole
// depth-first order at once.
std::vector<int> rowIds(const CVuxMenu& menu) {
    std::vector<int> ids;
    for (const test::MenuRow& row : menuRows(menu))
        ids.push_back(row.id);
    return ids;
}

// An index past the end gives a placeholder naming the row rather than reading out of range, so a
// failing EXPECT_EQ shows which row was missing.
QString rowText(const CVuxMenu& menu, std::size_t row) {
    const std::vector<test::MenuRow> rows = menuRows(menu);
    return row < rows.size() ? rows[row].text : QStringLiteral("<no row %1>").arg(row);
}

TEST_F(VuxMenuTest, ContextMenusShowTheirRowsDepthFirst) {
    // The -1 entries are rows without a command id; both languages have them at the same nine
    // positions, so the two resources have the same shape with different ids.
    const std::vector<int> english = {-1,    -1,    -1,    32802, 32803, -1,    32804, 32805,
                                      -1,    32806, 32807, -1,    -1,    32809, 32810, -1,
                                      32811, 32812, -1,    32813, 32814, 32780, 32781};
    const std::vector<int> chinese = {-1,    -1,    -1,    32817, 32818, -1,    32820, 32821,
                                      -1,    32823, 32824, -1,    -1,    32829, 32830, -1,
                                      32831, 32832, -1,    32833, 32834, 32835, 32836};
    CVuxMenu menu;
    menu.load(kContextMenuEnglish);
    EXPECT_EQ(menuRows(menu).size(), 23u);
    EXPECT_EQ(rowIds(menu), english);
    EXPECT_EQ(rowText(menu, 0), "MENU_CN");
    EXPECT_EQ(rowText(menu, 1), QStringLiteral("Insert before"));
    EXPECT_EQ(rowText(menu, 3), QStringLiteral("Down"));
    EXPECT_EQ(rowText(menu, 11), QStringLiteral("Insert after"));
    EXPECT_EQ(rowText(menu, 21), QStringLiteral("Edit delay"));

    // Loading a second resource into the same menu replaces its rows: the count stays 23 rather
    // than growing to 46.
    menu.load(kContextMenuChinese);
    EXPECT_EQ(menuRows(menu).size(), 23u);
    EXPECT_EQ(rowIds(menu), chinese);
    EXPECT_EQ(rowText(menu, 0), QStringLiteral("插入菜单"));
    EXPECT_EQ(rowText(menu, 1), QStringLiteral("项前插入    "));
    EXPECT_EQ(rowText(menu, 12), QStringLiteral("左键   "));
}

TEST_F(VuxMenuTest, TrayMenusHoldShowAndExit) {
    struct Case {
        bool english;
        QString show;
        int showId;
        QString exit;
        int exitId;
    };
    for (const Case& c :
         {Case{true, QStringLiteral("Show window"), 32801, QStringLiteral("Exit"), 32800},
          Case{false, QStringLiteral("显示窗口   "), 32837, QStringLiteral("关闭驱动"), 32838}}) {
        OwnerDrawnMenus menus;
        loadMenus(menus, c.english);
        const CVuxMenu& tray = menus.trayMenu;
        const std::vector<test::MenuRow> rows = menuRows(tray);
        // Three rows, the first being a submenu row, yet the popup holds two actions: the popup
        // lists the two commands rather than the row that wraps them.
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].id, kSubmenuItemId);
        EXPECT_EQ(rows[1].text, c.show);
        EXPECT_EQ(rows[1].id, c.showId);
        EXPECT_EQ(rows[2].text, c.exit);
        EXPECT_EQ(rows[2].id, c.exitId);
        EXPECT_EQ(tray.popup()->actions().size(), 2);
    }
}

// Width is 8 pixels per UTF-16 character, Chinese and trailing spaces included: "向下    " is 2 + 4
// = 6 units, so 48, and "向上" is 2 units, so 16. A separator measures 0 by 1.
TEST_F(VuxMenuTest, ItemsMeasureEightPixelsPerUnitByTwenty) {
    struct Case {
        QString text;
        bool separator;
        QSize size;
    };
    for (const Case& c :
         {Case{QStringLiteral("Delete"), false, {48, 20}},
          Case{QStringLiteral("Edit delay"), false, {80, 20}},
          Case{QStringLiteral("向下    "), false, {48, 20}},
          Case{QStringLiteral("向上"), false, {16, 20}}, Case{QString(), true, {0, 1}}})
        EXPECT_EQ(menuItemSize(c.text, c.separator), c.size) << c.text.toStdString();
}

TEST_F(VuxMenuTest, PopupTilesItemsAtTheirMeasuredSize) {
    CVuxMenu menu;
    menu.load(kContextMenuEnglish);
    QMenu* popup = menu.popup();
    popup->ensurePolished();
    // Every item is as wide as the widest caption ("Insert before", 13 units)
    // with the menu's column room, and 20 high, one under the other with no margin.
    const QList<QAction*> actions = popup->actions();
    // The English context menu has four top-level actions; with 20-pixel rows, action i starts at
    // y = 20 × i, and "Insert before" gives 13 × 8 = 104 before the column room.
    ASSERT_EQ(actions.size(), 4);
    for (int i = 0; i < actions.size(); ++i)
        EXPECT_EQ(popup->actionGeometry(actions[i]), QRect(0, 20 * i, 104 + kMenuColumnRoom, 20))
            << i;

    CVuxMenu chinese;
    chinese.load(kContextMenuChinese);
    // "项前插入    " has 8 units.
    EXPECT_EQ(chinese.popup()->actionGeometry(chinese.popup()->actions()[0]).width(),
              64 + kMenuColumnRoom);
}

TEST_F(VuxMenuTest, SelectedGradientRunsFromBlueToCyan) {
    EXPECT_EQ(gradientLineColor(0, 18), QColor(0, 0, 255));
    EXPECT_EQ(gradientLineColor(1, 18), QColor(0, 14, 255));
    EXPECT_EQ(gradientLineColor(17, 18), QColor(0, 238, 255));

    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        QPainter p(&image);
        paintMenuItem(p, QRect(0, 0, 60, 20), {QString(), false, true, false});
    }
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));   // the frame
    EXPECT_EQ(image.pixelColor(59, 19), QColor(0, 0, 0)); // the frame
    EXPECT_EQ(image.pixelColor(30, 1), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(30, 18), QColor(0, 238, 255));

    {
        QPainter p(&image);
        // Painted over the selected picture, an unselected item repaints every checked pixel, the
        // corner included, in kItemBarColor, so it draws no frame.
        paintMenuItem(p, QRect(0, 0, 60, 20), {QString(), false, false, false});
    }
    EXPECT_EQ(image.pixelColor(0, 0), kItemBarColor);
    EXPECT_EQ(image.pixelColor(30, 10), kItemBarColor);
}

TEST_F(VuxMenuTest, CaptionIsWhiteTextIndentedOnTheBar) {
    // The image is not filled first, so columns 0–9 matching kItemBarColor show that the painter
    // fills the bar itself and that the text starts at x 10 or beyond.
    QImage image(104, 20, QImage::Format_RGB32);
    {
        QPainter p(&image);
        paintMenuItem(p, image.rect(), {QStringLiteral("WWWW"), false, false, false});
    }
    int white = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 104; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (x < 10) {
                EXPECT_EQ(c, kItemBarColor) << x << "," << y;
            }
            // White is counted by a threshold instead of exact colour so that antialiased glyph
            // edges still count.
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                ++white;
        }
    EXPECT_GT(white, 0);
}

TEST_F(VuxMenuTest, SeparatorIsARaisedFrameFromItsIndent) {
    QImage image(60, 4, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        QPainter p(&image);
        // On a gray background, column 24 stays gray and column 25 is light, so the separator
        // starts 25 pixels in; the right column and bottom row are dark, and row 1 inside stays
        // gray, so only a frame is drawn.
        paintMenuItem(p, QRect(0, 0, 60, 4), {QString(), true, false, false});
    }
    EXPECT_EQ(image.pixelColor(24, 0), QColor(Qt::gray));
    EXPECT_EQ(image.pixelColor(25, 0), kSeparatorLight);
    EXPECT_EQ(image.pixelColor(25, 2), kSeparatorLight);
    EXPECT_EQ(image.pixelColor(59, 0), kSeparatorDark);
    EXPECT_EQ(image.pixelColor(40, 3), kSeparatorDark);
    EXPECT_EQ(image.pixelColor(40, 1), QColor(Qt::gray));
}

TEST_F(VuxMenuTest, ClickOnAnItemReachesTheHandler) {
    CVuxMenu menu;
    menu.load(kContextMenuEnglish);
    QSignalSpy spy(&menu, &CVuxMenu::commandTriggered);
    QMenu* popup = menu.popup();
    popup->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    // Action 3 is the last top-level action; with no submenu it runs 32781, the id of row 22 in
    // the English list.
    QAction* sil = popup->actions().at(3);
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(sil).center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 32781);
    EXPECT_FALSE(popup->isVisible());
}

// The second case walks two levels deep, reaching 32812; the third presses Up with nothing
// selected, which lands on the last Chinese item, 32836.
TEST_F(VuxMenuTest, KeyboardWalksIntoSubmenus) {
    struct Case {
        bool english;
        std::vector<Qt::Key> keys;
        int id;
    };
    // Down selects the first item, Right opens its submenu at the first item.
    const std::vector<Case> cases = {
        {true, {Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}, 32802},
        {true,
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down,
          Qt::Key_Return},
         32812},
        {false, {Qt::Key_Up, Qt::Key_Return}, 32836},
    };
    for (const Case& c : cases) {
        OwnerDrawnMenus menus;
        loadMenus(menus, c.english);
        QSignalSpy spy(&menus.contextMenu, &CVuxMenu::commandTriggered);
        QMenu* popup = menus.contextMenu.popup();
        popup->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        for (Qt::Key key : c.keys) {
            // Each key goes to the current active popup, since an opened submenu takes over the
            // keyboard from its parent; after Return no popup may stay active.
            QWidget* active = QApplication::activePopupWidget();
            ASSERT_NE(active, nullptr);
            QTest::keyClick(active, key);
        }
        ASSERT_EQ(spy.count(), 1) << c.id;
        EXPECT_EQ(spy.at(0).at(0).toInt(), c.id);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(VuxMenuTest, LanguageSwitchedTwiceShowsTheLanguageInForce) {
    OwnerDrawnMenus menus;
    loadMenus(menus, true);
    // The tray popup's address is kept so that, after three more language switches, the same QMenu
    // object is shown to have been reused.
    QMenu* const trayPopup = menus.trayMenu.popup();
    loadMenus(menus, false);
    loadMenus(menus, true);
    loadMenus(menus, false);
    EXPECT_EQ(menus.trayMenu.popup(), trayPopup); // a tray icon may keep it
    EXPECT_EQ(menuRows(menus.contextMenu).size(), 23u);
    // The last switch was to Chinese, so row 22 is the Chinese delete row, English id 32781 is
    // gone and Chinese id 32836 is present.
    EXPECT_EQ(rowText(menus.contextMenu, 22), QStringLiteral("删除"));
    EXPECT_EQ(menus.contextMenu.popup()->actions().size(), 4);
    EXPECT_EQ(commandAction(menus.contextMenu, 32781), nullptr);
    ASSERT_NE(commandAction(menus.contextMenu, 32836), nullptr);

    // The spy is attached after four loads, so one emission from one trigger shows that earlier
    // loads left no extra connections behind.
    QSignalSpy spy(&menus.trayMenu, &CVuxMenu::commandTriggered);
    QAction* exit = commandAction(menus.trayMenu, kTrayExitChinese);
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    ASSERT_EQ(spy.count(), 1); // one connection per load, not one per load so far
    EXPECT_EQ(spy.at(0).at(0).toInt(), kTrayExitChinese);
}

// The program's menus need 23 rows and 3; a longer one shows every row and
// runs every command, past the thirtieth too.
TEST_F(VuxMenuTest, ALongMenuShowsAndRunsEveryItem) {
    std::vector<std::u16string> captions;
    std::vector<MenuResourceLine> lines{{0, u"Big"}};
    // All captions are built before any line takes c_str(): pushing into captions afterwards could
    // reallocate and leave earlier pointers dangling. Item i gets 'A' + i, so item 34 is 'A' + 34
    // = 'c'.
    for (int i = 0; i < 35; ++i)
        captions.push_back(u"Item " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
    for (int i = 0; i < 35; ++i)
        lines.push_back({1, captions[static_cast<std::size_t>(i)].c_str(), 40000 + i});
    CVuxMenu menu;
    menu.load(lines);
    // One level-0 row plus 35 items gives 36 rows; row k (k ≥ 1) has id 40000 + k − 1, so row 29
    // is 40028.
    ASSERT_EQ(menuRows(menu).size(), 36u);
    EXPECT_EQ(rowIds(menu)[29], 40028);
    EXPECT_EQ(rowText(menu, 35), QStringLiteral("Item c"));
    EXPECT_EQ(menu.popup()->actions().size(), 35);
    QSignalSpy spy(&menu, &CVuxMenu::commandTriggered);
    // The last item, 40034, lies past the thirtieth and must still be found and emit its own id.
    QAction* last = commandAction(menu, 40034);
    ASSERT_NE(last, nullptr);
    last->trigger();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 40034);
}

TEST_F(VuxMenuTest, UnknownResourceGivesAnEmptyMenu) {
    CVuxMenu menu;
    menu.load(kContextMenuEnglish);
    // An unknown resource id clears what the earlier load left, rather than keeping the English
    // rows, the popup actions or the command 32781.
    menu.load(999);
    EXPECT_TRUE(menuRows(menu).empty());
    EXPECT_TRUE(menu.popup()->actions().isEmpty());
    EXPECT_EQ(commandAction(menu, 32781), nullptr);
}

} // namespace
} // namespace vux
