#pragma once

// For tests of what happens when memory runs out: a limit on a process's address space, to be
// set in a child process only as it cannot be raised again, and a picture file that needs far
// more memory than its size.
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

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

// 35 bytes: a GIF whose 30000 x 2000 logical screen takes 240 MB to draw, around one pixel.
inline const std::vector<std::uint8_t> kWideScreenGif = {
    'G',  'I',  'F',  '8',  '9', 'a',  // signature
    0x30, 0x75, 0xD0, 0x07,            // logical screen 30000 x 2000
    0x80, 0,    0,                     // a global table of 2 colours, background, aspect
    0,    0,    0,    255,  255, 255,  // black, white
    0x2C, 0,    0,    0,    0,   1,   0, 1, 0, 0,  // an image of 1 x 1 at (0, 0), no local table
    2,    2,    0x44, 0x01, 0,                     // LZW: clear, index 0, end; then the block end
    0x3B,                                          // trailer
};

}  // namespace qrlogo::test
