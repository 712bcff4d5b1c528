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

// Encodes the bytes at the level, in the smallest version from `smallestVersion` (1 to 40; 0
// for the smallest there is) up that holds them. Digits and upper-case runs may use the numeric
// and alphanumeric modes; all else is 8-bit bytes, never Kanji. With `eci` the UTF-8 designator
// (ECI 26) comes first. Data that fits no such version is a TextTooLong failure.
Outcome<QrMatrix> EncodeQr(std::string_view data, EcLevel level, int smallestVersion, bool eci);

}  // namespace qrlogo::service
