/*
 * Tests device discovery and device-change handling against a scripted fake HID backend rather
 * than real hidraw nodes. Each test points AppState's HID backend at a FakeHidBackend, fills the
 * fake with interfaces, then calls discoverDevice or handleDeviceChange. It then checks the link
 * state: the connected flag, the device path, the read and write handles, and the order of opens
 * the fake records. Handles and caps are read under the link's channel mutex. The access-denied
 * tests check that the notice can be taken only once and that its message carries the README's
 * command.
 */
#include "device/Discovery.h"
#include "state/AppState.h"
#include "tests/device/FakeHid.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vux {
namespace {

using test::FakeHidBackend;

// SetUp installs the fake before any discoverDevice call; the state holds a pointer to the hid
// member of the same fixture.
struct DiscoveryTest : ::testing::Test {
    AppState state;
    FakeHidBackend hid;
    void SetUp() override { state.platform.hid = &hid; }

    // Handle presence is read under channelMutex, the lock that also guards readCaps and
    // writeCaps.
    bool readOpen() {
        std::lock_guard lock(state.link.channelMutex);
        return state.link.readHandle.present();
    }
    bool writeOpen() {
        std::lock_guard lock(state.link.channelMutex);
        return state.link.writeHandle.present();
    }
};

TEST_F(DiscoveryTest, FindsBothChannelsAmongOtherDevicesAndStopsThere) {
    hid.addOther("/dev/hidraw0#0");
    hid.addMouse("/dev/hidraw1", 9, 9);
    hid.addOther("/dev/hidraw2#0");

    EXPECT_EQ(discoverDevice(state), 1);
    EXPECT_EQ(state.link.connected, 1);
    EXPECT_TRUE(readOpen());
    EXPECT_TRUE(writeOpen());
    // The search ended on the write channel, the last interface of the mouse it examined.
    EXPECT_EQ(state.link.devicePath.get(), "/dev/hidraw1#2");
    // The fake logs each open as direction plus path: the read channel is the mouse's #1
    // interface, the write channel its #2, and neither other device is opened.
    EXPECT_EQ(hid.opened, (std::vector<QString>{"read /dev/hidraw1#1", "write /dev/hidraw1#2"}));
    std::lock_guard lock(state.link.channelMutex);
    EXPECT_EQ(state.link.readCaps.inputReportByteLength, 9);
    EXPECT_EQ(state.link.writeCaps.featureReportByteLength, 9);
}

// Only indices 0 to 99 are searched, so a mouse whose first interface sits at index 100 is never
// seen: nothing is opened and devicePath stays empty.
TEST_F(DiscoveryTest, OnlyTheFirstHundredIndicesAreExamined) {
    for (int i = 0; i < 100; ++i)
        hid.addOther(QStringLiteral("/dev/hidraw%1#0").arg(i));
    hid.addMouse("/dev/hidraw100");
    EXPECT_EQ(discoverDevice(state), 0);
    EXPECT_TRUE(hid.opened.empty());
    EXPECT_TRUE(state.link.devicePath.get().isEmpty());
}

TEST_F(DiscoveryTest, MouseCutOffByTheLimitIsConnectedWithoutItsWriteChannel) {
    for (int i = 0; i < 98; ++i)
        hid.addOther(QStringLiteral("/dev/hidraw%1#0").arg(i));
    hid.addMouse("/dev/hidraw98"); // #0 at 98, #1 at 99, #2 at 100
    // The read collection at 99 is still inside the limit, so the result is 1 with only the read
    // handle open, and the search ends on that path.
    EXPECT_EQ(discoverDevice(state), 1);
    EXPECT_TRUE(readOpen());
    EXPECT_FALSE(writeOpen());
    EXPECT_EQ(state.link.devicePath.get(), "/dev/hidraw98#1");
}

TEST_F(DiscoveryTest, ConnectedIsTheMatchOfTheLastInterfaceExamined) {
    // A mouse without its write collection, and another device after it.
    hid.interfaces.push_back({"/dev/hidraw1#0", true, 0x18F8, 0x0F99, {0xFF00, 1, 9, 0, 0}});
    hid.addOther("/dev/hidraw2#0");
    // The last interface examined, hidraw2#0, is no match, so 0 comes back; the read handle stays
    // open and devicePath keeps the mouse's path.
    EXPECT_EQ(discoverDevice(state), 0);
    EXPECT_TRUE(readOpen());
    EXPECT_EQ(state.link.devicePath.get(), "/dev/hidraw1#0");
}

TEST_F(DiscoveryTest, UnqueriedInterfacesAndEmptyIndicesDoNotMatch) {
    // An interface whose attributes were not queried does not match, even when it is the only one
    // present.
    hid.interfaces.push_back({"/dev/hidraw0#0", false, 0, 0, {}});
    EXPECT_EQ(discoverDevice(state), 0);
}

TEST_F(DiscoveryTest, FailedOpensCountAsFoundAndEndTheSearch) {
    // With every open failing, the first mouse still ends the search: both handles record
    // openFailed and hidraw2 is never reached.
    hid.failOpens = true;
    hid.addMouse("/dev/hidraw1");
    hid.addMouse("/dev/hidraw2");
    EXPECT_EQ(discoverDevice(state), 1);
    std::lock_guard lock(state.link.channelMutex);
    EXPECT_TRUE(state.link.readHandle.openFailed);
    EXPECT_TRUE(state.link.writeHandle.openFailed);
    EXPECT_EQ(state.link.devicePath.get(), "/dev/hidraw1#2");
}

TEST_F(DiscoveryTest, ADeniedChannelIsToldOncePerRun) {
    struct Case {
        bool failOpens;
        hid::OpenFailure failure;
        bool told;
    };
    for (const Case& c :
         {Case{false, hid::OpenFailure::None, false}, Case{true, hid::OpenFailure::Other, false},
          Case{true, hid::OpenFailure::AccessDenied, true}}) {
        SCOPED_TRACE(static_cast<int>(c.failure));
        // Each case gets a fresh state and backend, since the notice is remembered per run and one
        // case's notice would hide the next.
        AppState fresh;
        test::FakeHidBackend backend;
        backend.failOpens = c.failOpens;
        backend.failure = c.failure;
        backend.addMouse("/dev/hidraw1");
        fresh.platform.hid = &backend;
        EXPECT_EQ(discoverDevice(fresh), 1);
        // Only AccessDenied raises the notice; a plain failure or a success leaves nothing to
        // take, and taking the notice clears it.
        EXPECT_EQ(takeAccessDeniedNotice(fresh), c.told);
        // A search after a re-plug that is denied again says nothing more.
        discoverDevice(fresh);
        EXPECT_FALSE(takeAccessDeniedNotice(fresh));
    }
}

TEST(AccessDeniedMessage, NamesTheCauseAndTheCommandOfTheReadme) {
    const QString message = accessDeniedMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("permission denied")));
    EXPECT_TRUE(message.contains(QLatin1String(kUdevRuleCommand)));
    // The test fails if the README and the message stop showing the same command.
    QFile readme(QStringLiteral(VUX_SOURCE_FOLDER "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(readme.readAll()).contains(QLatin1String(kUdevRuleCommand)))
        << "the README shows the same command";
}

TEST_F(DiscoveryTest, WithoutBackendNothingIsFound) {
    // With no backend installed, discoverDevice returns 0.
    state.platform.hid = nullptr;
    EXPECT_EQ(discoverDevice(state), 0);
}

TEST_F(DiscoveryTest, DeviceChangesActOnlyOnTheMousePathLetterCaseAside) {
    hid.addMouse("/run/vm/Mouse.sock");
    ASSERT_EQ(discoverDevice(state), 1);
    const QString path = state.link.devicePath.get();

    using hid::DeviceChangeKind;
    // Another device coming and going changes nothing.
    EXPECT_EQ(handleDeviceChange(state, {DeviceChangeKind::Arrival, "/dev/hidraw7#0"}),
              DeviceChangeOutcome::None);
    EXPECT_EQ(handleDeviceChange(state, {DeviceChangeKind::Removal, "/dev/hidraw7#0"}),
              DeviceChangeOutcome::None);
    EXPECT_EQ(state.link.connected, 1);
    // An arrival while connected does not search again.
    hid.opened.clear();
    EXPECT_EQ(handleDeviceChange(state, {DeviceChangeKind::Arrival, path}),
              DeviceChangeOutcome::None);
    EXPECT_TRUE(hid.opened.empty());

    // The path comparison ignores letter case, so the upper-cased path still counts as the mouse,
    // and its removal clears connected.
    EXPECT_TRUE(matchesDevicePath(state, {DeviceChangeKind::Removal, path.toUpper()}));
    EXPECT_EQ(handleDeviceChange(state, {DeviceChangeKind::Removal, path.toUpper()}),
              DeviceChangeOutcome::MouseRemoved);
    EXPECT_EQ(state.link.connected, 0);
}

TEST_F(DiscoveryTest, ArrivalNeedsAKnownPath) {
    // Started without the mouse: devicePath is empty, so a mouse that appears
    // later does not match and nothing is searched.
    ASSERT_EQ(discoverDevice(state), 0);
    hid.addMouse("/dev/hidraw3");
    EXPECT_EQ(handleDeviceChange(state, {hid::DeviceChangeKind::Arrival, "/dev/hidraw3#2"}),
              DeviceChangeOutcome::None);
    EXPECT_EQ(state.link.connected, 0);
    EXPECT_TRUE(hid.opened.empty());
}

TEST_F(DiscoveryTest, ArrivalOfTheKnownPathWhileDisconnectedReopensGoneChannels) {
    hid.addMouse("/dev/hidraw1");
    ASSERT_EQ(discoverDevice(state), 1);
    const QString path = state.link.devicePath.get();
    ASSERT_EQ(handleDeviceChange(state, {hid::DeviceChangeKind::Removal, path}),
              DeviceChangeOutcome::MouseRemoved);
    // Ending the old input queue leaves the removed channel gone; the new queue gives the reopened
    // channel a live source, which the final check tells apart from the old one.
    hid.input->unplug();
    hid.input = std::make_shared<test::InputQueue>();
    hid.opened.clear();

    EXPECT_EQ(handleDeviceChange(state, {hid::DeviceChangeKind::Arrival, path}),
              DeviceChangeOutcome::None);
    EXPECT_EQ(state.link.connected, 1);
    // Reopening starts with the read interface, as the first search did.
    EXPECT_EQ(hid.opened.front(), "read /dev/hidraw1#1");
    std::lock_guard lock(state.link.channelMutex);
    EXPECT_FALSE(state.link.readHandle.channel->gone());
}

} // namespace
} // namespace vux
