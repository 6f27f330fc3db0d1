// The real program against the real virtual mouse: what reaches the mouse and
// config.ini, the hand-over acknowledgement, removal, and a mouse that shows up
// only while the plug-in message is open.
#include "tests/support/CoreApp.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/VirtualMouseProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

namespace {

using vux::test::ProgramSandbox;
using vux::test::waitFor;

constexpr int kDeadlineMs = 30000;

class VirtualMouse : public vux::test::VirtualMouseProcess {
public:
    explicit VirtualMouse(const QProcessEnvironment& env, const QStringList& args = {})
        : VirtualMouseProcess(QStringLiteral(VUX_VIRTUAL_MOUSE_PATH), env, args) {}
};

QString feature(const char* head) {
    return vux::test::featureLine(head);
}

// The keys of one section, in file order.
QStringList sectionKeys(const QByteArray& ini, const QString& section) {
    QStringList keys;
    bool inside = false;
    for (const QByteArray& raw : ini.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('[')) {
            inside = line.compare("[" + section + "]", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inside && line.contains('='))
            keys << line;
    }
    return keys;
}

class DeviceEndToEnd : public ::testing::Test {
protected:
    vux::test::CoreApp qt;
    ProgramSandbox box{QStringLiteral(VUX_PROGRAM_PATH)};

    void SetUp() override {
        box.copyDeliveredData();
        // The delivered config.ini without its snapshot of the last apply, so
        // that the program has to write "Config6" itself.
        const QByteArray config = vux::test::withoutAppliedProfile(QStringLiteral(VUX_CONFIG_PATH));
        ASSERT_FALSE(config.isEmpty());
        box.writeFile("config.ini", config);
    }

