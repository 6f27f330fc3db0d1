/*
 * Tests the commands the device link sends: applySettings, sendCloseNotice, sendDpiReport,
 * reportDpiLevelChange and toggleLight. Each test compares the feature reports in the fake
 * backend's log with expected byte vectors, and also checks the desktop changes, config.ini and
 * the hook counts. The fixture wires the fake HID and desktop into AppState and puts config.ini in
 * a temporary folder. It counts the blink and repaint hooks and loads a factory profile. Tests
 * that need a mouse call connect() first, which adds one and requires discovery to find exactly
 * one device.
 */
#include "device/CommandReports.h"
#include "device/Discovery.h"
#include "platform/ini/IniFile.h"
#include "settings/ProfileStore.h"
#include "state/AppState.h"
#include "tests/device/FakeHid.h"
#include "tests/support/OtherUser.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <sys/stat.h>

namespace vux {
namespace {

using Bytes = std::vector<uint8_t>;
using test::FakeDesktop;
using test::FakeHidBackend;

struct CommandReportsTest : ::testing::Test {
    AppState state;
    FakeHidBackend hid;
    FakeDesktop desktop;
    QTemporaryDir dir;
    int blinkStarts = 0;
    int repaints = 0;

    void SetUp() override {
        state.platform.hid = &hid;
        state.platform.desktop = &desktop;
        state.shell.configPath = dir.filePath("config.ini");
        // Profile 2 is the one written back as CurConfig=2 after an apply.
        state.shell.currentProfile = 2;
        state.hooks.startBlink = [this] { ++blinkStarts; };
        state.hooks.requestRepaint = [this] { ++repaints; };
        setFactory();
    }

    // Uses a gtest ASSERT inside a helper, so a failure returns only from this helper; the test
    // keeps running.
    void connect(uint16_t featureLength = 9) {
        hid.addMouse("/dev/hidraw1", featureLength);
        ASSERT_EQ(discoverDevice(state), 1);
    }

