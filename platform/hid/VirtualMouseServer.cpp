/*
 * Publishes a virtual mouse as a listening SOCK_SEQPACKET socket and serves the programs that
 * connect to it. plug and unplug may come from any thread; serve runs the poll loop and must be
 * the only thread that reads client sockets. mutex_ guards the listening fd, the client list and
 * the retired fds. The eventfd controlFd_ wakes the loop so it rebuilds its poll set after a plug,
 * an unplug or a stop. Each accepted client first receives the description and starts in Probe
 * mode. It gets input reports from sendInput only after a kOpen packet sets its mode to Read.
 */
#include "platform/hid/VirtualMouseServer.h"

#include "platform/process/PeerCredentials.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vux::hid::virt {

namespace {

// Rejects a path that would fill sun_path completely, because the memset leaves room for its
// terminating zero only when the path is shorter.
bool fillAddress(sockaddr_un& addr, const QByteArray& path) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= static_cast<qsizetype>(sizeof addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

} // namespace

// An empty folder means the default per-user folder. controlFd_ is nonblocking, so wake never
// stalls even when the counter is already set.
VirtualMouseServer::VirtualMouseServer(Description description, QString folder)
    : description_(std::move(description)),
      folder_(folder.isEmpty() ? virtualMouseFolder() : folder),
      controlFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// unplug moves the client fds into retired_ first, so this loop closes those fds as well.
VirtualMouseServer::~VirtualMouseServer() {
    unplug();
    for (int fd : retired_)
        ::close(fd);
    ::close(controlFd_);
}

// Already listening counts as success. With no usable folder, the mouse can never be plugged.
bool VirtualMouseServer::plug() {
    std::lock_guard lock(mutex_);
    if (listenFd_ >= 0)
        return true;
    if (folder_.isEmpty())
        return false;
    ++plugCount_;
    // The count makes each plug a new name, e.g. "vmouse-4321-2" for the second plug of process
    // 4321, so a program holding an older name cannot reach a newer socket.
    const QString base = QStringLiteral("vmouse-%1-%2").arg(::getpid()).arg(plugCount_);
    const QByteArray temp =
        QFile::encodeName(folder_ + QStringLiteral("/.") + base + QStringLiteral(".tmp"));
    const QString finalPath = folder_ + QLatin1Char('/') + base + QLatin1String(kSocketSuffix);
    sockaddr_un addr{};
    if (!fillAddress(addr, temp))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::unlink(temp.constData());
    // Bound and listening under a hidden name first, so a program that sees the
    // final name can always connect.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 16) != 0 ||
        ::rename(temp.constData(), QFile::encodeName(finalPath).constData()) != 0) {
        ::unlink(temp.constData());
        ::close(fd);
        return false;
    }
    // Wakes the serve loop so that it adds the new listening fd to its poll set.
    listenFd_ = fd;
    socketPath_ = finalPath;
    wake();
    return true;
}

// The name is removed before the socket closes, so new programs stop finding it. Client fds are
// shut down at once, but they are closed only by the serve loop at the start of its next pass,
// once its poll no longer watches them.
void VirtualMouseServer::unplug() {
    std::lock_guard lock(mutex_);
    if (listenFd_ < 0)
        return;
    ::unlink(QFile::encodeName(socketPath_).constData());
    ::close(listenFd_);
    listenFd_ = -1;
    for (Client& c : clients_) {
        ::shutdown(c.fd, SHUT_RDWR);
        retired_.push_back(c.fd);
    }
    clients_.clear();
    wake();
}

bool VirtualMouseServer::plugged() const {
    std::lock_guard lock(mutex_);
    return listenFd_ >= 0;
}

QString VirtualMouseServer::socketPath() const {
    std::lock_guard lock(mutex_);
    return socketPath_;
}

// Packet layout: the kInput type byte, then the report. MSG_DONTWAIT drops a report for a client
// whose buffer is full instead of blocking the caller. MSG_NOSIGNAL turns a vanished peer into a
// failed send instead of SIGPIPE.
void VirtualMouseServer::sendInput(std::span<const uint8_t> report) {
    std::vector<uint8_t> packet{static_cast<uint8_t>(kInput)};
    packet.insert(packet.end(), report.begin(), report.end());
    std::lock_guard lock(mutex_);
    for (const Client& c : clients_)
        if (c.mode == OpenMode::Read)
            ::send(c.fd, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Called from the serve loop when the listening socket is readable. A client whose description
// send fails is dropped before it is ever listed.
void VirtualMouseServer::acceptClient() {
    std::lock_guard lock(mutex_);
    if (listenFd_ < 0)
        return;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // Only our own user's programs may drive or read this mouse.
    if (!peerIsSameUser(fd)) {
        ::close(fd);
        return;
    }
    const std::vector<uint8_t> hello = encodeDescription(description_);
    if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) < 0) {
        ::close(fd);
        return;
    }
    clients_.push_back({fd, OpenMode::Probe});
}

