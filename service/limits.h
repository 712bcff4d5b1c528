#pragma once

#include <cstddef>
#include <string_view>

#include "config/service_address.h"

// Every limit of the rendering service in one place.
namespace qrlogo::service {

// Where the tool asks: loopback unless the build says otherwise, so a user's text never leaves
// the machine.
inline constexpr std::string_view kDefaultListenAddress = kServiceAddress;

// Picture side in pixels. 21 is the smallest code (21 modules) at one pixel per module and no
// quiet zone; 2000 keeps one picture under half a megabyte of raw rows.
inline constexpr int kDefaultWidth = 200;
inline constexpr int kMinWidth = 21;
inline constexpr int kMaxWidth = 2000;

// Quiet zone in modules.
inline constexpr int kDefaultMargin = 2;
inline constexpr int kMaxMargin = 10;

// The most any QR code holds is 7089 digits; a longer text cannot fit, so it is refused before
// any conversion or encoding work is spent on it.
inline constexpr std::size_t kMaxTextBytes = 7089;

// A request target (path and query) holds at most that text percent-encoded plus the other
// parameters; longer targets are refused with 414.
inline constexpr std::size_t kMaxTargetBytes = 3 * kMaxTextBytes + 1024;

// Items of a query ("a=1&b=2" has two): the service reads eight parameters, and a client's own
// extras fit many times over; a query of more items is refused with 400.
inline constexpr std::size_t kMaxQueryItems = 64;

// Per-connection memory for the request line and headers. A request line beyond it gets 414 and
// oversized headers 431, both from the HTTP library before any of our code runs.
inline constexpr std::size_t kConnectionMemoryBytes = 32 * 1024;

// Connections served at once, far more than the tool and a busy benchmark open together.
// Beyond it, a new connection closes the one that has waited longest for its request, never one
// whose request is being answered, so slow or silent clients cannot lock the tool out. Together
// with the per-connection memory and the headroom below this bounds what clients can make the
// service hold (136 MiB at most).
inline constexpr unsigned kMaxConnections = 4096;

// The HTTP library's own limit lies this far above, so it goes on accepting while the
// connections closed to make room finish closing, even when its workers, which share the limit
// out between them, accept unevenly.
inline constexpr unsigned kConnectionHeadroom = 256;

// A request must arrive whole within this many seconds of its connection opening or of the
// previous answer, however steadily its bytes trickle in; the tool's requests take milliseconds.
inline constexpr unsigned kRequestDeadlineSeconds = 5;

// A connection that sends nothing for this long is closed; it bounds a client that reads its
// answer too slowly, as the request deadline bounds one that sends its request too slowly.
inline constexpr unsigned kIdleTimeoutSeconds = 10;

// On SIGTERM, the requests already accepted get this long to be answered before the remaining
// connections are closed; systemd waits 90 s before it kills the service.
inline constexpr unsigned kStopGraceSeconds = 10;

// Recently rendered pictures kept for repeated requests: a few thousand of the tool's size,
// little enough that a busy day does not show in the service's memory.
inline constexpr std::size_t kRenderCacheBytes = 4 * 1024 * 1024;

// Worker threads: one per core, within these bounds.
inline constexpr unsigned kMinThreads = 1;
inline constexpr unsigned kMaxThreads = 64;

// Pending connections the kernel queues before the service accepts them.
inline constexpr unsigned kListenBacklog = 1024;

}  // namespace qrlogo::service