    void setFactory() {
        // Key codes 18 and 17 on buttons 6 and 7 are the ones that become device code 0x1F and set
        // dpiStep in the first test.
        const int32_t keys[8] = {1, 2, 3, 5, 4, 18, 17, 13};
        for (int i = 0; i < 8; ++i)
            state.profile.keyFunc[static_cast<std::size_t>(i)] = keys[i];
        state.profile.wheelStatus = 1;
        state.profile.dpiLevel = 1;
        const uint8_t dpi[4] = {1, 2, 4, 0};
        for (std::size_t j = 0; j < 4; ++j)
            state.profile.dpiSet[j] = dpi[j];
        state.profile.ledStatus = 0;
        state.profile.pointerSpeed = 4;
        state.profile.wheelSpeed = 2;
        state.profile.fireTime = 50;
    }
};

// Pads the head with zeros to length: report({7, 0x10, 1, 1}) gives 07 10 01 01 00 00 00 00 00.
Bytes report(std::initializer_list<uint8_t> head, std::size_t length = 9) {
    Bytes r(head);
    r.resize(length, 0);
    return r;
}

// SetButtonFunction of the factory buttons, in button order.
std::vector<Bytes> factoryButtonReports() {
    // Byte 2 is the button's slot, which runs 1,2,3,5,4,6,8,9; byte 3 is the device code, with
    // 0x1F for the buttons holding codes 18 and 17.
    return {report({7, 0x10, 1, 1}),    report({7, 0x10, 2, 2}), report({7, 0x10, 3, 3}),
            report({7, 0x10, 5, 5}),    report({7, 0x10, 4, 4}), report({7, 0x10, 6, 0x1F}),
            report({7, 0x10, 8, 0x1F}), report({7, 0x10, 9, 9})};
}

// An apply sends eleven reports: eight button reports, then wheel 0x11, DPI 0x09 and fire time
// 0x12.
TEST_F(CommandReportsTest, FactoryProfileSendsTheButtonMapThenWheelDpiAndFireTime) {
    connect();
    applySettings(state);

    std::vector<Bytes> expected = factoryButtonReports();
    // For DPI level 1, step 2 with light 0 gives 0xA0. The fire time of 50 becomes byte 6.
    expected.insert(expected.end(), {report({7, 0x11, 1, 0}), report({7, 0x09, 1, 0xA0}),
                                     report({7, 0x12, 6, 0, 0, 0, 0, 0})});
    EXPECT_EQ(hid.features->take(), expected);
    // Button 6 (1-based) is the first whose code goes to the computer.
    EXPECT_EQ(state.derived.firstHostButton, 6);
    EXPECT_EQ(state.derived.driverActive, 0);
    EXPECT_EQ(state.indicator.blinkOn, 1);
    EXPECT_EQ(state.indicator.blinkLaunched, 1);
    EXPECT_EQ(blinkStarts, 1);
    EXPECT_EQ(repaints, 1);
    // Button 6's code 18 gives a step of -1 and button 7's code 17 gives +1; every other button
    // gives 0.
    EXPECT_EQ(state.derived.dpiStep[5], -1);
    EXPECT_EQ(state.derived.dpiStep[6], 1);
    EXPECT_EQ(state.derived.dpiStep[0], 0);
    // Pointer speed 4 becomes desktop speed 8, and wheel speed 2 becomes 3 lines.
    EXPECT_EQ(desktop.speedsSet, std::vector<int>{8});
    EXPECT_EQ(desktop.linesSet, std::vector<int>{3});
    EXPECT_EQ(ini::readString(state.shell.configPath, "Init", "CurConfig", 5), "2");

    // A second apply while the blink worker of this wait still runs starts no other.
    applySettings(state);
    EXPECT_EQ(blinkStarts, 1);
}

// Every value of a hand-edited profile far out of range: the mouse receives
// the values held to their ranges, and config.ini gets them back.
TEST_F(CommandReportsTest, OutOfRangeStoredValuesReachTheMouseHeldToTheirRanges) {
    // 99999999999 is larger than any int32, so each value has to be held to its range while it is
    // read.
    std::string section = "[Config2]\r\n";
    for (const char* key :
         {"K1",          "K2",         "K3",           "K4",          "K5",          "K6",
          "K7",          "K8",         "WHEEL_STATUS", "MACRO_MODE2", "DPI_LEVEL",   "DPI_SET1",
          "DPI_SET2",    "DPI_SET3",   "DPI_SET4",     "DPI_SET_EN1", "DPI_SET_EN2", "DPI_SET_EN3",
          "DPI_SET_EN4", "LED_STATUS", "DPI_SPEED",    "WHEEL_SPEED", "FIRE_TIME"})
        section += std::string(key) + "=99999999999\r\n";
    QFile file(state.shell.configPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(section.c_str());
    file.close();
    loadProfile(state, state.shell.configPath, 2, false);
    connect();
    applySettings(state);

    std::vector<Bytes> expected = factoryButtonReports();
    // The button and wheel reports come out the same as the factory ones.
    expected.insert(expected.end(), {report({7, 0x11, 1, 0}),
                                     report({7, 0x09, 3, 0xC3}), // level 3, step 4, light 3
                                     report({7, 0x12, 37, 0, 0, 0, 0, 0})});
    EXPECT_EQ(hid.features->take(), expected);
    // Speed 18 and 10 lines are the values that pointer speed 9 and wheel speed 9 give in
    // ConversionsOfOddValues.
    EXPECT_EQ(desktop.speedsSet, std::vector<int>{18});
    EXPECT_EQ(desktop.linesSet, std::vector<int>{10});
    EXPECT_EQ(ini::readString(state.shell.configPath, "Config2", "FIRE_TIME", 10), "300");
    EXPECT_EQ(ini::readString(state.shell.configPath, "Config2", "DPI_SET3", 10), "4");
}

TEST_F(CommandReportsTest, AnApplyThatCannotStoreTheProfileSaysSoOnce) {
    int told = 0;
    state.hooks.profileNotStored = [&] { ++told; };
    connect();
    applySettings(state);
    EXPECT_EQ(told, 0);
    // config.ini's folder is a plain file: nothing can be written, not even by root.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    state.shell.configPath = dir.filePath("blocked/config.ini");
    // Clears the first apply's reports so the count below covers only this apply.
    hid.features->take();
    applySettings(state);
    EXPECT_EQ(told, 1);
    // 11 = 8 button reports + wheel + DPI + fire time.
    EXPECT_EQ(hid.features->take().size(), 11u) << "the mouse still gets the profile";
    applySettings(state);
    EXPECT_EQ(told, 2) << "once per apply";
}

// A config.ini the user made read-only stays as it is after an apply, which
// says so; the mouse gets the profile all the same.
TEST_F(CommandReportsTest, AReadOnlyConfigStaysUnchangedAndTheApplySaysSo) {
    const QByteArray before = "[Init]\r\nCurConfig=1\r\n";
    ASSERT_TRUE(test::writeReadOnlyFile(state.shell.configPath, before));
    int told = 0;
    state.hooks.profileNotStored = [&] { ++told; };
    connect();
    // Succeeds only if the hook fired exactly once and all eleven reports went out.
    const std::function<bool()> apply = [&] {
        applySettings(state);
        return told == 1 && hid.features->take().size() == 11u;
    };
    EXPECT_TRUE(test::runWherePermissionsHold(dir.path(), apply));
    QFile after(state.shell.configPath);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // CurConfig stays 1 even though profile 2 was applied.
    EXPECT_EQ(after.readAll(), before);
}

// The executor carries out the functions last written to the mouse, whatever
// profile the window shows meanwhile.
TEST_F(CommandReportsTest, TheAppliedFunctionsStayUntilTheNextApply) {
    // No connect(): the applied copy is taken even without a mouse.
    state.profile.keyFunc[3] = 41;
    applySettings(state);
    EXPECT_EQ(state.derived.applied.settings.keyFunc[3], 41);
    state.profile.keyFunc[3] = 31; // another profile opened for editing
    EXPECT_EQ(state.derived.applied.settings.keyFunc[3], 41);
    applySettings(state);
    EXPECT_EQ(state.derived.applied.settings.keyFunc[3], 31);
}

TEST_F(CommandReportsTest, CommandsKeepTheBytesTheyDoNotName) {
    connect();
    {
        std::lock_guard lock(state.link.featureMutex);
        // Bytes 4..8 of the link's shared report buffer are marked, under its mutex, to show which
        // bytes each command leaves untouched.
        std::fill(state.link.featureReport.begin() + 4, state.link.featureReport.begin() + 9,
                  uint8_t{0xAA});
    }
    applySettings(state);
    const auto sent = hid.features->take();
    ASSERT_EQ(sent.size(), 11u);
    EXPECT_EQ(sent[0], (Bytes{7, 0x10, 1, 1, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(sent[9], (Bytes{7, 0x09, 1, 0xA0, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
    // The fire-time report clears bytes 3..7 only.
    EXPECT_EQ(sent[10], (Bytes{7, 0x12, 6, 0, 0, 0, 0, 0, 0xAA}));

    sendCloseNotice(state);
    // The close notice clears bytes 2..7 and keeps byte 8.
    EXPECT_EQ(hid.features->take(), (std::vector<Bytes>{{7, 0x20, 0, 0, 0, 0, 0, 0, 0xAA}}));
}

TEST_F(CommandReportsTest, ButtonCodesMapToDeviceCodes) {
    connect();
    // 16 → 12, 21 → 13, 25 → 17, 19 and 40 and 52 are handed to the computer.
    const int32_t keys[8] = {1, 16, 21, 25, 19, 40, 52, 0};
    for (int i = 0; i < 8; ++i)
        state.profile.keyFunc[static_cast<std::size_t>(i)] = keys[i];
    applySettings(state);
    const auto sent = hid.features->take();
    ASSERT_GE(sent.size(), 8u);
    // Codes 19, 40 and 52 become 31 (0x1F), and 0 stays 0. Button 5, which holds 19, is then the
    // first host button.
    const uint8_t device[8] = {1, 12, 13, 17, 31, 31, 31, 0};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(sent[i][3], device[i]) << "button " << i + 1;
    EXPECT_EQ(state.derived.firstHostButton, 5);
}

TEST_F(CommandReportsTest, CodesOutsideTheTableLeaveTheirButtonAlone) {
    connect();
    state.profile.keyFunc[1] = 7;
    state.profile.keyFunc[2] = -3;
    state.profile.keyFunc[3] = 53;
    applySettings(state);
    const auto sent = hid.features->take();
    // Codes 7, -3 and 53 send nothing for buttons 2, 3 and 4: five button reports plus three
    // others make eight.
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent[1][2], 4); // button 5 follows button 1 directly
}

TEST_F(CommandReportsTest, ConversionsOfOddValues) {
    connect();
    struct Case {
        int32_t fireTime;
        uint8_t fireByte;
        uint8_t pointerSpeed;
        int desktopSpeed;
        uint8_t wheelSpeed;
        int lines;
    } cases[] = {{-8, 0xFF, 9, 18, 9, 10}, {300, 37, 0, 1, 255, 0}, {7, 0, 8, 16, 0, 1}};
    for (const Case& c : cases) {
        state.profile.fireTime = c.fireTime;
        state.profile.pointerSpeed = c.pointerSpeed;
        state.profile.wheelSpeed = c.wheelSpeed;
        desktop.speedsSet.clear();
        desktop.linesSet.clear();
        applySettings(state);
        const auto sent = hid.features->take();
        EXPECT_EQ(sent.back()[2], c.fireByte) << c.fireTime;
        EXPECT_EQ(desktop.speedsSet, std::vector<int>{c.desktopSpeed});
        EXPECT_EQ(desktop.linesSet, std::vector<int>{c.lines});
    }
}

// No mouse is connected. Failed queries mean no setter is called at all.
TEST_F(CommandReportsTest, FailingQueriesSkipTheDesktopChanges) {
    desktop.speed.reset();
    desktop.lines.reset();
    applySettings(state);
    EXPECT_TRUE(desktop.speedsSet.empty());
    EXPECT_TRUE(desktop.linesSet.empty());
}

TEST_F(CommandReportsTest, WithoutTheMouseEverythingButTheReportsStillHappens) {
    // Discovery still counts the mouse, but no channel opens, so nothing is logged.
    hid.failOpens = true;
    connect();
    applySettings(state);
    EXPECT_TRUE(hid.features->take().empty());
    EXPECT_EQ(state.derived.driverActive, 0);
    EXPECT_EQ(desktop.speedsSet, std::vector<int>{8});
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(ini::readString(state.shell.configPath, "Init", "CurConfig", 5), "2");
}

TEST_F(CommandReportsTest, ReportLengthFollowsTheWriteChannelUpToTheBuffer) {
    for (uint16_t length : {uint16_t{4}, uint16_t{64}, uint16_t{300}}) {
        // A fresh state and backend for each length, so every discovery starts clean. The length
        // is the channel's feature length, capped at 256: 4 stays 4, 64 stays 64, 300 becomes 256.
        AppState fresh;
        FakeHidBackend backend;
        fresh.platform.hid = &backend;
        fresh.shell.configPath = dir.filePath("config.ini");
        backend.addMouse("/dev/hidraw1", length);
        ASSERT_EQ(discoverDevice(fresh), 1);
        sendCloseNotice(fresh);
        const auto sent = backend.features->take();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].size(), std::min<std::size_t>(length, 256));
    }
}

TEST_F(CommandReportsTest, DpiButtonAndLightToggleReports) {
    connect();
    state.derived.applied.settings.dpiLevel = 2;
    state.derived.applied.settings.dpiSet[2] = 2;
    state.derived.ledInForce = 1;

    state.derived.ledToggle = kLightOff;
    reportDpiLevelChange(state);
    // Level 2 with step 2 sends 0xA3, and the change asks for one repaint.
    EXPECT_EQ(hid.features->take().at(0)[3], 0xA3);
    EXPECT_EQ(repaints, 1);

    state.derived.ledToggle = 0;
    toggleLight(state); // off
    toggleLight(state); // back to the profile's mode
    const auto sent = hid.features->take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], report({7, 0x09, 2, 0xA3}));
    // The second toggle restores light 1 from ledInForce and leaves ledToggle at 1.
    EXPECT_EQ(sent[1], report({7, 0x09, 2, 0xA1}));
    EXPECT_EQ(state.derived.ledToggle, 1);

    // Step 4 with light 2 at level 0.
    state.derived.applied.settings.dpiLevel = 0;
    state.derived.applied.settings.dpiSet[0] = 4;
    sendDpiReport(state, 2);
    // Step 4 with light 2 gives 0xC2.
    EXPECT_EQ(hid.features->take().at(0)[3], 0xC2);
}

TEST_F(CommandReportsTest, ALevelOutsideTheTableStaysInsideIt) {
    connect();
    state.derived.applied.settings.dpiLevel = 7;
    sendDpiReport(state, 0);
    const auto sent = hid.features->take();
    ASSERT_EQ(sent.size(), 1u);
    // Exactly one report is sent, and byte 2 still carries level 7 as given.
    EXPECT_EQ(sent[0][2], 7);
}

// 200 DPI reports from a second thread run alongside 20 applies on the shared report buffer. Every
// logged report must be one whole command of a known kind with that command's own bytes.
TEST_F(CommandReportsTest, ReportsOfTwoThreadsNeverMix) {
    connect();
    state.derived.applied.settings = state.profile; // as the apply leaves it
    std::jthread engine([this] {
        for (int i = 0; i < 200; ++i)
            sendDpiReport(state, 1);
    });
    for (int i = 0; i < 20; ++i)
        applySettings(state);
    engine.join();
    for (const Bytes& r : hid.features->take()) {
        ASSERT_EQ(r[0], 7);
        switch (r[1]) {
        case 0x10:
            EXPECT_TRUE(r[3] <= 17 || r[3] == 31);
            break;
        case 0x09:
            EXPECT_EQ(r[2], 1);
            // 0xA0 comes from an apply (light 0) and 0xA1 from the thread (light 1).
            EXPECT_TRUE(r[3] == 0xA0 || r[3] == 0xA1);
            break;
        case 0x11:
            EXPECT_EQ(r[2], 1);
            EXPECT_EQ(r[3], 0);
            break;
        case 0x12:
            EXPECT_EQ(r[2], 6);
            EXPECT_EQ(r[3], 0);
            break;
        default:
            ADD_FAILURE() << "command " << int(r[1]);
        }
    }
}

} // namespace
} // namespace vux
