#pragma once

// A limit on a process's address space, for tests of what happens when memory runs out. Set it
// in a child process only: it cannot be raised again.
#include <sys/resource.h>

#include <cstddef>
#include <fstream>
#include <string>

// AddressSanitizer and ThreadSanitizer reserve terabytes of address space for their shadow
// memory, so their processes cannot run under such a limit at all.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QRLOGO_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QRLOGO_TEST_SANITIZED 1
#endif
#endif

namespace qrlogo::test {

#ifdef QRLOGO_TEST_SANITIZED
inline constexpr bool kAddressSpaceCanBeLimited = false;
#else
inline constexpr bool kAddressSpaceCanBeLimited = true;
#endif

// Lets this process have `more` bytes of address space beyond what it has now.
inline bool LimitAddressSpace(std::size_t more) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("VmSize:")) continue;
        const std::size_t now = std::stoull(line.substr(7)) * 1024;
        const rlimit limit{now + more, now + more};
        return setrlimit(RLIMIT_AS, &limit) == 0;
    }
    return false;
}

}  // namespace qrlogo::test
