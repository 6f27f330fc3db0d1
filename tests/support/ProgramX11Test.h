#pragma once
// The start-up every end-to-end test of the real program under the test's X
// server shares: a sandbox with the delivered data, the virtual mouse, the
// program (through XTest) and its window, and helper processes that end with
// the test. The test binary defines VUX_PROGRAM_PATH and VUX_VIRTUAL_MOUSE_PATH.

#include "tests/support/CoreApp.h"
#include "tests/support/ProcessLines.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/X11Desktop.h"
#include "ui/SkinLayout.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vux::test {

class ProgramX11Test : public ::testing::Test {
protected:
    static constexpr int kStartMs = 60000;
    // What a click or a key sets going has this long to show.
    static constexpr int kDeadlineMs = 30000;

    // A fresh sandbox (call first), with the delivered skins and macro files.
    void makeSandbox(bool deliveredData = true) {
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run under xvfb-run";
        box = std::make_unique<ProgramSandbox>(QStringLiteral(VUX_PROGRAM_PATH));
        if (deliveredData)
            box->copyDeliveredData();
    }

    // Starts a helper program; it is ended when the test ends.
    QProcess& startHelper(const QString& path, const QStringList& args = {}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(box->environment());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(path, args);
        helpers.push_back(std::move(p));
        return *helpers.back();
    }
    // Starts a helper that writes "ready" once it is, and waits for that line.
    std::unique_ptr<ProcessLines> startReadyHelper(const QString& path,
                                                   const QStringList& args = {}) {
        auto lines = std::make_unique<ProcessLines>(startHelper(path, args));
        EXPECT_TRUE(lines->waitFor("ready", kStartMs)) << path.toStdString() << " is not ready";
        return lines;
    }

    // The virtual mouse, plugged in.
    void startMouse() {
        mouseLines = startReadyHelper(QStringLiteral(VUX_VIRTUAL_MOUSE_PATH));
        mouse = helpers.back().get();
    }
    void sendMouse(const std::string& command) {
        mouse->write((command + "\n").c_str());
        ASSERT_TRUE(mouse->waitForBytesWritten(5000));
    }

    // The program in the test's X server, injecting through XTest; without
    // checkLeaks, the sanitizer does not look for leaks when it ends.
    QProcessEnvironment programEnvironment(bool checkLeaks = true) const {
        QProcessEnvironment env = box->environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        // libxkbcommon-x11 hands strndup a bounded, unterminated buffer, which
        // the strict string checks of the test environment take for an overflow.
        env.insert("ASAN_OPTIONS", QStringLiteral("detect_leaks=%1:abort_on_error=0:"
                                                  "strict_string_checks=0")
                                       .arg(checkLeaks ? 1 : 0));
        env.insert("VUX_INPUT_BACKEND", "xtest");
        return env;
    }
    // The same for a program that hides in a tray: the StatusNotifier host on
    // the session bus given, or without one the XEmbed tray of the test (not a
    // host of the session the test runs in).
    QProcessEnvironment trayEnvironment(const QString& sessionBus = {}) const {
        QProcessEnvironment env = programEnvironment(false);
        if (sessionBus.isEmpty())
            env.remove("DBUS_SESSION_BUS_ADDRESS");
        else
            env.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus);
        return env;
    }

    // Starts the program and waits until it has applied its profile to the
    // mouse: the fire-time report is the last of that.
    void startProgram(const QProcessEnvironment& env, const QStringList& args = {}) {
        mouseLines->mark();
        program = &box->start(args, env);
        ASSERT_TRUE(program->waitForStarted(kStartMs));
        ASSERT_TRUE(mouseLines->waitFor("feature 07 12", kStartMs, program))
            << "the profile was not applied; program running: "
            << (program->state() == QProcess::Running);
    }
    // The same, then waits for its window titled title.
    void startProgramWindow(const QString& title, const QProcessEnvironment& env) {
        ASSERT_NO_FATAL_FAILURE(startProgram(env));
        window = findWindow(title);
        ASSERT_FALSE(window.isEmpty()) << "no visible window titled " << title.toStdString();
    }

    // Reads the rows of the skin's pages in the sandbox, in the language.
    void loadLayout(bool english = true) {
        SkinReport report;
        loadSkinMain(layout, box->folder() + "/skins", english, report);
        loadSkinAdvance(layout, box->folder() + "/skins", english, report);
    }

    // Moves the pointer onto a row of the program's window and clicks it.
    void clickRow(const SkinRect& r) {
        ASSERT_GT(r.width, 0) << "the skin has no such row";
        clickAt(window, QPoint(r.x + r.width / 2, r.y + r.height / 2));
    }
    // The same for a row of the main page.
    void clickRow(int mainRow) { clickRow(layout.mainRects[static_cast<std::size_t>(mainRow)]); }
    // Clicks the middle of a field of the window.
    void clickRect(const CornerRect& r) {
        clickAt(window, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }

    // The program ends by its close sequence: the close notice reaches the
    // mouse, once since the mouse's line from, and the program exits with 0.
    void expectClosedWithNotice(std::size_t from) {
        ASSERT_TRUE(mouseLines->waitFor("feature 07 20 00 00", kDeadlineMs)) << "no close notice";
        ASSERT_TRUE(waitForExit(*program, kDeadlineMs));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        EXPECT_EQ(mouseLines->count("feature 07 20", from), 1);
    }

    // Ends the helpers (the program ends with the sandbox).
    void endHelpers() {
        if (mouse && mouse->state() == QProcess::Running) {
            mouse->write("quit\n");
            mouse->waitForBytesWritten(2000);
        }
        for (auto& p : helpers) {
            p->closeWriteChannel();
            p->kill();
            p->waitForFinished(5000);
        }
        helpers.clear();
        mouse = nullptr;
        mouseLines.reset();
    }
    void TearDown() override { endHelpers(); }

    CoreApp qt;
    std::unique_ptr<ProgramSandbox> box;
    std::vector<std::unique_ptr<QProcess>> helpers;
    QProcess* mouse = nullptr;
    std::unique_ptr<ProcessLines> mouseLines;
    QProcess* program = nullptr;
    QString window;
    SkinLayout layout;
};

} // namespace vux::test
