// The hidraw backend against the virtual mouse as a HID device of the kernel
// (uhid), in both shapes: all collections on one node, and one node per
// collection. Runs where /dev/uhid is usable, as in the virtual machine of
// scripts/kernel-test.
#include "platform/hid/HidrawBackend.h"
#include "tests/support/CoreApp.h"
#include "tests/support/VirtualMouseProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <ostream>

namespace vux::hid {
namespace {

using test::featureLine;
using test::waitFor;

constexpr uint16_t kVendor = 0x18F8;
constexpr uint16_t kProduct = 0x0F99;
constexpr int kDeadlineMs = 30000;

struct Shape {
    const char* option;
    bool oneNode;
};
void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.option;
}

class HidrawKernel : public ::testing::TestWithParam<Shape> {
protected:
    vux::test::CoreApp qt;
    HidrawBackend backend;

    void SetUp() override {
        if (access("/dev/uhid", R_OK | W_OK) != 0)
            GTEST_SKIP() << "/dev/uhid is not usable here (scripts/kernel-test runs these)";
    }

    std::unique_ptr<test::VirtualMouseProcess> startMouse(QStringList args) {
        args.prepend(QString::fromLatin1(GetParam().option));
        auto mouse = std::make_unique<test::VirtualMouseProcess>(
            QStringLiteral(VUX_VIRTUAL_MOUSE_PATH), QProcessEnvironment::systemEnvironment(), args);
        EXPECT_TRUE(mouse->waitForReady()) << mouse->errors().toStdString();
        return mouse;
    }

    // The interfaces of the virtual mouse, in enumeration order.
    std::vector<InterfaceInfo> mouseInterfaces(const QStringList& nodes) {
        std::vector<InterfaceInfo> found;
        for (const InterfaceInfo& i : backend.enumerate())
            if (nodes.contains(i.path.section('#', 0, 0)))
                found.push_back(i);
        return found;
    }

