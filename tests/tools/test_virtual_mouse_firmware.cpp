/*
 * Tests VirtualMouseFirmware, built with a report length and a callback that collects each vendor
 * report it sends. A button map arrives as feature reports 07 10 id action, and action 31 hands a
 * button to the computer. The first such button becomes the marked one, and its first press
 * acknowledges the map with code 00. After that, presses of computer-handled buttons are reported,
 * while a new map asks for the acknowledgement again.
 */
#include "tools/virtual-mouse/VirtualMouseFirmware.h"

#include <gtest/gtest.h>

namespace vux::tools {
namespace {

using Bytes = std::vector<uint8_t>;

struct FirmwareTest : ::testing::Test {
    std::vector<Bytes> sent;
    // The 9 sets the length of every vendor report sent; the vendor helper below builds the 9-byte
    // form.
    VirtualMouseFirmware firmware{9, [this](const Bytes& r) { sent.push_back(r); }};

    // The factory map: buttons 6 and 7 (ids 6 and 8) handed to the computer.
    void sendFactoryMap() {
        const uint8_t map[8][2] = {{1, 1}, {2, 2},  {3, 3},  {5, 5},
                                   {4, 4}, {6, 31}, {8, 31}, {9, 9}};
        for (const auto& m : map) {
            // Each pair goes out as 07 10 id action, zero-padded to 9 bytes.
            const uint8_t report[9] = {7, 0x10, m[0], m[1], 0, 0, 0, 0, 0};
            firmware.featureReport(report);
        }
    }
};

Bytes vendor(uint8_t code) {
    return {6, code, 0, 0, 0, 0, 0, 0, 0};
}

TEST_F(FirmwareTest, OutOfTheBoxNoButtonTalksOnTheVendorChannel) {
    for (int b = 1; b <= 8; ++b) {
        firmware.press(b);
        firmware.release(b);
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(FirmwareTest, FirstClickOfTheMarkedButtonAcknowledgesThenPressesAndReleasesAreReported) {
    sendFactoryMap();
    ASSERT_TRUE(firmware.awaitingAcknowledgement());
    // Button 6 has id 6, the first id the map hands to the computer.
    EXPECT_EQ(firmware.markedButton(), 6);
    firmware.press(1); // handled by the mouse: nothing, and no acknowledgement
    firmware.release(1);
    // Another host-handled button is not the marked one.
    firmware.press(7);
    firmware.release(7);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(firmware.awaitingAcknowledgement());

    firmware.press(6);
    firmware.release(6);
    EXPECT_EQ(sent, std::vector<Bytes>{vendor(0)});
    EXPECT_FALSE(firmware.awaitingAcknowledgement());

    sent.clear();
    firmware.press(7);
    firmware.release(7);
    firmware.press(6);
    // Traced: pressing button 7 (id 8) sends F8 and releasing it sends 00; pressing button 6 then
    // sends F6.
    EXPECT_EQ(sent, (std::vector<Bytes>{vendor(0xF8), vendor(0), vendor(0xF6)}));
}

TEST_F(FirmwareTest, ANewMapAsksForAnotherAcknowledgement) {
    sendFactoryMap();
    firmware.press(6);
    firmware.release(6);
    sendFactoryMap();
    sent.clear();
    firmware.press(6);
    // A press alone is enough for the acknowledgement; no release is needed.
    EXPECT_EQ(sent, std::vector<Bytes>{vendor(0)});
}

TEST_F(FirmwareTest, ReportsFollowTheInputLengthAndIgnoreOtherCommands) {
    std::vector<Bytes> shortSent;
    VirtualMouseFirmware small(2, [&](const Bytes& r) { shortSent.push_back(r); });
    // Command byte 0x09 instead of 0x10 is not a map, so the press that follows stays silent.
    const uint8_t other[4] = {7, 0x09, 6, 31}; // a DPI report is not a button map
    small.featureReport(other);
    small.press(6);
    EXPECT_TRUE(shortSent.empty());
    const uint8_t map[4] = {7, 0x10, 6, 31};
    small.featureReport(map);
    small.press(6);
    small.press(6);
    // With length 2, each report is two bytes: the acknowledgement first, then F6 for the second
    // press.
    EXPECT_EQ(shortSent, (std::vector<Bytes>{{6, 0}, {6, 0xF6}}));
}

} // namespace
} // namespace vux::tools
