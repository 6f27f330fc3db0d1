// KDE Plasma on Wayland: the X core pointer does not exist there, and KWin
// reads kcminputrc only when it starts. KWin's input-device interface on the
// session bus sets the pointer acceleration and the wheel's scroll factor of
// every pointer device at once.
#include "platform/desktop/DesktopBackends.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vux::desktop {

namespace {

const QString kService = QStringLiteral("org.kde.KWin");
const QString kManagerPath = QStringLiteral("/org/kde/KWin/InputDevice");
const QString kManagerInterface = QStringLiteral("org.kde.KWin.InputDeviceManager");
const QString kDeviceInterface = QStringLiteral("org.kde.KWin.InputDevice");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Each D-Bus call waits at most this long; one query makes several calls per device, so it can
// take many times this.
constexpr int kCallTimeoutMs = 2000;

class KWinInputSettings : public DesktopSettings {
public:
    // An empty address means the session bus; any other address gets a private connection of its
    // own.
    explicit KWinInputSettings(QString busAddress) : busAddress_(std::move(busAddress)) {
        if (busAddress_.isEmpty())
            return;
        // The counter gives each instance its own connection name, so the destructor disconnects
        // only this instance's connection.
        static std::atomic<int> number{0};
        connectionName_ = QStringLiteral("vux-kwin-%1").arg(++number);
        QDBusConnection::connectToBus(busAddress_, connectionName_);
    }
    ~KWinInputSettings() override {
        if (!connectionName_.isEmpty())
            QDBusConnection::disconnectFromBus(connectionName_);
    }

    // The first accelerating pointer that answers gives the speed; an acceleration of 0.2 maps to
    // Windows speed 12.
    std::optional<int> pointerSpeed() override {
        for (const QString& path : pointerDevices(QStringLiteral("supportsPointerAcceleration")))
            if (auto value =
                    property(path, kDeviceInterface, QStringLiteral("pointerAcceleration")))
                return windowsSpeedOfLibinput(value->toDouble());
        return std::nullopt;
    }

    bool setPointerSpeed(int speed) override {
        return setOnEveryPointer(QStringLiteral("supportsPointerAcceleration"),
                                 QStringLiteral("pointerAcceleration"), libinputSpeedOf(speed));
    }

    // KWin scales the wheel by a factor; 1 is the usual three lines a notch.
    std::optional<int> wheelScrollLines() override {
        // Any pointer counts here. The result is the factor times 3, rounded and at least 1: 2.0
        // gives 6, and 0.1 gives 1.
        for (const QString& path : pointerDevices({}))
            if (auto value = property(path, kDeviceInterface, QStringLiteral("scrollFactor")))
                return std::max(1, static_cast<int>(std::lround(value->toDouble() * kLinesAtOne)));
        return std::nullopt;
    }

    bool setWheelScrollLines(int lines) override {
        // The inverse: 5 lines become a factor of 5/3, about 1.67.
        return setOnEveryPointer({}, QStringLiteral("scrollFactor"),
                                 static_cast<double>(lines) / kLinesAtOne);
    }

private:
    static constexpr double kLinesAtOne = 3.0;

    QDBusConnection bus() const {
        return connectionName_.isEmpty() ? QDBusConnection::sessionBus()
                                         : QDBusConnection(connectionName_);
    }

    // Reads a property through org.freedesktop.DBus.Properties.Get and unwraps the variant in its
    // reply; an error, a timeout or an empty reply gives nullopt.
    std::optional<QVariant> property(const QString& path, const QString& interface,
                                     const QString& name) const {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("Get"));
        call << interface << name;
        const QDBusMessage reply = bus().call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply.arguments().front().value<QDBusVariant>().variant();
    }

    bool setProperty(const QString& path, const QString& name, double value) const {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("Set"));
        // Properties.Set takes its value as a variant, hence the QDBusVariant wrapper; success is
        // a plain reply message.
        call << kDeviceInterface << name << QVariant::fromValue(QDBusVariant(value));
        return bus().call(call, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
    }

    // The object paths of the pointer devices (not touchpads), those that
    // have the capability when one is named.
    QStringList pointerDevices(const QString& capability) const {
        QStringList paths;
        const auto names =
            property(kManagerPath, kManagerInterface, QStringLiteral("devicesSysNames"));
        // No device list, as when KWin is not on the bus, gives no paths, so queries fail and sets
        // return false.
        if (!names)
            return paths;
        for (const QString& sysName : names->toStringList()) {
            const QString path = kManagerPath + QLatin1Char('/') + sysName;
            const auto pointer = property(path, kDeviceInterface, QStringLiteral("pointer"));
            const auto touchpad = property(path, kDeviceInterface, QStringLiteral("touchpad"));
            // A device whose pointer flag cannot be read is skipped; an unreadable touchpad flag
            // counts as not a touchpad.
            if (!pointer || !pointer->toBool() || (touchpad && touchpad->toBool()))
                continue;
            // An empty capability skips this test, as the scroll-factor calls do.
            if (!capability.isEmpty()) {
                const auto can = property(path, kDeviceInterface, capability);
                if (!can || !can->toBool())
                    continue;
            }
            paths.push_back(path);
        }
        return paths;
    }

    // True when some device took the value; false (the set skipped) when none did.
    bool setOnEveryPointer(const QString& capability, const QString& name, double value) const {
        bool taken = false;
        for (const QString& path : pointerDevices(capability))
            taken = setProperty(path, name, value) || taken;
        return taken;
    }

    QString busAddress_;
    QString connectionName_;
};

} // namespace

std::unique_ptr<DesktopSettings> makeKWinInputSettings(QString busAddress) {
    return std::make_unique<KWinInputSettings>(std::move(busAddress));
}

} // namespace vux::desktop
