#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "service/failure.h"
#include "service/parameters.h"

namespace qrlogo::service {

// A QR symbol without its quiet zone: size × size modules, rows from the top.
struct QrMatrix {
    int size = 0;
    std::vector<std::uint8_t> dark;  // 1 for a dark module, row by row

    bool IsDark(int x, int y) const { return dark[static_cast<std::size_t>(y) * size + x] != 0; }
};

// The character set designator (ECI) put in front of the data, if any. Without one, readers
// take the bytes for UTF-8 when they can be.
enum class Designator {
    None,
    Utf8,     // ECI 26
    Gb2312,   // ECI 29, which ZXing also reads as GB18030
    Gb18030,  // ECI 32
};

// Encodes the bytes at the level, in the smallest version from `smallestVersion` (1 to 40; 0
// for the smallest there is) up that holds them. Digits and upper-case runs may use the numeric
// and alphanumeric modes; all else is 8-bit bytes, never Kanji. The designator, if any, comes
// first. Data that fits no such version is a TextTooLong failure.
Outcome<QrMatrix> EncodeQr(std::string_view data, EcLevel level, int smallestVersion,
                           Designator designator);

}  // namespace qrlogo::service
