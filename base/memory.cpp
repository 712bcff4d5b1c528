#include "base/memory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace qrlogo {
namespace {

// Installed once at start, read by any thread that allocates.
std::atomic<OutOfMemoryRoutine> s_outOfMemory{nullptr};

[[noreturn]] void OutOfMemory(std::size_t n) {
    if (const OutOfMemoryRoutine routine = s_outOfMemory.load()) routine(n);
    std::fprintf(stderr, "out of memory: a block of %zu bytes\n", n);
    std::abort();
}

}  // namespace

void* TryAllocateMemory(std::size_t n) {
    // malloc(0) may give nullptr; every block is at least one byte so absent stays distinct.
    return std::malloc(n == 0 ? 1 : n);
}

void* AllocateMemory(std::size_t n) {
    void* block = TryAllocateMemory(n);
    if (block == nullptr) OutOfMemory(n);
    return block;
}

void ReleaseMemory(void* block) { std::free(block); }

void SetOutOfMemoryRoutine(OutOfMemoryRoutine routine) { s_outOfMemory.store(routine); }

}  // namespace qrlogo
