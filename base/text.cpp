/*
 * Implements Text, a NUL-terminated byte string that is either absent (no block) or present, and
 * ByteSet, a counted byte block, with comparison, length, concatenation and conversion helpers.
 * Allocation uses AllocateMemory, which ends the program on failure, except in TryWithCount, which
 * leaves the set absent.
 */
#include "base/text.h"

#include <algorithm>
#include <cstring>

namespace qrlogo {
namespace {

// Copies `bytes` into a new block followed by a NUL.
std::unique_ptr<char, MemoryReleaser> NewTextBlock(std::string_view bytes) {
    auto* block = static_cast<char*>(AllocateMemory(bytes.size() + 1));
    std::memcpy(block, bytes.data(), bytes.size());
    block[bytes.size()] = '\0';
    return std::unique_ptr<char, MemoryReleaser>(block);
}

}  // namespace

Text Text::FromBytes(std::string_view bytes) {
    Text text;
    // Cuts at the first NUL: "ab\0c" keeps "ab". The result is always present, even when empty.
    text.m_block = NewTextBlock(bytes.substr(0, bytes.find('\0')));
    return text;
}

// An absent text reads as an empty view, so its length is 0.
std::string_view Text::View() const { return m_block ? std::string_view(m_block.get()) : ""; }

Text Text::Copy() const { return IsAbsent() ? Text() : FromBytes(View()); }

ByteSet ByteSet::FromBytes(std::span<const std::uint8_t> bytes) {
    ByteSet set;
    // AllocateMemory(0) still gives a one-byte block, so an empty set is present, not absent.
    set.m_block.reset(static_cast<std::uint8_t*>(AllocateMemory(bytes.size())));
    if (!bytes.empty()) std::memcpy(set.m_block.get(), bytes.data(), bytes.size());
    set.m_count = bytes.size();
    return set;
}

ByteSet ByteSet::TryWithCount(std::size_t count) {
    ByteSet set;
    set.m_block.reset(static_cast<std::uint8_t*>(TryAllocateMemory(count)));
    // On failure the block stays null and the count stays 0.
    if (set.m_block != nullptr) set.m_count = count;
    return set;
}

ByteSet ByteSet::FromBytes(std::string_view bytes) {
    return FromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

ByteSet ByteSet::Copy() const { return IsAbsent() ? ByteSet() : FromBytes(Bytes()); }

int TextCompare(const Text& a, const Text& b) {
    // Absent equals empty: absent against "" gives 0, and absent against "a" gives -1.
    if (a.IsAbsent()) return TextLength(b) > 0 ? -1 : 0;
    if (b.IsAbsent()) return TextLength(a) > 0 ? +1 : 0;
    const auto* left = reinterpret_cast<const unsigned char*>(a.CStr());
    const auto* right = reinterpret_cast<const unsigned char*>(b.CStr());
    for (;; ++left, ++right) {
        // Bytes compare as unsigned, so a code-page byte such as 0xB6 sorts after every ASCII
        // byte.
        if (*left != *right) return *left < *right ? -1 : +1;
        if (*left == 0) return 0;
    }
}

std::size_t TextLength(const Text& t) { return t.View().size(); }

Text TextConcat(std::initializer_list<std::reference_wrapper<const Text>> texts) {
    std::size_t total = 0;
    for (const Text& t : texts) total += TextLength(t);
    // One block sized by the first pass; absent parts add nothing, and the result is present even
    // when the total is 0.
    auto* block = static_cast<char*>(AllocateMemory(total + 1));
    char* end = block;
    for (const Text& t : texts) {
        std::memcpy(end, t.View().data(), TextLength(t));
        end += TextLength(t);
    }
    *end = '\0';
    Text result;
    result.m_block.reset(block);
    return result;
}

Text ByteSetToText(const ByteSet& b) {
    const auto bytes = b.Bytes();
    const auto view = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // find gives npos when no zero byte exists, so min clamps to the whole set; an empty set or a
    // leading zero gives an absent Text.
    const std::size_t k = std::min(view.find('\0'), view.size());
    if (k == 0) return Text();
    return Text::FromBytes(view.substr(0, k));
}

}  // namespace qrlogo
