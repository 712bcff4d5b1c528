#pragma once

#include <cstdint>

#include "base/pixel_buffer.h"

namespace qrlogo {

// The picture box scales its picture to its own size without keeping the aspect ratio. Both
// scalers work on each channel of 0xAARRGGBB on its own, so they expect opaque pixels: flatten
// a picture with transparent parts onto its background first.

// Smooth scaling for true-colour displays: each target pixel averages the source pixels it
// covers when shrinking, and interpolates linearly between the nearest two when enlarging.
PixelBuffer StretchSmooth(const PixelBuffer& source, int width, int height);

// Scaling for displays of 16 bits per pixel or less: whole source pixels are dropped or
// repeated, each target pixel taking the source pixel under its centre.
PixelBuffer StretchNearest(const PixelBuffer& source, int width, int height);

// The same stretches done again into `stretched` (made by that stretch from `source`) after
// the part `changed` of `source` changed: only the pixels whose source lies in that part are
// computed again, so an animation that changes a little of a large picture costs little.
// The result equals a full stretch of the changed source.
void RestretchSmooth(const PixelBuffer& source, const Rect& changed, PixelBuffer& stretched);
void RestretchNearest(const PixelBuffer& source, const Rect& changed, PixelBuffer& stretched);

// The picture laid over an opaque background colour by its alpha: transparent parts of an
// icon show the background. A picture handed over by move is flattened in its own pixels.
PixelBuffer FlattenOnto(PixelBuffer picture, std::uint32_t background);

}  // namespace qrlogo
