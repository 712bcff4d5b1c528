#pragma once

#include <optional>

#include "service/failure.h"

namespace qrlogo::service {

// Takes the listening socket a service manager hands over when a connection activates the
// service (systemd's LISTEN_FDS protocol), and removes the protocol's variables from the
// environment, so nothing started later takes it too. Nothing when none was handed over; a
// failure when something was handed over that cannot be served.
Outcome<std::optional<int>, StartFailure> TakeHandedSocket();

}  // namespace qrlogo::service
