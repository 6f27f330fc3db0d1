/*
 * Locks the screen by calling Lock on each known screen saver address over D-Bus in turn, stopping
 * at the first normal reply. With a bus address, each lock() opens its own connection under a
 * fresh numbered name and closes it afterwards. With no address it uses the shared session bus and
 * leaves it open.
 */
#include "platform/shell/ScreenSaver.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <array>
#include <atomic>

namespace vux {

namespace {

struct LockMethod {
    const char* service;
    const char* path;
    const char* interface;
};

// KDE Plasma answers at both paths of org.freedesktop.ScreenSaver; GNOME
// Shell only at its own name.
constexpr std::array<LockMethod, 3> kLockMethods{{
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
}};

// A screen saver that takes longer than this to answer is taken as absent.
constexpr int kCallTimeoutMs = 3000;

class SessionScreenSaver final : public ScreenSaver {
public:
    explicit SessionScreenSaver(QString busAddress) : busAddress_(std::move(busAddress)) {}

    bool lock() override {
        // Qt keys connections by name, so each private connection gets its own number. The counter
        // is atomic for callers on different threads.
        static std::atomic<int> number{0};
        const QString name = QStringLiteral("vux-screensaver-%1").arg(++number);
        QDBusConnection bus = busAddress_.isEmpty()
                                  ? QDBusConnection::sessionBus()
                                  : QDBusConnection::connectToBus(busAddress_, name);
        bool locked = false;
        if (bus.isConnected())
            for (const LockMethod& m : kLockMethods) {
                const QDBusMessage call = QDBusMessage::createMethodCall(
                    QLatin1String(m.service), QLatin1String(m.path), QLatin1String(m.interface),
                    QStringLiteral("Lock"));
                // An error reply or a three-second timeout moves on to the next address. With no
                // screen saver answering, one lock() can therefore block for about nine seconds.
                if (bus.call(call, QDBus::Block, kCallTimeoutMs).type() ==
                    QDBusMessage::ReplyMessage) {
                    locked = true;
                    break;
                }
            }
        if (!busAddress_.isEmpty())
            QDBusConnection::disconnectFromBus(name);
        return locked;
    }

private:
    QString busAddress_;
};

} // namespace

std::unique_ptr<ScreenSaver> makeSessionScreenSaver(QString busAddress) {
    return std::make_unique<SessionScreenSaver>(std::move(busAddress));
}

} // namespace vux
