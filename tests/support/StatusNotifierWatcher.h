#pragma once
// A StatusNotifierWatcher with a host, as a panel of the desktop runs it:
// takes the items' registrations. Served from a thread of its own, so that it
// answers whatever the test waits on.

#include "tests/support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <mutex>

namespace vux::test {

class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    ~StatusNotifierWatcher() override {
        thread_.quit();
        thread_.wait();
    }

    // Takes the watcher's name on bus; false when the name or the object
    // could not be taken.
    bool serve(PrivateBus& bus) {
        moveToThread(&thread_);
        thread_.start();
        QDBusConnection service = bus.connect();
        return service.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")) &&
               service.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                      QDBusConnection::ExportAllSlots |
                                          QDBusConnection::ExportAllProperties);
    }

    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const {
        std::lock_guard lock(itemsLock_);
        return items_;
    }
public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        std::lock_guard lock(itemsLock_);
        items_ << service;
    }
    void RegisterStatusNotifierHost(const QString&) {}

private:
    QThread thread_;
    mutable std::mutex itemsLock_;
    QStringList items_;
};

// A call of the panel's to an item or its menu; the answer, or the error.
inline QDBusMessage callFromPanel(QDBusConnection& panel, const QString& service,
                                  const QString& path, const QString& interface,
                                  const QString& method, const QVariantList& args, int timeoutMs) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
    m.setArguments(args);
    return panel.call(m, QDBus::Block, timeoutMs);
}

} // namespace vux::test
