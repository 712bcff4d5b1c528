#pragma once

#include <string>

namespace qrlogo::service {

// The listening socket a service manager hands over when a connection activates the service
// (systemd's LISTEN_FDS protocol).
struct HandedSocket {
    int descriptor = -1;  // -1: none was handed over
    std::string error;    // not empty: something was handed over that cannot be served
};

// Takes the handed-over socket and removes the protocol's variables from the environment, so
// nothing started later takes it too.
HandedSocket TakeHandedSocket();

}  // namespace qrlogo::service
