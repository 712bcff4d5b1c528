/*
 * Builds frames for the area from pixels whose top byte is transparency: 0 is opaque, 255 fully
 * clear. It finds a frame's colour key from a BGR value or the top-left pixel, and blends source
 * over destination by that transparency.
 */
#include "decode/area_frame.h"

#include <algorithm>
#include <utility>

namespace qrlogo {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr std::uint32_t kColourMask = 0x00FFFFFF;

std::uint8_t BlendChannel(int destination, int source, int weight) {
    const int product = (source - destination) * weight;
    // (|x| + 127) / 255 rounds |x| / 255 to nearest; an exact half cannot occur, as 2x is
    // even and an odd multiple of 255 is not.
    const int step = product >= 0 ? (product + 127) / 255 : -((-product + 127) / 255);
    return static_cast<std::uint8_t>(destination + step);
}

}  // namespace

AreaFrame MakeAreaFrame(TransparencyPixels pixels, std::optional<std::uint32_t> colourKey,
                        int delayMs) {
    AreaFrame frame;
    // A frame counts as opaque only if no pixel has transparency and none matches the key. An
    // empty buffer counts as opaque.
    frame.opaque = std::all_of(pixels.pixels.begin(), pixels.pixels.end(), [&](std::uint32_t p) {
        return (p >> 24) == 0 && !(colourKey && (p & kColourMask) == *colourKey);
    });
    frame.pixels = std::move(pixels);
    frame.colourKey = colourKey;
    frame.delayMs = delayMs;
    return frame;
}

std::optional<std::uint32_t> ColourKeyFor(std::int32_t transparent,
                                          const TransparencyPixels& pixels) {
    // −1 means no key. −2 takes the top-left pixel's colour, or no key when the buffer is empty.
    if (transparent == -1) return std::nullopt;
    if (transparent == -2) {
        if (pixels.IsEmpty()) return std::nullopt;
        return pixels.At(0, 0) & kColourMask;
    }
    const auto bgr = static_cast<std::uint32_t>(transparent);
    // Swaps BGR into RGB order. 0x0000FF becomes 0xFF0000.
    return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

std::uint32_t BlendPixel(std::uint32_t destination, std::uint32_t source) {
    const std::uint32_t t = source >> 24;
    if (t == 0) return source | kOpaque;
    if (t == 255) return destination | kOpaque;
    // The weight is the source's opacity. With t = 128 it is 127, and blending 255 over 0 gives
    // (32385+127)/255 = 127.
    const int weight = 255 - static_cast<int>(t);
    return Argb(BlendChannel(RedOf(destination), RedOf(source), weight),
                BlendChannel(GreenOf(destination), GreenOf(source), weight),
                BlendChannel(BlueOf(destination), BlueOf(source), weight));
}

}  // namespace qrlogo
