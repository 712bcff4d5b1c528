#pragma once

#include <cstddef>

namespace qrlogo {

// Takes n bytes from the process heap. Never fails: when the heap cannot supply them the
// out-of-memory routine ends the program, so no caller tests the result.
void* AllocateMemory(std::size_t n);

// The same, but null when the heap cannot supply them: for sizes that come from outside, such
// as a file's length, where running short is no reason to end the program.
void* TryAllocateMemory(std::size_t n);

// Releases a block from AllocateMemory or TryAllocateMemory; an absent block (nullptr) is
// ignored.
void ReleaseMemory(void* block);

// Owner of one block, for the unique_ptr members of Text and ByteSet.
struct MemoryReleaser {
    void operator()(void* block) const { ReleaseMemory(block); }
};

// What AllocateMemory calls with the size it could not have; the routine ends the program and
// does not return. The program installs its fatal report here at start; until then (and in
// programs that install none) the process aborts after one line on stderr.
using OutOfMemoryRoutine = void (*)(std::size_t bytes);
void SetOutOfMemoryRoutine(OutOfMemoryRoutine routine);

}  // namespace qrlogo
