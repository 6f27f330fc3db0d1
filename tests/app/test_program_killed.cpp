// The real program killed with SIGKILL at random moments of its start-up and
// of the DPI button presses that follow, 200 times: it writes config.ini at
// start (the applied profile, "Config6") and at each DPI change (the level of
// the current profile). After every kill each section of config.ini holds its
// old content or its complete new one.
#include "tests/support/CoreApp.h"
#include "tests/support/ProcessLines.h"
#include "tests/support/ProgramSandbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace vux {
namespace {

using test::ProcessLines;
using test::ProgramSandbox;
using test::waitFor;

constexpr int kRounds = 200;
constexpr int kDeadlineMs = 30000;

// The lines of each section, by section name ("" for lines before the first).
QMap<QString, QStringList> sections(const QByteArray& ini) {
    QMap<QString, QStringList> out;
    QString current;
    for (const QByteArray& raw : ini.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith('[')) {
            current = line;
            out[current];
            continue;
        }
        out[current] << line;
    }
    return out;
}

QStringList withoutDpiLevel(QStringList lines) {
    lines.removeIf([](const QString& l) { return l.startsWith("DPI_LEVEL="); });
    return lines;
}

class ProgramKilled : public ::testing::Test {
protected:
    vux::test::CoreApp qt;
    ProgramSandbox box{QStringLiteral(VUX_PROGRAM_PATH)};
    QProcess mouse;
    std::unique_ptr<ProcessLines> mouseLines;
    QByteArray oldConfig;

    void SetUp() override {
        box.copyDeliveredData();
        // The delivered config.ini without the applied profile, which every
        // start then writes.
        oldConfig = test::withoutAppliedProfile(QStringLiteral(VUX_CONFIG_PATH));
        ASSERT_FALSE(oldConfig.isEmpty());

        mouse.setProcessEnvironment(box.headlessEnvironment());
        mouse.start(QStringLiteral(VUX_VIRTUAL_MOUSE_PATH), {});
        mouseLines = std::make_unique<ProcessLines>(mouse);
        ASSERT_TRUE(mouseLines->waitFor("ready", kDeadlineMs));
    }
    void TearDown() override {
        mouse.write("quit\n");
        if (!mouse.waitForFinished(5000))
            mouse.kill();
    }

    // Starts the program on the old config.ini.
    QProcess& startOnOldConfig() {
        box.writeFile("config.ini", oldConfig);
        mouseLines->mark();
        QProcess& program = box.start({}, box.headlessEnvironment());
        return program;
    }
    // Whether the program has written a DPI level other than the old one.
    bool levelWritten() const {
        return !sections(box.readFile("config.ini"))["[Config1]"].contains("DPI_LEVEL=0");
    }
    // Once the program has applied its profile (within waitMs), button 6
    // acknowledges the map and button 7 (DPI up) is pressed three times.
    void pressWhenApplied(int waitMs) {
        if (mouseLines->waitFor("feature 07 12", waitMs)) {
            mouse.write("click 6\nclick 7\nclick 7\nclick 7\n");
            mouse.waitForBytesWritten(kDeadlineMs);
        }
    }
};

TEST_F(ProgramKilled, EverySectionOfConfigIniHoldsItsOldOrItsNewContent) {
    // A run without a kill gives the new content of the applied profile; a
    // press on a busy mouse may be dropped, so any DPI change ends it.
    {
        QProcess& program = startOnOldConfig();
        pressWhenApplied(kDeadlineMs);
        ASSERT_TRUE(waitFor([&] { return levelWritten(); }, kDeadlineMs))
            << sections(box.readFile("config.ini"))["[Config1]"].join(' ').toStdString() << "\n"
            << mouseLines->count("feature", 0);
        program.kill();
        program.waitForFinished(kDeadlineMs);
    }
    const QMap<QString, QStringList> old = sections(oldConfig);
    const QStringList applied = sections(box.readFile("config.ini"))["[Config6]"];
    ASSERT_EQ(applied.size(), 23);

    // The kill comes at a random moment after one of the program's steps,
    // the step waited for, so that every round meets the program where it is
    // meant to however slowly a loaded machine runs it: after the start, once
    // the profile is applied and the presses sent, or once a DPI level is
    // written.
    enum Step { Started, Pressed, LevelWritten };
    std::mt19937 random(14);
    std::uniform_int_distribution<int> stepOf(Started, LevelWritten);
    std::uniform_int_distribution<int> killAfterMs(0, 400);
    int sawApplied = 0, sawLevel = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int step = stepOf(random);
        QDeadlineTimer killAt(killAfterMs(random));
        QProcess& program = startOnOldConfig();
        if (step == Started) {
            pressWhenApplied(static_cast<int>(killAt.remainingTime()));
        } else {
            pressWhenApplied(kDeadlineMs);
            // Presses right after a killed run may be dropped (see the run
            // without a kill above); the count of rounds that saw a level
            // written is checked at the end.
            if (step == LevelWritten)
                waitFor([&] { return levelWritten(); }, kDeadlineMs);
            killAt.setRemainingTime(killAfterMs(random));
        }
        while (!killAt.hasExpired())
            program.waitForFinished(static_cast<int>(killAt.remainingTime()));
        program.kill();
        ASSERT_TRUE(test::waitForExit(program, kDeadlineMs));

        const QMap<QString, QStringList> now = sections(box.readFile("config.ini"));
        for (auto it = old.begin(); it != old.end(); ++it) {
            ASSERT_TRUE(now.contains(it.key()))
                << "round " << round << " lost " << it.key().toStdString();
            if (it.key() == "[Config1]")
                ASSERT_EQ(withoutDpiLevel(now[it.key()]), withoutDpiLevel(it.value()))
                    << "round " << round;
            else
                ASSERT_EQ(now[it.key()], it.value())
                    << "round " << round << " " << it.key().toStdString();
        }
        ASSERT_TRUE(now.size() == old.size() ||
                    (now.size() == old.size() + 1 && now.value("[Config6]") == applied))
            << "round " << round;
        ASSERT_EQ(now["[Config1]"].filter(QRegularExpression("^DPI_LEVEL=[0-3]$")).size(), 1)
            << "round " << round;
        sawApplied += now.contains("[Config6]");
        sawLevel += !now["[Config1]"].contains("DPI_LEVEL=0");
    }
    // The kills met the program before, during and after its writes.
    EXPECT_GT(sawApplied, 0);
    EXPECT_LT(sawApplied, kRounds);
    EXPECT_GT(sawLevel, 0);
}

} // namespace
} // namespace vux
