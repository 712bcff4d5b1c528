/*
 * Converts a decoded picture of any kind into 8-bit ARGB pixels of the picture's own size. Render
 * starts from a white buffer and fills it according to the picture's kind. RenderGif draws only
 * the first GIF image, into the part of the canvas it covers. RenderPicture wraps Render so that
 * running out of memory gives an empty buffer instead of an exception.
 */
#include <algorithm>
#include <new>

#include "decode/decode_picture.h"

namespace qrlogo {
namespace {

void RenderGif(const GifFile& gif, PixelBuffer& canvas) {
    const GifImage& image = gif.images.front();
    const std::array<std::uint32_t, 256> colours = GifImageColours(image);
    const Rect covered = GifImageOnCanvas(image, canvas.width, canvas.height);
    for (int y = covered.top; y < covered.Bottom(); ++y) {
        // For canvas row y, the source row is y - image.top, offset to the first covered column;
        // e.g. image left 10, top 5, width 20, covered.left 10, y 7 gives offset 2*20 + 0 = 40.
        const std::uint8_t* src = image.indices.data() +
                                  static_cast<std::size_t>(y - image.top) * image.width +
                                  (covered.left - image.left);
        std::uint32_t* dst = canvas.Row(y) + covered.left;
        for (int x = 0; x < covered.width; ++x) dst[x] = colours[src[x]];
    }
}

PixelBuffer Render(const Picture& picture) {
    // The buffer starts white, so any part of a GIF's canvas that the first image does not cover
    // stays white.
    const std::uint32_t white = Argb(255, 255, 255);
    PixelBuffer out(picture.width, picture.height, white);
    const std::size_t count = out.pixels.size();
    switch (picture.kind) {
        case PictureKind::Colour:
            for (std::size_t i = 0; i < count; ++i) {
                // Colour pixels are packed three bytes each as r, g, b, so pixel i starts at byte
                // i*3.
                const std::uint8_t* p = picture.rgb.data() + i * 3;
                out.pixels[i] = Argb(p[0], p[1], p[2]);
            }
            break;
        case PictureKind::Icon:
            out.pixels = picture.icon.pixels;
            break;
        case PictureKind::Palette:
            for (std::size_t i = 0; i < count; ++i) {
                const PaletteColour& c = picture.palette[picture.indices[i]];
                out.pixels[i] = Argb(c.r, c.g, c.b);
            }
            break;
        case PictureKind::Mono:
            for (std::size_t i = 0; i < count; ++i)
                out.pixels[i] = picture.indices[i] ? white : Argb(0, 0, 0);
            break;
        case PictureKind::Gif:
            RenderGif(picture.gif, out);
            break;
    }
    return out;
}

}  // namespace

PixelBuffer RenderPicture(const Picture& picture) {
    try {
        return Render(picture);
    } catch (const std::bad_alloc&) {
        return PixelBuffer();
    }
}

}  // namespace qrlogo
