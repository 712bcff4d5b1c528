/*
 * Composes the images of a decoded GIF into frames the size of the logical screen, in the area's
 * 0xTTRRGGBB form. ComposeGifFrames keeps one canvas that starts fully transparent. For each image
 * it uses DrawImage to paint the image onto the canvas, stores a copy of the canvas as a frame,
 * and then applies that image's disposal before the next image is drawn. Disposal 3 works only
 * because the canvas is saved before the image is drawn. DecodeAreaGif just chains DecodeGif and
 * the composer.
 */
#include "decode/area_gif.h"

#include <array>
#include <cstddef>

#include "decode/limits.h"

namespace qrlogo {
namespace {

constexpr std::uint32_t kClear = 0xFF000000;  // T 255: fully transparent

// The colours of an image's indices as the logo box shows them, with T 0: opaque.
std::array<std::uint32_t, 256> Colours(const GifImage& image) {
    std::array<std::uint32_t, 256> colours = GifImageColours(image);
    // GifImageColours gives 0xFFRRGGBB, where the top byte is alpha. Clearing that byte turns it
    // into T 0, meaning opaque. For example, 0xFF336699 becomes 0x00336699.
    for (std::uint32_t& colour : colours) colour &= 0x00FFFFFF;
    return colours;
}

void DrawImage(const GifImage& image, TransparencyPixels& canvas) {
    const std::array<std::uint32_t, 256> colours = Colours(image);
    const Rect covered = GifImageOnCanvas(image, canvas.width, canvas.height);
    for (int y = covered.top; y < covered.Bottom(); ++y) {
        // covered lies inside the image's own rectangle, so both offsets are non-negative. The row
        // inside image.indices is y - image.top.
        const std::uint8_t* source = image.indices.data() +
                                     static_cast<std::size_t>(y - image.top) * image.width +
                                     (covered.left - image.left);
        std::uint32_t* target = canvas.Row(y) + covered.left;
        for (int x = 0; x < covered.width; ++x) {
            // transparentIndex is -1 when none is set. A uint8_t index never equals -1, so in that
            // case every pixel is drawn.
            if (source[x] != image.transparentIndex) target[x] = colours[source[x]];
        }
    }
}

}  // namespace

std::vector<AreaGifFrame> ComposeGifFrames(const GifFile& gif, std::size_t mostFrames) {
    std::vector<AreaGifFrame> frames;
    if (!PicturePixels(gif.screenWidth, gif.screenHeight)) return frames;
    const std::size_t framePixels = static_cast<std::size_t>(gif.screenWidth) * gif.screenHeight;
    TransparencyPixels canvas(gif.screenWidth, gif.screenHeight, kClear);
    TransparencyPixels beforeImage;
    std::size_t totalPixels = 0;
    for (const GifImage& image : gif.images) {
        if (frames.size() == mostFrames) break;
        // The first frame skips the budget test, so there is always at least one frame. Later
        // frames stop once the canvases made so far would pass kMaxGifTotalPixels.
        if (!frames.empty() && totalPixels + framePixels > kMaxGifTotalPixels) break;
        totalPixels += framePixels;
        // The canvas must be copied before drawing, so that disposal 3 can bring back exactly what
        // was there before this image.
        if (image.disposal == 3) beforeImage = canvas;
        DrawImage(image, canvas);
        // Each frame is a copy of the canvas taken before disposal. The delay turns from
        // centiseconds into milliseconds: 5 becomes 50 ms.
        frames.push_back({canvas, image.delayCentiseconds * 10});
        if (image.disposal == 2) {
            const Rect covered = GifImageOnCanvas(image, canvas.width, canvas.height);
            for (int y = covered.top; y < covered.Bottom(); ++y) {
                // Only the part of the image's rectangle that lies on the canvas is cleared back
                // to T 255.
                std::fill_n(canvas.Row(y) + covered.left, covered.width, kClear);
            }
        } else if (image.disposal == 3) {
            canvas = std::move(beforeImage);
        }
    }
    return frames;
}

std::vector<AreaGifFrame> DecodeAreaGif(std::span<const std::uint8_t> bytes,
                                        std::size_t mostFrames) {
    const std::optional<GifFile> gif = DecodeGif(bytes);
    if (!gif) return {};
    return ComposeGifFrames(*gif, mostFrames);
}

}  // namespace qrlogo
