/*
 * Resizes 0xAARRGGBB pixel buffers to any width and height, either smoothly with weighted taps per
 * axis or by nearest pixel, and can redo either stretch for one changed rectangle of the source.
 * For the smooth path, AxisTaps builds one list of taps per target column and one per target row.
 * StretchSmoothPart then runs a horizontal pass into float rows, followed by a vertical pass into
 * the result. The full and the partial stretch share these steps, so a partial one gives the same
 * pixels as the full one. FlattenOnto blends translucent pixels onto a colour before they are
 * stretched.
 */
#include "logo/stretch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace qrlogo {
namespace {

// The source pixels that make up one target pixel along one axis, with their weights
// (summing to 1).
struct Taps {
    // The first source pixel read; weights[i] applies to source pixel first + i.
    int first = 0;
    std::vector<float> weights;
};

// Depends only on the two lengths, so a restretch rebuilds exactly the taps the full stretch used;
// targetLength must be positive. Example, 10 source pixels onto 4: scale 2.5, and target 1 covers
// [2.5, 5.0), which gives first 2 and weights 0.2, 0.4, 0.4.
std::vector<Taps> AxisTaps(int sourceLength, int targetLength) {
    std::vector<Taps> taps(static_cast<std::size_t>(targetLength));
    const double scale = static_cast<double>(sourceLength) / targetLength;
    for (int d = 0; d < targetLength; ++d) {
        Taps& t = taps[static_cast<std::size_t>(d)];
        if (scale > 1.0) {
            // Shrinking: the target pixel covers [begin, end) of the source; each source pixel
            // counts by how much of it lies inside.
            const double begin = d * scale;
            const double end = begin + scale;
            t.first = static_cast<int>(std::floor(begin));
            // ceil(end) - 1 is the last pixel that end reaches into; for the last target, rounding
            // can put end past the source, and the min keeps last inside it.
            const int last = std::min(sourceLength - 1, static_cast<int>(std::ceil(end)) - 1);
            for (int s = t.first; s <= last; ++s) {
                const double covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
                t.weights.push_back(static_cast<float>(covered / scale));
            }
        } else {
            // Enlarging (or the same size): linear interpolation between the two source pixels
            // around the target pixel's centre, held at the edges.
            const double centre = (d + 0.5) * scale - 0.5;
            const int left = static_cast<int>(std::floor(centre));
            const double fraction = centre - left;
            if (left < 0) {
                t.first = 0;
                t.weights = {1.0f};
            } else if (left >= sourceLength - 1) {
                t.first = sourceLength - 1;
                t.weights = {1.0f};
            } else {
                t.first = left;
                t.weights = {static_cast<float>(1.0 - fraction), static_cast<float>(fraction)};
            }
        }
    }
    return taps;
}

using Channels = std::array<float, 4>;

// Index 0 holds alpha, followed by red, green and blue.
Channels Unpack(std::uint32_t p) {
    return {static_cast<float>(AlphaOf(p)), static_cast<float>(RedOf(p)),
            static_cast<float>(GreenOf(p)), static_cast<float>(BlueOf(p))};
}

std::uint8_t ToByte(float v) {
    // The weights sum to 1 only up to float rounding, so a sum can stray just outside 0 to 255;
    // the clamp keeps the cast in range.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

bool HasNoPixels(const PixelBuffer& source, int width, int height) {
    // A zero or negative target size counts too, so AxisTaps is never asked to divide by a zero
    // target length.
    return source.IsEmpty() || width <= 0 || height <= 0;
}

// Both passes of the smooth stretch over the target pixels of `part` only, so a partial
// stretch computes each of them exactly as the whole one does.
void StretchSmoothPart(const PixelBuffer& source, const std::vector<Taps>& across,
                       const std::vector<Taps>& down, const Rect& part, PixelBuffer& result) {
    // Horizontal pass into float rows of the part's width, for the source rows it reads, then
    // the vertical pass.
    const int sourceTop = down[static_cast<std::size_t>(part.top)].first;
    // Taps move forward with the target, so the part's top row reads the lowest source row and its
    // bottom row the highest. Example, 10 rows onto 4 with part row 1 only: down[1] gives source
    // rows 2 to 4.
    const Taps& lastDown = down[static_cast<std::size_t>(part.Bottom() - 1)];
    const int sourceBottom = lastDown.first + static_cast<int>(lastDown.weights.size());
    const int width = part.width;
    // One group of width entries per source row read, at (source row - sourceTop) * width + x.
    std::vector<Channels> rows(static_cast<std::size_t>(width) * (sourceBottom - sourceTop));
    for (int y = sourceTop; y < sourceBottom; ++y) {
        const std::uint32_t* in = source.Row(y);
        for (int x = 0; x < width; ++x) {
            const Taps& t = across[static_cast<std::size_t>(part.left + x)];
            Channels sum{};
            for (std::size_t i = 0; i < t.weights.size(); ++i) {
                const Channels c = Unpack(in[t.first + static_cast<int>(i)]);
                for (int k = 0; k < 4; ++k) sum[k] += c[k] * t.weights[i];
            }
            rows[static_cast<std::size_t>(y - sourceTop) * width + x] = sum;
        }
    }

    // Each target row combines the buffered rows its taps name, with the same weights in the same
    // order as a full stretch, so a partial run yields the same values.
    for (int y = part.top; y < part.Bottom(); ++y) {
        const Taps& t = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            Channels sum{};
            for (std::size_t i = 0; i < t.weights.size(); ++i) {
                const Channels& c =
                    rows[static_cast<std::size_t>(t.first - sourceTop + static_cast<int>(i)) *
                             width +
                         x];
                for (int k = 0; k < 4; ++k) sum[k] += c[k] * t.weights[i];
            }
            // Alpha, held in index 0, is passed after red, green and blue.
            result.At(part.left + x, y) =
                Argb(ToByte(sum[1]), ToByte(sum[2]), ToByte(sum[3]), ToByte(sum[0]));
        }
    }
}

// The target pixels along one axis whose taps read any of the source pixels [begin, end):
// taps move forward with the target, so they are one run.
std::pair<int, int> TargetsReading(const std::vector<Taps>& taps, int begin, int end) {
    // If no target overlaps, first stays at the size and last at -1, which gives an empty range
    // that the callers reject.
    int first = static_cast<int>(taps.size()), last = -1;
    for (int d = 0; d < static_cast<int>(taps.size()); ++d) {
        const Taps& t = taps[static_cast<std::size_t>(d)];
        // Overlap of the tap span [first, first + count) with [begin, end). Example, 10 onto 4
        // with changed pixels [3, 4): only target 1 (pixels 2 to 4) qualifies, giving [1, 2).
        if (t.first < end && t.first + static_cast<int>(t.weights.size()) > begin) {
            first = std::min(first, d);
            last = d;
        }
    }
    return {first, last + 1};
}

// floor((target + 0.5) * sourceLength / targetLength) in 64-bit integers, so the products cannot
// overflow and no float rounding shifts a pixel. Since 2 * target + 1 < 2 * targetLength, the
// result stays below sourceLength. Example, 4 targets from 10: 1, 3, 6, 8.
int NearestSource(int target, int targetLength, int sourceLength) {
    return static_cast<int>((2 * std::int64_t{target} + 1) * sourceLength /
                            (2 * std::int64_t{targetLength}));
}

}  // namespace

