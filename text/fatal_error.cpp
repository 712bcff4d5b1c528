/*
 * Event delivery stops and the exit routine is dropped before the box appears, then the process
 * ends.
 */
#include "text/fatal_error.h"

#include "platform/process.h"

namespace qrlogo {

[[noreturn]] void ReportFatalError(std::string_view description) {
    platform::SuspendEventDelivery();
    platform::DropExitRoutine();
    platform::ShowFatalErrorBox(description);
    platform::EndProcessAfterFatalError();
}

}  // namespace qrlogo