    QProcessEnvironment environment() const { return box.headlessEnvironment(); }
};

TEST_F(DeviceEndToEnd, FactoryProfileReachesTheMouseAndConfigIniAndUnplugEndsTheProgram) {
    VirtualMouse mouse(environment());
    ASSERT_TRUE(mouse.waitForReady());
    QProcess& program = box.start({}, environment());

    ASSERT_TRUE(mouse.waitForFeatures(11));
    const QStringList expected{
        feature("07 10 01 01"), feature("07 10 02 02"), feature("07 10 03 03"),
        feature("07 10 05 05"), feature("07 10 04 04"), feature("07 10 06 1f"),
        feature("07 10 08 1f"), feature("07 10 09 09"), feature("07 11 00 00"),
        feature("07 09 00 90"), feature("07 12 06 00")};
    EXPECT_EQ(mouse.features().mid(0, 11), expected);

    // Button 6 is the first handed to the computer: its click acknowledges the
    // map, and from then on button 7 (DPI up) is carried out by the program.
    mouse.send("click 6");
    mouse.send("click 7");
    ASSERT_TRUE(mouse.waitForFeatures(12));
    EXPECT_EQ(mouse.features().at(11), feature("07 09 01 a0"));

    const QStringList profileOrder{
        "K1=1",          "K2=2",          "K3=3",          "K4=5",          "K5=4",
        "K6=18",         "K7=17",         "K8=13",         "DPI_LEVEL=0",   "WHEEL_STATUS=0",
        "MACRO_MODE2=0", "DPI_SET1=1",    "DPI_SET_EN1=1", "DPI_SET2=2",    "DPI_SET_EN2=1",
        "DPI_SET3=4",    "DPI_SET_EN3=1", "DPI_SET4=0",    "DPI_SET_EN4=1", "LED_STATUS=0",
        "DPI_SPEED=4",   "WHEEL_SPEED=2", "FIRE_TIME=50"};
    const QByteArray config = box.readFile("config.ini");
    EXPECT_TRUE(sectionKeys(config, "Init").contains("CurConfig=1"));
    EXPECT_EQ(sectionKeys(config, "Config6"), profileOrder);
    // The DPI button stored its new level in the current profile.
    QStringList current = profileOrder;
    current[8] = "DPI_LEVEL=1";
    ASSERT_TRUE(waitFor(
        [&] { return sectionKeys(box.readFile("config.ini"), "Config1") == current; }, kDeadlineMs))
        << sectionKeys(box.readFile("config.ini"), "Config1").join(' ').toStdString();

    mouse.send("unplug");
    ASSERT_TRUE(vux::test::waitForExit(program, kDeadlineMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // Removal is not the close sequence: no close notice was sent.
    EXPECT_EQ(mouse.features().size(), 12);
}

// The section names of a file, in order.
QStringList sectionsOf(const QByteArray& ini) {
    QStringList names;
    for (const QByteArray& raw : ini.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('[') && line.endsWith(']'))
            names << line.mid(1, line.size() - 2);
    }
    return names;
}

// Damaged or missing config.ini files: the mouse only ever gets values from
// the settings' ranges, and no button loses its function.
TEST_F(DeviceEndToEnd, DamagedConfigFilesReachTheMouseChecked) {
    QByteArray everyValueHuge = "[Init]\r\nCurConfig=9999\r\n[Config1]\r\n";
    for (const char* key :
         {"K1",          "K2",         "K3",           "K4",          "K5",          "K6",
          "K7",          "K8",         "WHEEL_STATUS", "MACRO_MODE2", "DPI_LEVEL",   "DPI_SET1",
          "DPI_SET2",    "DPI_SET3",   "DPI_SET4",     "DPI_SET_EN1", "DPI_SET_EN2", "DPI_SET_EN3",
          "DPI_SET_EN4", "LED_STATUS", "DPI_SPEED",    "WHEEL_SPEED", "FIRE_TIME"})
        everyValueHuge += QByteArray(key) + "=99999999999\r\n";
    const QStringList buttons{feature("07 10 01 01"), feature("07 10 02 02"),
                              feature("07 10 03 03"), feature("07 10 05 05"),
                              feature("07 10 04 04"), feature("07 10 06 1f"),
                              feature("07 10 08 1f"), feature("07 10 09 09")};
    const QStringList factory =
        buttons +
        QStringList{feature("07 11 00 00"), feature("07 09 00 90"), feature("07 12 06 00")};
    const struct {
        const char* name;
        std::optional<QByteArray> config; // nullopt: no file
        QStringList features;
        QStringList sections;
    } cases[] = {
        {"no config.ini", std::nullopt, factory, {"Init", "Config6", "Config1"}},
        {"CurConfig names a missing section",
         "[Init]\r\nCurConfig=-214\r\nVER_SEL=1\r\n",
         factory,
         {"Init", "Config6", "Config1"}},
        {"every value out of range",
         everyValueHuge,
         buttons +
             QStringList{feature("07 11 01 00"), feature("07 09 03 c3"), feature("07 12 25 00")},
         {"Init", "Config1", "Config6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(box.configPath());
        if (c.config)
            box.writeFile("config.ini", *c.config);
        VirtualMouse mouse(environment());
        ASSERT_TRUE(mouse.waitForReady());
        QProcess& program = box.start({}, environment());
        ASSERT_TRUE(mouse.waitForFeatures(11));
        EXPECT_EQ(mouse.features().mid(0, 11), c.features);
        // The profile in force is the last thing an apply stores, after the
        // snapshot of the same values.
        ASSERT_TRUE(waitFor(
            [&] {
                const QByteArray now = box.readFile("config.ini");
                QStringList current = sectionKeys(now, "Config1");
                QStringList snapshot = sectionKeys(now, "Config6");
                current.sort();
                snapshot.sort();
                return !current.isEmpty() && current == snapshot;
            },
            kDeadlineMs));
        mouse.send("unplug");
        ASSERT_TRUE(vux::test::waitForExit(program, kDeadlineMs));
        const QByteArray config = box.readFile("config.ini");
        EXPECT_EQ(sectionsOf(config), c.sections);
        EXPECT_TRUE(sectionKeys(config, "Init").contains("CurConfig=1"));
        if (!c.config) {
            EXPECT_EQ(sectionKeys(config, "Config1").first(), "K1=1");
        }
    }
}

TEST_F(DeviceEndToEnd, ALongFeatureLengthIsCutToTheReportBuffer) {
    VirtualMouse mouse(environment(), {"--feature-length", "300"});
    ASSERT_TRUE(mouse.waitForReady());
    QProcess& program = box.start({}, environment());
    ASSERT_TRUE(mouse.waitForFeatures(11));
    const QStringList bytes = mouse.features().first().split(' ').mid(1);
    EXPECT_EQ(bytes.size(), 256);
    EXPECT_EQ(bytes.mid(0, 4), (QStringList{"07", "10", "01", "01"}));
    mouse.send("unplug");
    ASSERT_TRUE(vux::test::waitForExit(program, kDeadlineMs));
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(DeviceEndToEnd, WithoutItsWriteChannelTheMouseIsConnectedButHearsNothing) {
    // The search runs through every index; the last interface it meets is the
    // mouse's read channel, so the program counts the mouse as connected.
    VirtualMouse mouse(environment(), {"--omit", "write"});
    ASSERT_TRUE(mouse.waitForReady());
    QProcess& program = box.start({}, environment());
    // "Config6" is written by the apply at the end of start-up.
    ASSERT_TRUE(
        waitFor([&] { return !sectionKeys(box.readFile("config.ini"), "Config6").isEmpty(); },
                kDeadlineMs));
    EXPECT_EQ(program.state(), QProcess::Running);
    // Its removal is the removal of the path the search ended on.
    mouse.send("unplug");
    ASSERT_TRUE(vux::test::waitForExit(program, kDeadlineMs));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(mouse.features().isEmpty());
}

TEST_F(DeviceEndToEnd, AMouseThatAppearsDuringThePlugInMessageIsNotTaken) {
    QProcess& program = box.start({}, environment());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(box.runtimeFolder() + "/CVUX_GMouseApp.sock"); },
                        kDeadlineMs));
    // A second start is answered only from an event loop; before the mouse is
    // there, that is the loop of the plug-in message.
    auto roundTrip = [&] {
        QProcess& second = box.start({}, environment());
        ASSERT_TRUE(vux::test::waitForExit(second, kDeadlineMs));
        EXPECT_EQ(second.exitCode(), 0);
    };
    roundTrip();

    VirtualMouse mouse(environment());
    ASSERT_TRUE(mouse.waitForReady());
    // The arrival is seen, but the program knows no mouse path yet.
    roundTrip();
    roundTrip();
    mouse.send("unplug");
    mouse.send("plug");
    ASSERT_TRUE(mouse.waitForReady(2));
    roundTrip();

    EXPECT_TRUE(mouse.features().isEmpty());
    EXPECT_EQ(program.state(), QProcess::Running);
}

} // namespace
