#pragma once
// A D-Bus daemon of the test's own, started with the session configuration,
// so services can be faked without touching the machine's buses. Needs a
// QCoreApplication.

#include <QDBusConnection>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <thread>

namespace vux::test {

class PrivateBus {
public:
    // Who may connect: the user of the test, or every user (for programs the
    // test runs as another user).
    enum class Users { Owner, Everyone };

    explicit PrivateBus(Users users = Users::Owner) {
        QStringList args{QStringLiteral("--nofork"), QStringLiteral("--print-address")};
        if (users == Users::Owner) {
            args << QStringLiteral("--session");
        } else {
            // The session bus's rules, open to every user; an abstract socket
            // carries no file permissions.
            QFile config(configFolder_.filePath(QStringLiteral("bus.conf")));
            if (!config.open(QIODevice::WriteOnly) ||
                config.write("<busconfig><type>session</type>"
                             "<listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                             "<policy context=\"default\"><allow user=\"*\"/>"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                             "</busconfig>\n") < 0)
                return;
            config.close();
            args << QStringLiteral("--config-file=") + config.fileName();
        }
        daemon_.start(QStringLiteral("dbus-daemon"), args);
        if (!daemon_.waitForStarted(10000))
            return;
        while (address_.isEmpty() && daemon_.state() == QProcess::Running &&
               daemon_.waitForReadyRead(10000))
            if (daemon_.canReadLine())
                address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : connections_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    QString address() const { return address_; }

    // A new connection to the bus, for a fake service or a client.
    QDBusConnection connect() {
        static std::atomic<int> number{0};
        const QString name = QStringLiteral("vux-test-bus-%1").arg(++number);
        connections_.push_back(name);
        return QDBusConnection::connectToBus(address_, name);
    }

    // Runs body on a thread of its own while this thread's event loop serves
    // the fake services registered from it; returns once body has returned.
    template <class Body> static void runWhileServing(Body body) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            body();
            done = true;
        });
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done)
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        worker.join();
    }

private:
    QTemporaryDir configFolder_;
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

} // namespace vux::test
