#include "decode/area_png.h"

#include "decode/area_frame.h"
#include "decode/png.h"

namespace qrlogo {

std::optional<PixelBuffer> DecodeAreaPng(std::span<const std::uint8_t> bytes) {
    std::optional<PngPicture> png = DecodePng(bytes, PngReadOptions{.readToEnd = true});
    if (!png) return std::nullopt;
    PixelBuffer out = std::move(png->pixels);
    for (std::uint32_t& pixel : out.pixels) {
        pixel ^= 0xFF000000;  // alpha to transparency: T = 255 - alpha
        if (png->background) pixel = BlendPixel(*png->background, pixel) & 0x00FFFFFF;
    }
    return out;
}

}  // namespace qrlogo
