/*
 * Decodes a PNG into 0xTTRRGGBB pixels and, when the file gives a background colour, flattens it
 * over that colour.
 */
#include "decode/area_png.h"

#include "decode/area_frame.h"
#include "decode/png.h"

namespace qrlogo {

std::optional<TransparencyPixels> DecodeAreaPng(std::span<const std::uint8_t> bytes) {
    std::optional<PngPicture> png = DecodePng(bytes, PngReadOptions{.readToEnd = true});
    if (!png) return std::nullopt;
    TransparencyPixels out = ToTransparency(std::move(png->pixels));
    if (png->background) {
        for (std::uint32_t& pixel : out.pixels) {
            // After blending, clearing the top byte gives T 0, so every pixel becomes opaque.
            pixel = BlendPixel(*png->background, pixel) & 0x00FFFFFF;
        }
    }
    return out;
}

}  // namespace qrlogo