PixelBuffer StretchSmooth(const PixelBuffer& source, int width, int height) {
    // An empty source or a non-positive size gives a buffer of that size, clamped at zero, with
    // nothing stretched into it.
    if (HasNoPixels(source, width, height))
        return PixelBuffer(std::max(width, 0), std::max(height, 0));
    PixelBuffer result(width, height);
    StretchSmoothPart(source, AxisTaps(source.width, width), AxisTaps(source.height, height),
                      Rect{0, 0, width, height}, result);
    return result;
}

void RestretchSmooth(const PixelBuffer& source, const Rect& changed, PixelBuffer& stretched) {
    // The rectangle is clipped to the source, so one reaching outside still counts for the part
    // inside.
    const Rect part = changed.Intersected(Rect{0, 0, source.width, source.height});
    if (part.IsEmpty() || HasNoPixels(source, stretched.width, stretched.height)) return;
    // Built from the same sizes, these equal the taps of the full stretch, which is what makes the
    // partial result match it.
    const std::vector<Taps> across = AxisTaps(source.width, stretched.width);
    const std::vector<Taps> down = AxisTaps(source.height, stretched.height);
    const auto [left, right] = TargetsReading(across, part.left, part.Right());
    const auto [top, bottom] = TargetsReading(down, part.top, part.Bottom());
    if (left >= right || top >= bottom) return;
    StretchSmoothPart(source, across, down, Rect{left, top, right - left, bottom - top}, stretched);
}

PixelBuffer StretchNearest(const PixelBuffer& source, int width, int height) {
    if (HasNoPixels(source, width, height))
        return PixelBuffer(std::max(width, 0), std::max(height, 0));
    PixelBuffer result(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* in = source.Row(NearestSource(y, height, source.height));
        std::uint32_t* out = result.Row(y);
        for (int x = 0; x < width; ++x) out[x] = in[NearestSource(x, width, source.width)];
    }
    return result;
}

void RestretchNearest(const PixelBuffer& source, const Rect& changed, PixelBuffer& stretched) {
    const Rect part = changed.Intersected(Rect{0, 0, source.width, source.height});
    if (part.IsEmpty() || HasNoPixels(source, stretched.width, stretched.height)) return;
    // Every target pixel's source is worked out again, but only those whose source lies in part
    // are written; the rest keep their earlier values.
    for (int y = 0; y < stretched.height; ++y) {
        const int sy = NearestSource(y, stretched.height, source.height);
        if (sy < part.top || sy >= part.Bottom()) continue;
        for (int x = 0; x < stretched.width; ++x) {
            const int sx = NearestSource(x, stretched.width, source.width);
            if (sx >= part.left && sx < part.Right()) stretched.At(x, y) = source.At(sx, sy);
        }
    }
}

PixelBuffer FlattenOnto(PixelBuffer picture, std::uint32_t background) {
    for (std::uint32_t& p : picture.pixels) {
        const unsigned a = AlphaOf(p);
        // A fully opaque pixel is kept as it is, alpha included.
        if (a == 255) continue;
        const auto mix = [a](unsigned front, unsigned back) {
            // Adding 127 before dividing by 255 rounds to nearest. Example, alpha 128 with front
            // 255 over back 0: (32640 + 127) / 255 = 128. Alpha 0 gives the background's channel
            // exactly.
            return static_cast<std::uint8_t>((front * a + back * (255 - a) + 127) / 255);
        };
        // Only the background's red, green and blue are read; its alpha plays no part.
        p = Argb(mix(RedOf(p), RedOf(background)), mix(GreenOf(p), GreenOf(background)),
                 mix(BlueOf(p), BlueOf(background)));
    }
    return picture;
}

}  // namespace qrlogo
