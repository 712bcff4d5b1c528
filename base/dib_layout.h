#pragma once

#include <cstddef>
#include <cstdint>

namespace qrlogo {

// The layout of a device-independent bitmap, which the BMP and icon readers and the snapshot
// writer share.

// The BITMAPFILEHEADER in front of a .bmp file.
constexpr std::uint32_t kBmpFileHeaderSize = 14;
// The BITMAPINFOHEADER: the information header icons use and the one the snapshot writes.
constexpr std::uint32_t kBitmapInfoHeaderSize = 40;

// Bytes per row: each row is padded to a multiple of four bytes.
constexpr std::size_t DibStride(std::size_t width, int bitsPerPixel) {
    return (width * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
}

}  // namespace qrlogo
