#pragma once

#include <string_view>

namespace qrlogo {

// Ends the program after a failure it cannot go on from: event delivery stops for good,
// the exit routine is dropped, a modal box names the failure, and once it is dismissed the
// process ends with exit code -1.
[[noreturn]] void ReportFatalError(std::string_view description);

// From now on memory that cannot be had ends the program through ReportFatalError, not an
// abort: a block AllocateMemory cannot get, and a std::bad_alloc that no caller catches, on any
// thread. The picture decoders catch their own and give no picture instead.
void RouteOutOfMemoryToFatalReport();

}  // namespace qrlogo
