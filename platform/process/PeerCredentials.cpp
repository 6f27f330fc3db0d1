/*
 * Answers two questions about a connected local socket's peer: its user id, and whether it has
 * hung up.
 */
#include "platform/process/PeerCredentials.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vux {

bool peerIsSameUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

bool peerHasHungUp(int fd) {
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) != 1)
        return false;
    if ((p.revents & (POLLHUP | POLLRDHUP)) == 0)
        return false;
    char byte = 0;
    // A zero-byte peek means orderly shutdown with nothing unread; pending bytes still count as
    // alive.
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

} // namespace vux
