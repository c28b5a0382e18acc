#pragma once

#include <sys/types.h>

namespace common::platform {

// True when the peer of the connected local socket `fd` runs as `uid`
// (SO_PEERCRED). False when the credentials cannot be read, so that a socket
// of unknown origin is never trusted.
bool peerHasUid(int fd, uid_t uid);

// The peer runs as the effective user of this process.
bool isPeerOwnUser(int fd);

} // namespace common::platform
