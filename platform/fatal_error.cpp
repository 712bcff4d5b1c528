#include "platform/fatal_error.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "base/memory.h"
#include "platform/process.h"

namespace qrlogo {
namespace {

std::terminate_handler s_usualTerminate = nullptr;
std::atomic_flag s_terminating = ATOMIC_FLAG_INIT;

bool IsOutOfMemory(const std::exception_ptr& failure) {
    if (!failure) return false;
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

[[noreturn]] void OnTerminate() {
    // A second failure while the first is reported (the box needs memory too, or another
    // thread fails at the same time) ends the process at once; the report's line on stderr
    // comes first.
    if (s_terminating.test_and_set()) platform::EndProcessAfterFatalError();
    if (!IsOutOfMemory(std::current_exception())) {
        s_usualTerminate();
        std::abort();
    }
    try {
        ReportFatalError("out of memory");
    } catch (...) {
        platform::EndProcessAfterFatalError();
    }
}

[[noreturn]] void OnHeapExhausted(std::size_t bytes) {
    ReportFatalError("out of memory: a block of " + std::to_string(bytes) + " bytes");
}

}  // namespace

[[noreturn]] void ReportFatalError(std::string_view description) {
    platform::SuspendEventDelivery();
    platform::DropExitRoutine();
    platform::ShowFatalErrorBox(description);
    platform::EndProcessAfterFatalError();
}

void RouteOutOfMemoryToFatalReport() {
    SetOutOfMemoryRoutine(OnHeapExhausted);
    const std::terminate_handler previous = std::set_terminate(OnTerminate);
    if (previous != OnTerminate) s_usualTerminate = previous;
}

}  // namespace qrlogo
