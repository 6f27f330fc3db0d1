// The real program's window under a real X server, driven like a user: the
// pointer clicks rows of the generated skin (positions read from its layout
// files), the virtual mouse receives what the program sends.
#include "platform/ini/IniFile.h"
#include "tests/support/ProgramX11Test.h"
#include "tests/support/XiEvents.h"

#include <QImage>
#include <QProcess>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vux {
namespace {

using test::findWindow;
using test::pointAt;
using test::windowGeometry;
using test::xdotool;

// Profile 1 with buttons 4 and 5 swapped, fire time 80 ms; profile 3 with
// fire time 240 ms.
QByteArray config(bool english) {
    return test::configIni({{1, test::ProfileIni{.buttons = {1, 2, 3, 5, 4, 11, 12, 13}}},
                            {3, test::kCyclingLightProfile}},
                           english ? 1 : 0);
}

class MainWindowX11 : public test::ProgramX11Test {
protected:
    void start(bool english, const QString& scale = {}) {
        ASSERT_NO_FATAL_FAILURE(makeSandbox());
        box->writeFile("config.ini", config(english));
        ASSERT_NO_FATAL_FAILURE(startMouse());
        QProcessEnvironment env = programEnvironment();
        if (!scale.isEmpty())
            env.insert("QT_SCALE_FACTOR", scale);
        const QString title = english ? QStringLiteral("TESK GAMING MOUSE")
                                      : QStringLiteral("Vand Rox宏编程游戏鼠标驱动");
        ASSERT_NO_FATAL_FAILURE(startProgramWindow(title, env));
        EXPECT_EQ(xdotool({"getwindowname", window}), title);
        loadLayout(english);
    }

