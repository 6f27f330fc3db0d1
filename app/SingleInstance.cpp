#include "app/SingleInstance.h"

#include "platform/process/PeerCredentials.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cstdio>

namespace vux {

namespace {

// One request line and one answer line per connection:
//   "restore" [" " token]   ->  "restored"
//   "command " payload      ->  the command's answer
const QByteArray kRestore = "restore";
const QByteArray kCommand = "command ";
const QByteArray kDone = "restored\n";
// A request longer than this is no request of ours.
constexpr qint64 kMaxLine = 64 * 1024;

QString socketPathIn(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name + ".sock";
}

// The socket can be made there: nothing at its path, or something a new
// listener replaces (a socket left by a copy that is gone, a file, a link).
bool socketPathUsable(const QString& path) {
    const QFileInfo info(path);
    return !info.exists() || info.isSymLink() || !info.isDir();
}

// An activation token is printable text without blanks; anything else is dropped.
bool validToken(const QByteArray& token) {
    if (token.size() > 1024)
        return false;
    for (const char c : token)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& name,
                               const std::function<QStringList()>& fallbacks, QObject* parent)
    : QObject(parent), name_(name) {
    QStringList tried;
    const auto attempt = [&](const QString& candidate) {
        if (candidate.isEmpty() || tried.contains(candidate))
            return false;
        tried << candidate;
        auto lock = std::make_unique<InstanceLock>(candidate, name);
        if (lock->heldElsewhere()) {
            heldElsewhere_ = true;
            holderPid_ = lock->holderPid();
        } else if (!lock->held() || !socketPathUsable(socketPathIn(candidate, name))) {
            return false; // not a lock of ours: try the next folder
        } else {
            lock_ = std::move(lock);
        }
        folder_ = candidate;
        socketPath_ = socketPathIn(candidate, name);
        return true;
    };
    if (attempt(folder))
        return;
    if (fallbacks)
        for (const QString& candidate : fallbacks())
            if (attempt(candidate))
                return;
    if (tried.isEmpty())
        std::fprintf(stderr,
                     "VUX_GMouse: no private runtime folder for the instance lock (%s); "
                     "starting without it\n",
                     qPrintable(folder.isEmpty() ? QStringLiteral("none") : folder));
    else
        std::fprintf(stderr,
                     "VUX_GMouse: no instance lock could be taken in %s; starting without it\n",
                     qPrintable(tried.join(QStringLiteral(", "))));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen(std::function<void(const QByteArray&)> onRestore,
                            std::function<QByteArray(const QByteArray&)> onCommand) {
    if (!lock_)
        return false;
    onRestore_ = std::move(onRestore);
    onCommand_ = std::move(onCommand);
    // We hold the lock, so a socket file left here belongs to a process that is gone.
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_))
        return false;
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            // A request of another user's process is not obeyed.
            if (!peerIsSameUser(static_cast<int>(client->socketDescriptor()))) {
                client->disconnectFromServer();
                continue;
            }
            connect(client, &QLocalSocket::readyRead, client, [this, client] { serve(client); });
        }
    });
    return true;
}

void SingleInstance::serve(QLocalSocket* client) {
    if (!client->canReadLine()) {
        if (client->bytesAvailable() > kMaxLine)
            client->disconnectFromServer();
        return;
    }
    // Read once: the connection ends with this request.
    QObject::disconnect(client, &QLocalSocket::readyRead, nullptr, nullptr);
    const QByteArray line = client->readLine(kMaxLine).chopped(1);
    // A later start that gave up waiting (this copy was stopped or busy) has
    // told its user that nothing happened: keep it so.
    if (peerHasHungUp(static_cast<int>(client->socketDescriptor()))) {
        client->disconnectFromServer();
        return;
    }
    QByteArray answer;
    if (line == kRestore || line.startsWith(kRestore + ' ')) {
        const QByteArray token = line.mid(kRestore.size() + 1);
        if (onRestore_)
            onRestore_(validToken(token) ? token : QByteArray());
        answer = kDone;
    } else if (line.startsWith(kCommand) && onCommand_) {
        answer = onCommand_(line.mid(kCommand.size())) + '\n';
    }
    // The command may have ended the connection (the client gave up waiting).
    if (client->state() == QLocalSocket::ConnectedState) {
        client->write(answer);
        client->flush();
        client->disconnectFromServer();
    }
}

std::optional<QByteArray> SingleInstance::ask(const QByteArray& line, int timeoutMs) const {
    if (socketPath_.isEmpty())
        return std::nullopt;
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The first instance may still be starting: try again until it listens.
    for (;;) {
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            // The request goes only to a copy of this program run by this user.
            if (!peerIsSameUser(static_cast<int>(socket.socketDescriptor())))
                return std::nullopt;
            break;
        }
        // Nobody listens: a holder that ended in the meantime leaves the lock free.
        if (InstanceLock probe(folder_, name_); probe.held()) {
            holderGone_ = true;
            return std::nullopt;
        }
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(50);
    }
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
        return std::nullopt;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() ||
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return std::nullopt;
    }
    return socket.readLine(kMaxLine).chopped(1);
}

bool SingleInstance::requestRestore(int timeoutMs, const QByteArray& token) const {
    const QByteArray line =
        validToken(token) && !token.isEmpty() ? kRestore + ' ' + token : kRestore;
    const std::optional<QByteArray> answer = ask(line, timeoutMs);
    return answer && *answer + '\n' == kDone;
}

std::optional<QByteArray> SingleInstance::sendCommand(const QByteArray& command,
                                                      int timeoutMs) const {
    if (command.contains('\n'))
        return std::nullopt;
    return ask(kCommand + command, timeoutMs);
}

} // namespace vux
