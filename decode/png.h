#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/pixel_buffer.h"

namespace qrlogo {

// A decoded PNG: 8-bit pixels with straight alpha, and the background colour the file names.
struct PngPicture {
    PixelBuffer pixels;                       // 0xAARRGGBB, rows from the top
    std::optional<std::uint32_t> background;  // bKGD as 0xFFRRGGBB, when the file has one
};

struct PngReadOptions {
    // The size the picture must have; 0 and 0 take it at its own size.
    int requiredWidth = 0;
    int requiredHeight = 0;
    // Reads on after the last row to the end chunk, so a broken end refuses the picture.
    bool readToEnd = false;
};

// Decodes PNG bytes through libpng, within the limits of decode/limits.h: palette, grey
// and true colour, interlaced or not, 16-bit samples cut to their high byte, tRNS as alpha.
// None for anything libpng refuses, a picture beyond the limits or of another size than
// the one required.
std::optional<PngPicture> DecodePng(std::span<const std::uint8_t> bytes,
                                    const PngReadOptions& options = {});

}  // namespace qrlogo