    static const InterfaceInfo* withUsagePage(const std::vector<InterfaceInfo>& interfaces,
                                              uint16_t page) {
        for (const InterfaceInfo& i : interfaces)
            if (i.caps.usagePage == page)
                return &i;
        return nullptr;
    }
};

TEST_P(HidrawKernel, EnumeratesTheCollectionsWithTheLengthsOfTheKernelsDescriptor) {
    auto mouse = startMouse({"--input-length", "20", "--feature-length", "33"});
    const QStringList nodes = mouse->hidrawNodes();
    ASSERT_EQ(nodes.size(), GetParam().oneNode ? 1 : 3) << nodes.join(' ').toStdString();

    // One node: its collections 0, 1, 2. One node each (the kernel numbers
    // them as it makes them, in no set order): collection 0 of each.
    const auto interfaces = mouseInterfaces(nodes);
    ASSERT_EQ(interfaces.size(), 3u);
    const std::array<Caps, 3> vendorCaps{Caps{}, Caps{0xFF00, 1, 20, 0, 0},
                                         Caps{0xFF01, 1, 0, 0, 33}};
    std::array<int, 3> seen{};
    for (const InterfaceInfo& i : interfaces) {
        EXPECT_TRUE(i.attributesRead);
        EXPECT_EQ(i.vendorId, kVendor);
        EXPECT_EQ(i.productId, kProduct);
        const qsizetype collection = GetParam().oneNode ? i.path.section('#', 1).toInt()
                                                        : nodes.indexOf(i.path.section('#', 0, 0));
        ASSERT_TRUE(collection >= 0 && collection < 3) << i.path.toStdString();
        if (!GetParam().oneNode) {
            EXPECT_TRUE(i.path.endsWith("#0")) << i.path.toStdString();
        }
        ++seen[static_cast<std::size_t>(collection)];
        if (collection == 0) {
            EXPECT_EQ(i.caps.usagePage, 0x01);
            EXPECT_EQ(i.caps.usage, 0x02);
        } else {
            EXPECT_EQ(i.caps, vendorCaps[static_cast<std::size_t>(collection)]);
        }
    }
    EXPECT_EQ(seen, (std::array<int, 3>{1, 1, 1}));
}

TEST_P(HidrawKernel, FeatureAndInputReportsCrossTheKernel) {
    auto mouse = startMouse({});
    const auto interfaces = mouseInterfaces(mouse->hidrawNodes());
    const InterfaceInfo* read = withUsagePage(interfaces, 0xFF00);
    const InterfaceInfo* write = withUsagePage(interfaces, 0xFF01);
    ASSERT_TRUE(read && write);
    auto input = backend.openInput(read->path);
    auto feature = backend.openFeature(write->path);
    ASSERT_TRUE(input && feature);

    const std::array<uint8_t, 9> report{7, 0x10, 6, 0x1F, 0, 0, 0, 0, 0};
    EXPECT_TRUE(feature->sendFeatureReport(report));
    ASSERT_TRUE(mouse->waitForFeatures(1));
    EXPECT_EQ(mouse->features().at(0), featureLine("07 10 06 1f"));

    std::array<uint8_t, 256> buffer{};
    // A full report is read whole, one report per read.
    mouse->send("raw 06 f5 01 02 03 04 05 06 07");
    ASSERT_EQ(input->readReport(buffer, {}), 9);
    EXPECT_EQ(buffer[0], 6);
    EXPECT_EQ(buffer[1], 0xF5);
    EXPECT_EQ(buffer[8], 0x07);
    // A report shorter than its descriptor says: older kernels hand it on as
    // it is, newer ones drop it. Either way it is never padded into a report
    // of another length, and the next one comes through.
    mouse->send("raw 06 f1");
    mouse->send("raw 06 f3 00 00 00 00 00 00 00");
    int length = input->readReport(buffer, {});
    if (length == 2) {
        EXPECT_EQ(buffer[1], 0xF1);
        length = input->readReport(buffer, {});
    }
    ASSERT_EQ(length, 9);
    EXPECT_EQ(buffer[1], 0xF3);
    // The standard mouse's own reports are not the read channel's: on one
    // node they come through the same hidraw node and are passed over.
    mouse->send("raw 01 00 05 00 00");
    mouse->send("raw 06 f4 00 00 00 00 00 00 00");
    ASSERT_EQ(input->readReport(buffer, {}), 9);
    EXPECT_EQ(buffer[1], 0xF4);
    EXPECT_FALSE(input->gone());
    EXPECT_FALSE(feature->gone());
}

TEST_P(HidrawKernel, RemovalIsSeenByTheMonitorAndTheChannels) {
    auto mouse = startMouse({});
    const QStringList nodes = mouse->hidrawNodes();
    const auto interfaces = mouseInterfaces(nodes);
    ASSERT_EQ(interfaces.size(), 3u);
    auto input = backend.openInput(withUsagePage(interfaces, 0xFF00)->path);
    auto feature = backend.openFeature(withUsagePage(interfaces, 0xFF01)->path);
    ASSERT_TRUE(input && feature);
    // The arrival is udev's old news before the watch begins.
    QProcess::execute("udevadm", {"settle", "--timeout=30"});
    std::vector<DeviceChange> changes;
    backend.watch([&](const DeviceChange& c) { changes.push_back(c); });

    mouse->send("unplug");
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(nodes[0]); }, kDeadlineMs));
    // Reads fail at once from then on, and say that the mouse has gone.
    std::array<uint8_t, 64> buffer{};
    EXPECT_EQ(input->readReport(buffer, {}), -1);
    EXPECT_TRUE(input->gone());
    const std::array<uint8_t, 9> report{7, 0x20};
    EXPECT_FALSE(feature->sendFeatureReport(report));
    EXPECT_TRUE(feature->gone());

    // Every interface of the mouse is reported removed (udev hands the
    // removal on once it has handled it).
    auto removed = [&](const InterfaceInfo& i) {
        return std::any_of(changes.begin(), changes.end(), [&](const DeviceChange& c) {
            return c.kind == DeviceChangeKind::Removal && c.path == i.path;
        });
    };
    EXPECT_TRUE(waitFor([&] { return std::all_of(interfaces.begin(), interfaces.end(), removed); },
                        kDeadlineMs));
    std::string seen;
    for (const DeviceChange& c : changes)
        seen += (c.kind == DeviceChangeKind::Removal ? " removal " : " arrival ") +
                c.path.toStdString();
    for (const InterfaceInfo& i : interfaces)
        EXPECT_TRUE(removed(i)) << i.path.toStdString() << "; changes seen:" << seen;
    EXPECT_TRUE(mouseInterfaces(nodes).empty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, HidrawKernel,
                         ::testing::Values(Shape{"--uhid", true}, Shape{"--uhid-split", false}),
                         [](const auto& info) {
                             return info.param.oneNode ? "OneNode" : "OneNodePerCollection";
                         });

} // namespace
} // namespace vux::hid
