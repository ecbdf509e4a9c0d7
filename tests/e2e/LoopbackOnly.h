#pragma once

#include <QString>

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// For a test that types an address into the station: the test process moves into a network namespace
// of its own in which the loopback interface is the only one, so a mistyped address cannot reach
// another host. Needs root (CI runs as root); elsewhere the test skips with the reason.
namespace LoopbackOnly {

inline QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Call first in main(), before Qt starts a thread: a namespace is entered by the calling thread only.
// Empty when the process is in its namespace with loopback up; otherwise why it is not.
inline QString enter()
{
    if (geteuid() != 0)
        return QStringLiteral("a network namespace of its own needs root (unshare -n)");
    if (unshare(CLONE_NEWNET) != 0)
        return systemError("unshare(CLONE_NEWNET)");
    // The new namespace's loopback starts down: bring it up, as `ip link set lo up` does.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return systemError("socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags |= IFF_UP;
        up = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    const QString problem = up ? QString() : systemError("bringing loopback up");
    close(fd);
    return problem;
}

} // namespace LoopbackOnly
