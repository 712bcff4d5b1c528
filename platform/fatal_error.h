#pragma once

#include <string_view>

namespace qrlogo {

namespace platform {
class Platform;
}

// Ends the program after a failure it cannot go on from: event delivery stops for good,
// the exit routine is dropped, a modal box names the failure, and once it is dismissed the
// process ends with exit code -1.
[[noreturn]] void ReportFatalError(std::string_view description);

// From now on failures reach `platform` (ReportFatalError stops its event delivery and drops
// its exit routine) until it is destroyed, and memory that cannot be had ends the
// program through ReportFatalError, not an abort: a block AllocateMemory cannot get, and a
// std::bad_alloc that no caller catches, on any thread. Where a picture is taken, a picture
// that finds no memory is caught once and is no picture instead.
void RouteOutOfMemoryToFatalReport(platform::Platform& platform);

}  // namespace qrlogo
