#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <variant>
#include <vector>

#include "base/pixel_buffer.h"
#include "decode/gif.h"
#include "decode/icon_image.h"

namespace qrlogo {

// Leaves new elements uninitialised. Decoders write every byte of their pixel rows, and zeroing
// a large picture first costs a noticeable part of decoding it.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;  // default-initialisation: no value is written
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        std::construct_at(p, std::forward<Args>(args)...);
    }
};
using PixelBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

struct PaletteColour {
    std::uint8_t r = 0, g = 0, b = 0;
};

// The pixels of each kind of picture, rows from the top, width * height of them.
// Red, green and blue bytes per pixel (BMP, JPEG).
struct ColourPixels {
    PixelBytes rgb;
};
// Colour indices into `palette` (PCX).
struct PalettePixels {
    std::vector<std::uint8_t> indices;
    std::array<PaletteColour, 256> palette{};
};
// 0 black, 1 white (PCX at one bit).
struct MonoPixels {
    std::vector<std::uint8_t> indices;
};

// A decoded picture file. Width and height are always positive. Its content is one of: the
// pixels above, an icon with its transparency mask, or a parsed GIF file whose first image is
// decoded and the others kept for animation.
struct Picture {
    int width = 0;  // for a GIF: the logical screen
    int height = 0;
    std::variant<ColourPixels, PalettePixels, MonoPixels, IconImage, GifFile> content;
};

}  // namespace qrlogo
