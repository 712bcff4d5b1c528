#include <algorithm>
#include <variant>

#include "decode/decode_picture.h"

namespace qrlogo {
namespace {

void Draw(const GifFile& gif, PixelBuffer& canvas) {
    const GifImage& image = gif.images.front();
    const std::array<std::uint32_t, 256> colours = GifImageColours(image);
    const Rect covered = GifImageOnCanvas(image, canvas.width, canvas.height);
    for (int y = covered.top; y < covered.Bottom(); ++y) {
        const std::uint8_t* src = image.indices.data() +
                                  static_cast<std::size_t>(y - image.top) * image.width +
                                  (covered.left - image.left);
        std::uint32_t* dst = canvas.Row(y) + covered.left;
        for (int x = 0; x < covered.width; ++x) dst[x] = colours[src[x]];
    }
}

void Draw(const ColourPixels& colour, PixelBuffer& out) {
    const std::size_t count = out.pixels.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = colour.rgb.data() + i * 3;
        out.pixels[i] = Argb(p[0], p[1], p[2]);
    }
}

void Draw(const PalettePixels& palette, PixelBuffer& out) {
    const std::size_t count = out.pixels.size();
    for (std::size_t i = 0; i < count; ++i) {
        const PaletteColour& c = palette.palette[palette.indices[i]];
        out.pixels[i] = Argb(c.r, c.g, c.b);
    }
}

void Draw(const MonoPixels& mono, PixelBuffer& out) {
    const std::size_t count = out.pixels.size();
    for (std::size_t i = 0; i < count; ++i)
        out.pixels[i] = mono.indices[i] ? Argb(255, 255, 255) : Argb(0, 0, 0);
}

void Draw(const IconImage& icon, PixelBuffer& out) { out.pixels = icon.pixels; }

}  // namespace

PixelBuffer RenderPicture(const Picture& picture) {
    PixelBuffer out(picture.width, picture.height, Argb(255, 255, 255));
    std::visit([&out](const auto& content) { Draw(content, out); }, picture.content);
    return out;
}

}  // namespace qrlogo
