#include "platform/peer_credentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace common::platform {

bool peerHasUid(int fd, uid_t uid)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return size == sizeof credentials && credentials.uid == uid;
}

bool isPeerOwnUser(int fd)
{
    return peerHasUid(fd, geteuid());
}

} // namespace common::platform
