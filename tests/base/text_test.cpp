/*
 * Checks the byte-string types of base/text.h: Text compares by unsigned bytes with an absent text
 * equal to an empty one, measures and concatenates, and ByteSet converts to Text up to its first
 * zero byte or is written in place after a size check that can fail. The case tables use
 * std::nullopt for an absent value and go through Make, so each row can name absent and empty
 * separately.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace qrlogo {
namespace {

// A text that may be absent, for the tables below.
std::optional<std::string_view> kAbsent;

// A default-constructed Text is what the tests below treat as absent; an empty string_view gives a
// present but empty text.
Text Make(std::optional<std::string_view> bytes) {
    return bytes ? Text::FromBytes(*bytes) : Text();
}

// The expected values are exactly -1, 0 or +1, not just their sign. Bytes count as unsigned: 0xB0
// (176) sorts after 'z' (122), so it is greater even though it is negative as a signed char.
TEST(TextCompare, ComparesBytesUnsignedWithAbsentAsEmpty) {
    struct Case {
        const char* name;
        std::optional<std::string_view> a, b;
        int expected;
    } cases[] = {
        {"absent vs empty", kAbsent, "", 0},
        {"empty vs absent", "", kAbsent, 0},
        {"absent vs absent", kAbsent, kAbsent, 0},
        {"a vs absent", "a", kAbsent, +1},
        {"absent vs a", kAbsent, "a", -1},
        {"0xB0 sorts after z", "\xB0", "z", +1},
        {"z before 0xB0", "z", "\xB0\xA1", -1},
        {"prefix is smaller", "ab", "abc", -1},
        {"equal", "abc", "abc", 0},
        {"no case folding", "B", "a", -1},
        {"double-byte by its bytes", "\xB0\xA1", "\xB0\xA2", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextCompare(Make(c.a), Make(c.b)), c.expected) << "case: " << c.name;
    }
}

TEST(TextOperations, LengthConcatAndByteSetToText) {
    EXPECT_EQ(TextLength(Text()), 0u);
    // Length counts bytes, not characters: the two-byte character plus "ab" gives 4.
    EXPECT_EQ(TextLength(Text::FromBytes("\xB6\xFE"
                                         "ab")),
              4u);

    // Concatenation is never absent, even of absent texts.
    const Text empty = TextConcat(Text(), Text());
    EXPECT_FALSE(empty.IsAbsent());
    EXPECT_EQ(empty.View(), "");
    EXPECT_EQ(TextConcat(Text::FromBytes("http://"), Text(), Text::FromBytes("&w=200")).View(),
              "http://&w=200");

    struct Case {
        const char* name;
        std::string_view bytes;
        bool absentSet;
        std::optional<std::string_view> expected;
    } cases[] = {
        {"stops at the first zero byte", std::string_view("A\0B", 3), false, "A"},
        {"starts with a zero byte", std::string_view("\0A", 2), false, kAbsent},
        {"empty byte set", "", false, kAbsent},
        {"absent byte set", "", true, kAbsent},
        {"no zero byte: all bytes",
         "\xB6\xFE"
         " BY",
         false, "\xB6\xFE BY"},
    };
    // ByteSetToText keeps the bytes before the first zero byte. It gives an absent text when that
    // leaves nothing: a leading zero byte, an empty set or an absent set.
    for (const auto& c : cases) {
        const ByteSet set = c.absentSet ? ByteSet() : ByteSet::FromBytes(c.bytes);
        const Text text = ByteSetToText(set);
        EXPECT_EQ(text.IsAbsent(), !c.expected.has_value()) << "case: " << c.name;
        if (c.expected) {
            EXPECT_EQ(text.View(), *c.expected) << "case: " << c.name;
        }
    }
}

// A length from outside that the heap cannot supply gives an absent byte set, not the end of
// the program.
TEST(ByteSetInPlace, WritesInPlaceShortensAndRefusesWhatTheHeapCannotSupply) {
    // TryWithCount returns a set of exactly that many bytes. Writable exposes them for writing in
    // place, and Shorten(2) keeps the first two, so "ABCD" reads back as "AB".
    ByteSet set = ByteSet::TryWithCount(4);
    ASSERT_EQ(set.Count(), 4u);
    std::copy_n("ABCD", 4, set.Writable().begin());
    set.Shorten(2);
    EXPECT_EQ(ByteSetToText(set).View(), "AB");
    // Half the largest size_t cannot be allocated. The set comes back absent with a count of 0
    // instead of throwing.
    const ByteSet huge = ByteSet::TryWithCount(std::numeric_limits<std::size_t>::max() / 2);
    EXPECT_TRUE(huge.IsAbsent());
    EXPECT_EQ(huge.Count(), 0u);
}

}  // namespace
}  // namespace qrlogo
