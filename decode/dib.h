#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/dib_layout.h"
#include "decode/picture.h"

namespace qrlogo {

// The rows of a device-independent bitmap, shared by BMP files and icon images.

// The palette index of pixel x in a row of 1, 4 or 8 bits per pixel. Pixels of fewer than 8
// bits are packed from the most significant bit.
inline std::uint8_t DibIndex(const std::uint8_t* row, std::size_t x, int bitsPerPixel) {
    const std::size_t perByte = 8 / static_cast<std::size_t>(bitsPerPixel);
    const int shift = 8 - bitsPerPixel * (1 + static_cast<int>(x % perByte));
    const unsigned mask = (1u << bitsPerPixel) - 1;
    return static_cast<std::uint8_t>(row[x / perByte] >> shift & mask);
}

// A colour table of blue, green, red, reserved quads; entries past the first 256 are not
// read, and indices beyond the table show black.
inline std::array<PaletteColour, 256> ReadDibPalette(std::span<const std::uint8_t> table) {
    std::array<PaletteColour, 256> palette{};
    for (std::size_t i = 0; i < palette.size() && i * 4 + 4 <= table.size(); ++i) {
        palette[i] = PaletteColour{table[i * 4 + 2], table[i * 4 + 1], table[i * 4]};
    }
    return palette;
}

}  // namespace qrlogo
