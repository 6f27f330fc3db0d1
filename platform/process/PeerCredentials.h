#pragma once
// Who is at the other end of a local socket. Our sockets live in folders of
// our own, but a socket is only obeyed (or talked to) when the process at the
// other end runs as this user: a socket planted by someone else must never
// steer the program or receive its requests.

namespace vux {

// True when the peer of the connected local socket fd has our effective user id.
bool peerIsSameUser(int fd);

// True when the peer of the connected local socket fd has closed its end and
// nothing more is left to read: a request it sent is no longer waited for.
bool peerHasHungUp(int fd);

} // namespace vux
