#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qrlogo {

// A rectangle in pixels: left/top corner and size. Empty when either side is not positive.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }   // one past the last column
    int Bottom() const { return top + height; }  // one past the last row
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    Rect Intersected(const Rect& other) const {
        const int l = std::max(left, other.left), t = std::max(top, other.top);
        const int r = std::min(Right(), other.Right()), b = std::min(Bottom(), other.Bottom());
        return r > l && b > t ? Rect{l, t, r - l, b - t} : Rect{};
    }
    bool operator==(const Rect&) const = default;
};

// What the high byte of a pixel word says. Buffers of the two meanings are distinct types, so
// one cannot be handed where the other is meant; converting is a visible step.
enum class PixelMeaning {
    Alpha,         // 0xAARRGGBB: alpha 255 is opaque
    Transparency,  // 0xTTRRGGBB: transparency 0 is opaque, 255 lets everything through
};

// 32-bit pixels (blue, green, red and the high byte in memory on our little-endian targets),
// rows from the top, no padding.
template <PixelMeaning meaning>
struct BasicPixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    BasicPixelBuffer() = default;
    BasicPixelBuffer(int w, int h, std::uint32_t fill = 0)
        : width(w),
          height(h),
          pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* Row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width;
    }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// Straight alpha: our own controls compose into these; the platform layer only blits them.
using PixelBuffer = BasicPixelBuffer<PixelMeaning::Alpha>;
// The QR display area's frames, keyed by transparency as the area composes them.
using TransparencyPixels = BasicPixelBuffer<PixelMeaning::Transparency>;

// The same pixels with the high byte turned into the other meaning (T = 255 - alpha), reusing
// the storage.
template <PixelMeaning to, PixelMeaning from>
BasicPixelBuffer<to> FlipHighByte(BasicPixelBuffer<from>&& in) {
    BasicPixelBuffer<to> out;
    out.width = in.width;
    out.height = in.height;
    out.pixels = std::move(in.pixels);
    for (std::uint32_t& p : out.pixels) p ^= 0xFF000000;
    return out;
}
inline TransparencyPixels ToTransparency(PixelBuffer&& in) {
    return FlipHighByte<PixelMeaning::Transparency>(std::move(in));
}
inline PixelBuffer ToAlpha(TransparencyPixels&& in) {
    return FlipHighByte<PixelMeaning::Alpha>(std::move(in));
}

constexpr std::uint32_t Argb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return std::uint32_t{a} << 24 | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}
constexpr std::uint8_t RedOf(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 16); }
constexpr std::uint8_t GreenOf(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 8); }
constexpr std::uint8_t BlueOf(std::uint32_t p) { return static_cast<std::uint8_t>(p); }
constexpr std::uint8_t AlphaOf(std::uint32_t p) { return static_cast<std::uint8_t>(p >> 24); }

}  // namespace qrlogo
