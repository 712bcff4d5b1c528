/*
 * Checks the descriptors passed by systemd socket activation and accepts exactly one listening
 * stream socket, at the first passed descriptor.
 */
#include "service/handed_socket.h"

#include <sys/socket.h>
#include <systemd/sd-daemon.h>

#include <cstring>
#include <string>

namespace qrlogo::service {

Outcome<std::optional<int>, StartFailure> TakeHandedSocket() {
    // The argument asks sd_listen_fds to unset its environment variables; a negative result is a
    // negated errno.
    const int count = sd_listen_fds(1);
    if (count < 0) {
        return StartFailure{std::string("bad handed-over sockets: ") + std::strerror(-count)};
    }
    if (count == 0) return std::nullopt;
    if (count > 1) return StartFailure{"more than one socket was handed over; one is served"};
    if (sd_is_socket(SD_LISTEN_FDS_START, AF_UNSPEC, SOCK_STREAM, 1) <= 0) {
        return StartFailure{"the handed-over descriptor is no listening stream socket"};
    }
    return std::optional<int>(SD_LISTEN_FDS_START);
}

}  // namespace qrlogo::service