    // The shape probe's answer for the window: "rects <n> ... <width> <height>".
    QStringList shape() {
        const test::CommandResult r =
            test::runCommand(QStringLiteral(VUX_X_SHAPE_PROBE_PATH), {window});
        EXPECT_TRUE(r.ok()) << r.err.toStdString();
        return r.out.split(' ');
    }
};

TEST_F(MainWindowX11, ProfileThreeAppliedByClicksReachesTheMouseAndConfig) {
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_GT(layout.mainRects[6].width, 0) << "the skin has no profile 3 tab";
    ASSERT_GT(layout.mainRects[3].width, 0) << "the skin has no apply button";

    const std::size_t before = mouseLines->mark();
    clickRow(layout.mainRects[6]); // profile 3: loaded, nothing sent
    clickRow(layout.mainRects[3]); // apply
    // Profile 3's fire time is 240 ms: 240 / 8 = 30 = 0x1e.
    ASSERT_TRUE(mouseLines->waitFor("feature 07 12 1e", 30000));
    EXPECT_EQ(mouseLines->count("feature 07 11 01", before), 1) << "profile 3's wheel switch";
    EXPECT_EQ(mouseLines->count("feature 07 10", before), 8) << "one report per button";
    EXPECT_EQ(mouseLines->count("feature 07 12 0a", before), 0) << "profile 1's fire time";
    EXPECT_EQ(ini::readString(box->configPath(), "Init", "CurConfig", 5), "3");
    EXPECT_EQ(ini::readString(box->configPath(), "Config6", "FIRE_TIME", 5), "240");
}

TEST_F(MainWindowX11, KeyCombinationChosenFromTheMenusReachesTheMouseAndPlays) {
    ASSERT_NO_FATAL_FAILURE(start(true));
    // The independent X client that reports the keys the server receives.
    const auto watchLines = startReadyHelper(QStringLiteral(VUX_XI_WATCH_PATH));
    const QRect main = windowGeometry(window);
    const SkinRect label4 = layout.mainRects[28];
    ASSERT_GT(label4.width, 0);

    clickRow(label4);
    const QString menuId = findWindow("MainMenuDlg");
    ASSERT_FALSE(menuId.isEmpty()) << "no function menu";
    const QRect menu = windowGeometry(menuId);
    // Right under the label's left edge.
    EXPECT_EQ(menu.topLeft(), main.topLeft() + QPoint(label4.x, label4.y + label4.height));
    const QImage menuMask(box->folder() + "/skins/menu_mask.jpg");
    const int itemHeight = menuMask.height() / 10;
    ASSERT_GT(itemHeight, 0);

    // The category of key combinations, then its first item: Ctrl+C.
    pointAt(menu.topLeft() + QPoint(menu.width() / 2, 9 * itemHeight + itemHeight / 2));
    const QString subId = findWindow("SubMenuDlg");
    ASSERT_FALSE(subId.isEmpty()) << "no sub menu";
    const QRect sub = windowGeometry(subId);
    EXPECT_EQ(sub.topLeft(), menu.topLeft() + QPoint(menu.width(), 0));
    const QImage subMask(box->folder() + "/skins/advanced menu_mask.jpg");
    const int subItemHeight = subMask.height() / 12;
    pointAt(sub.topLeft() + QPoint(sub.width() / 2, subItemHeight / 2));
    test::click();

    const std::size_t before = mouseLines->mark();
    clickRow(layout.mainRects[3]); // apply
    // Button 4 (the mouse's id 5) handed to the computer (device code 31).
    ASSERT_TRUE(mouseLines->waitFor("feature 07 10 05 1f", kDeadlineMs));
    // The fire time is the map's last report; the mouse then waits for the
    // click that acknowledges it.
    ASSERT_TRUE(mouseLines->waitFor("feature 07 12", kDeadlineMs));
    EXPECT_EQ(mouseLines->count("feature 07 10", before), 8);
    EXPECT_EQ(ini::readString(box->configPath(), "Config6", "K4", 5), "31");

    // The click that acknowledges the hand-over, then one press of button 4:
    // Ctrl goes down before C and up after it.
    ASSERT_NO_FATAL_FAILURE(sendMouse("click 4"));
    const std::size_t from = watchLines->mark();
    ASSERT_NO_FATAL_FAILURE(sendMouse("press 4"));
    ASSERT_NO_FATAL_FAILURE(sendMouse("release 4"));
    watchLines->waitUntil(
        [&](const std::vector<std::string>& lines) {
            return test::xEventsSince(lines, from).size() >= 4;
        },
        kDeadlineMs);
    EXPECT_EQ(test::namesOf(test::xEventsSince(watchLines->lines(), from)),
              (std::vector<std::string>{"key down 37", "key down 54", "key up 54", "key up 37"}))
        << "no Ctrl+C seen by the X server";
}

// Escape typed at the keyboard closes the function menu, and its sub menu
// with it when that is open.
TEST_F(MainWindowX11, EscapeClosesTheFunctionMenus) {
    ASSERT_NO_FATAL_FAILURE(start(true));
    const SkinRect label4 = layout.mainRects[28];
    const int itemHeight = QImage(box->folder() + "/skins/menu_mask.jpg").height() / 10;
    ASSERT_GT(itemHeight, 0);
    for (bool subMenuOpen : {false, true}) {
        SCOPED_TRACE(subMenuOpen ? "sub menu open" : "menu alone");
        clickRow(label4);
        const QString menuId = findWindow("MainMenuDlg");
        ASSERT_FALSE(menuId.isEmpty()) << "no function menu";
        if (subMenuOpen) {
            const QRect menu = windowGeometry(menuId);
            pointAt(menu.topLeft() + QPoint(menu.width() / 2, 9 * itemHeight + itemHeight / 2));
            ASSERT_FALSE(findWindow("SubMenuDlg").isEmpty()) << "no sub menu";
        }
        test::key({"Escape"});
        EXPECT_TRUE(test::waitUntilNoWindow("MainMenuDlg"));
        EXPECT_TRUE(test::waitUntilNoWindow("SubMenuDlg"));
    }
}

TEST_F(MainWindowX11, OnAScaledScreenTheMenuOpensUnderItsLabel) {
    ASSERT_NO_FATAL_FAILURE(start(true, "2"));
    const SkinRect label = layout.mainRects[26];
    const QRect main = windowGeometry(window);
    test::clickAt(window, 2 * QPoint(label.x + label.width / 2, label.y + label.height / 2));
    const QString menuId = findWindow("MainMenuDlg");
    ASSERT_FALSE(menuId.isEmpty());
    const QRect menu = windowGeometry(menuId);
    const QImage mask(box->folder() + "/skins/menu_mask.jpg");
    EXPECT_EQ(menu.width(), 2 * mask.width());
    // Under the label, unless the screen ends first: then moved up onto it.
    const QPoint under = main.topLeft() + 2 * QPoint(label.x, label.y + label.height);
    const int screenHeight = xdotool({"getdisplaygeometry"}).section(' ', 1).toInt();
    ASSERT_GT(screenHeight, 0);
    EXPECT_EQ(menu.left(), under.x());
    EXPECT_EQ(menu.top(), std::min(under.y(), screenHeight - menu.height()));
}

TEST_F(MainWindowX11, WindowIsShapedAndTitledInItsLanguage) {
    for (bool english : {true, false}) {
        SCOPED_TRACE(english ? "English" : "Chinese");
        ASSERT_NO_FATAL_FAILURE(start(english));
        const QStringList f = shape();
        ASSERT_EQ(f.size(), 7) << f.join(' ').toStdString();
        // More than one rectangle: the outline is not the window's plain box.
        EXPECT_GT(f[1].toInt(), 1) << f.join(' ').toStdString();
        EXPECT_GT(f[5].toInt(), 100);
        EXPECT_GT(f[6].toInt(), 100);
        endHelpers();
        box.reset(); // and the program with it
    }
}

TEST_F(MainWindowX11, ScaledScreenScalesTheWholeWindowEvenly) {
    ASSERT_NO_FATAL_FAILURE(start(true, "2"));
    const QImage mask(box->folder() + "/skins/main_mask.jpg");
    ASSERT_FALSE(mask.isNull());
    // The window is as large as its skin, twice over.
    const QString geometry = xdotool({"getwindowgeometry", "--shell", window});
    EXPECT_TRUE(geometry.contains(QStringLiteral("WIDTH=%1").arg(2 * mask.width())))
        << geometry.toStdString();
    EXPECT_TRUE(geometry.contains(QStringLiteral("HEIGHT=%1").arg(2 * mask.height())))
        << geometry.toStdString();
    const QStringList f = shape();
    ASSERT_EQ(f.size(), 7);
    EXPECT_GT(f[1].toInt(), 1);
    EXPECT_EQ(f[5].toInt(), 2 * mask.width());
    EXPECT_EQ(f[6].toInt(), 2 * mask.height());
}

TEST_F(MainWindowX11, MissingLayoutFilesAreToldOnceThenTheProgramEnds) {
    ASSERT_NO_FATAL_FAILURE(makeSandbox(false));
    box->writeFile("config.ini", config(true));
    box->copyIn(QStringLiteral(VUX_BUILD_FOLDER) + "/skins/INI_EN/defMacro.dat", "Macro_EN.dat");
    // The pictures are there, the layout files are not.
    box->copyIn(QStringLiteral(VUX_BUILD_FOLDER) + "/skins/main_normal.jpg",
                "skins/main_normal.jpg");
    ASSERT_NO_FATAL_FAILURE(startMouse());
    program = &box->start({}, programEnvironment(false));
    ASSERT_TRUE(program->waitForStarted(kDeadlineMs));

    // Each message box is captioned with the program's name; OK each one. The
    // next box, if any, replaces it; otherwise the program ends.
    int boxes = 0;
    QString shown;
    const auto boxOrEnd = [&] {
        shown = test::windowsTitled("VUX_GMouse").value(0);
        return !shown.isEmpty() || program->state() == QProcess::NotRunning;
    };
    while (boxes < 20 && test::waitFor(boxOrEnd, kDeadlineMs) && !shown.isEmpty()) {
        ++boxes;
        const QString id = shown;
        // Typed at the focused box, as a user's keyboard would: a key sent to
        // the box itself meets a window that the press has already closed.
        xdotool({"windowfocus", "--sync", id});
        test::key({"Return"});
        ASSERT_TRUE(test::waitFor([&] { return !test::windowsTitled("VUX_GMouse").contains(id); },
                                  kDeadlineMs))
            << "the message box stays";
    }
    EXPECT_TRUE(test::waitForExit(*program, kDeadlineMs)) << "the program closes";
    // Not one box per row: the first missing file is told, and the close that
    // follows ends the program before another message could show.
    EXPECT_EQ(boxes, 1);
}

} // namespace
} // namespace vux