// Returns false only when the peer closed the connection or recv failed, and the caller then
// closes the client. A kOpen packet sets the mode from byte 2. A kFeature packet passes its bytes
// after the type byte to the handler. Any other type, or a kOpen shorter than 3 bytes, is ignored.
bool VirtualMouseServer::readClient(Client& client, const FeatureHandler& onFeature) {
    std::vector<uint8_t> packet(kMaxPacket);
    const ssize_t n = ::recv(client.fd, packet.data(), packet.size(), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    if (n <= 0)
        return false;
    packet.resize(static_cast<std::size_t>(n));
    if (packet[0] == static_cast<uint8_t>(kOpen) && packet.size() >= 3) {
        std::lock_guard lock(mutex_);
        client.mode = static_cast<OpenMode>(packet[2]);
    } else if (packet[0] == static_cast<uint8_t>(kFeature) && onFeature) {
        onFeature(std::span<const uint8_t>(packet).subspan(1));
    }
    return true;
}

void VirtualMouseServer::serve(int lineFd, const LineHandler& onLine,
                               const FeatureHandler& onFeature, std::stop_token stop) {
    // Requesting a stop wakes the blocked poll. The callback is unregistered when serve returns.
    std::stop_callback onStop(stop, [this] { wake(); });
    serveUntilDone(lineFd, onLine, onFeature, stop);
}

void VirtualMouseServer::wake() const {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(controlFd_, &one, sizeof one);
}

// Poll set layout: [0] controlFd_, [1] lineFd, [2] listenFd_ (-1 while unplugged, which poll
// ignores), [3..] the clients captured under the lock.
void VirtualMouseServer::serveUntilDone(int lineFd, const LineHandler& onLine,
                                        const FeatureHandler& onFeature, std::stop_token stop) {
    std::string pending;
    bool running = !stop.stop_requested();
    while (running) {
        std::vector<pollfd> fds;
        fds.push_back({controlFd_, POLLIN, 0});
        fds.push_back({lineFd, POLLIN, 0}); // a negative fd is ignored by poll
        std::vector<int> clientFds;
        {
            std::lock_guard lock(mutex_);
            for (int fd : retired_)
                ::close(fd);
            retired_.clear();
            fds.push_back({listenFd_, POLLIN, 0});
            for (const Client& c : clients_)
                clientFds.push_back(c.fd);
        }
        for (int fd : clientFds)
            fds.push_back({fd, POLLIN, 0});
        // Any poll failure other than EINTR ends serving.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Other ready fds are not lost by skipping them here: poll is level-triggered and reports
        // them again on the next pass.
        if (fds[0].revents) {
            // A stop, or a plug or unplug from another thread: look again.
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(controlFd_, &count, sizeof count);
            if (stop.stop_requested())
                break;
            continue;
        }

        // Connections first, so a line that unplugs does not leave reports unread.
        for (std::size_t i = 3; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            Client* client = nullptr;
            Client copy;
            {
                std::lock_guard lock(mutex_);
                auto it = std::find_if(clients_.begin(), clients_.end(),
                                       [&](const Client& c) { return c.fd == fds[i].fd; });
                if (it == clients_.end())
                    continue;
                // The client is read through a copy, outside mutex_, so the feature handler runs
                // without the lock held.
                copy = *it;
            }
            client = &copy;
            const bool alive = readClient(*client, onFeature);
            std::lock_guard lock(mutex_);
            // The client is looked up again by fd, because an unplug during the read may have
            // removed it. In that case its fd is already retired and is left alone.
            auto it = std::find_if(clients_.begin(), clients_.end(),
                                   [&](const Client& c) { return c.fd == fds[i].fd; });
            if (it == clients_.end())
                continue;
            it->mode = copy.mode;
            if (!alive) {
                ::close(it->fd);
                clients_.erase(it);
            }
        }
        if (fds[2].revents & POLLIN)
            acceptClient();

        // At end of input or on a read error, a last line without '\n' still reaches onLine, then
        // serving ends. For example, pending "ab\ncd" yields onLine("ab") and keeps "cd". When
        // onLine returns false, no further lines are handled and the loop exits after this pass.
        if (lineFd >= 0 && fds[1].revents) {
            char chunk[1024];
            const ssize_t n = ::read(lineFd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (!pending.empty() && onLine)
                    onLine(pending);
                break;
            }
            pending.append(chunk, static_cast<std::size_t>(n));
            std::size_t eol;
            while (running && (eol = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, eol);
                pending.erase(0, eol + 1);
                if (onLine && !onLine(line))
                    running = false;
            }
        }
    }
}

} // namespace vux::hid::virt
