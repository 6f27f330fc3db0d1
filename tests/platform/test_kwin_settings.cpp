// The KWin input-device backend against a fake KWin on a bus of the test's own.
#include "platform/desktop/DesktopBackends.h"
#include "tests/support/CoreApp.h"
#include "tests/support/PrivateBus.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace vux::desktop {
namespace {

using test::PrivateBus;

class FakeDeviceManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWin.InputDeviceManager")
    Q_PROPERTY(QStringList devicesSysNames READ devicesSysNames)
public:
    QStringList devicesSysNames() const { return names; }
    QStringList names;
};

class FakeDevice : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWin.InputDevice")
    Q_PROPERTY(bool pointer READ pointer)
    Q_PROPERTY(bool touchpad READ touchpad)
    Q_PROPERTY(bool supportsPointerAcceleration READ supportsPointerAcceleration)
    Q_PROPERTY(double pointerAcceleration READ pointerAcceleration WRITE setPointerAcceleration)
    Q_PROPERTY(double scrollFactor READ scrollFactor WRITE setScrollFactor)
public:
    FakeDevice(bool isPointer, bool isTouchpad) : isPointer_(isPointer), isTouchpad_(isTouchpad) {}
    bool pointer() const { return isPointer_; }
    bool touchpad() const { return isTouchpad_; }
    bool supportsPointerAcceleration() const { return isPointer_; }
    double pointerAcceleration() const { return acceleration; }
    void setPointerAcceleration(double v) { acceleration = v; }
    double scrollFactor() const { return factor; }
    void setScrollFactor(double v) { factor = v; }

    // Public so that tests can seed the values the backend reads and check what it wrote.
    double acceleration = 0.0;
    double factor = 1.0;

private:
    bool isPointer_;
    bool isTouchpad_;
};

class KWinSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon";
        service = bus.connect();
        // Only properties are exported, because the fakes have no slots and the backend reads and
        // writes these objects through their properties.
        const auto flags = QDBusConnection::ExportAllProperties;
        ASSERT_TRUE(service.registerObject("/org/kde/KWin/InputDevice", &manager, flags));
        ASSERT_TRUE(service.registerObject("/org/kde/KWin/InputDevice/event3", &mouse, flags));
        ASSERT_TRUE(service.registerObject("/org/kde/KWin/InputDevice/event4", &touchpad, flags));
        ASSERT_TRUE(service.registerObject("/org/kde/KWin/InputDevice/event5", &keyboard, flags));
        // The service name is claimed last, after every object path is registered.
        ASSERT_TRUE(service.registerService("org.kde.KWin"));
    }

    vux::test::CoreApp qt;
    PrivateBus bus;
    // QDBusConnection has no default constructor, so the member starts from an empty connection
    // name and SetUp assigns the real connection.
    QDBusConnection service{QString()};
    FakeDeviceManager manager;
    FakeDevice mouse{true, false};
    FakeDevice touchpad{true, true};
    FakeDevice keyboard{false, false};
};

TEST_F(KWinSettingsTest, SetsEveryMouseAndLeavesTouchpadsAlone) {
    // The touchpad is also a pointer, so it has to be told apart by its touchpad flag. The test
    // expects its acceleration of 0.0 and factor of 1.0 to stay untouched.
    manager.names = {"event3", "event4", "event5"};
    mouse.acceleration = 0.6;
    mouse.factor = 2.0;
    std::optional<int> speed, lines;
    bool speedSet = false, linesSet = false;
    // The fakes are served by this process, so the backend's calls run inside runWhileServing and
    // not directly on the test thread.
    PrivateBus::runWhileServing([&] {
        auto kwin = makeKWinInputSettings(bus.address());
        speed = kwin->pointerSpeed();
        lines = kwin->wheelScrollLines();
        speedSet = kwin->setPointerSpeed(8);
        linesSet = kwin->setWheelScrollLines(9);
    });
    // These pairs pin the conversions down: acceleration 0.6 reads as speed 16, and speed 8 writes
    // -0.2. Scroll factor 2.0 reads as 6 lines, and 9 lines writes 3.0.
    EXPECT_EQ(speed, 16);
    EXPECT_EQ(lines, 6);
    EXPECT_TRUE(speedSet);
    EXPECT_TRUE(linesSet);
    EXPECT_DOUBLE_EQ(mouse.acceleration, -0.2);
    EXPECT_DOUBLE_EQ(mouse.factor, 3.0);
    EXPECT_DOUBLE_EQ(touchpad.acceleration, 0.0);
    EXPECT_DOUBLE_EQ(touchpad.factor, 1.0);
}

TEST_F(KWinSettingsTest, WithoutAMouseTheQueriesFailAndTheSetsAreSkipped) {
    manager.names = {"event4", "event5"};
    std::optional<int> speed, lines;
    // The results start as true, so each false must come from the backend.
    bool speedSet = true, linesSet = true;
    PrivateBus::runWhileServing([&] {
        auto kwin = makeKWinInputSettings(bus.address());
        speed = kwin->pointerSpeed();
        lines = kwin->wheelScrollLines();
        speedSet = kwin->setPointerSpeed(8);
        linesSet = kwin->setWheelScrollLines(9);
    });
    EXPECT_FALSE(speed);
    EXPECT_FALSE(lines);
    EXPECT_FALSE(speedSet);
    EXPECT_FALSE(linesSet);
}

// The bus runs but nothing claims the KWin name, so the query gives nothing and the set reports
// failure.
TEST(KWinSettingsWithoutKWin, NothingAnswersSoNothingIsSet) {
    vux::test::CoreApp qt;
    PrivateBus bus;
    if (!bus.running())
        GTEST_SKIP() << "no dbus-daemon";
    auto kwin = makeKWinInputSettings(bus.address());
    EXPECT_FALSE(kwin->pointerSpeed());
    EXPECT_FALSE(kwin->setWheelScrollLines(3));
}

} // namespace
} // namespace vux::desktop

#include "test_kwin_settings.moc"
