#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/pixel_buffer.h"

namespace qrlogo {

// One frame of an object picture. Its pixels are 0xTTRRGGBB words: the high byte is the
// transparency T (0 opaque, 255 fully transparent), not an alpha; everything that leaves
// the area (the screen, decode-picture's output) converts at its edge.
struct AreaFrame {
    TransparencyPixels pixels;
    // A pixel whose red, green and blue equal the key (0x00RRGGBB) leaves what is below it.
    std::optional<std::uint32_t> colourKey;
    int delayMs = 0;
    // Every pixel has T 0 and none matches the key: the frame hides everything under it,
    // which lets painting skip whatever lies below.
    bool opaque = false;
};

// Builds a frame and works out whether it is opaque.
AreaFrame MakeAreaFrame(TransparencyPixels pixels, std::optional<std::uint32_t> colourKey,
                        int delayMs);

// What SetObjectPicture makes from bytes: a size and its frames. An object keeps only the
// pixels the area can show, so the frames may hold a part of the picture starting at
// (frameLeft, frameTop), or be absent when nothing of it can be seen; `source` then holds the
// bytes, to decode again what comes into view.
struct ObjectPicture {
    int width = 0;
    int height = 0;
    std::vector<AreaFrame> frames;
    int frameLeft = 0;
    int frameTop = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> source;
};

// The colour key that the `transparent` argument of SetObjectPicture asks for: none for -1,
// the red, green and blue of `pixels`' top-left pixel for -2, else the key given as
// 0x00BBGGRR, turned into our 0x00RRGGBB order.
std::optional<std::uint32_t> ColourKeyFor(std::int32_t transparent,
                                          const TransparencyPixels& pixels);

// One pixel of a frame (0xTTRRGGBB) over an opaque destination (0xAARRGGBB): T 0 replaces,
// T 255 leaves, otherwise each channel becomes d + round((s - d) * (255 - T) / 255).
// The result is opaque.
std::uint32_t BlendPixel(std::uint32_t destination, std::uint32_t source);

}  // namespace qrlogo
