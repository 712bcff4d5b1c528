/*
 * Places an area object's picture in client coordinates; Bounds gives Placed's rectangle only
 * while the frame index names an existing frame.
 */
#include "qr/picture_object.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qrlogo {

int WholePixels(double position) {
    constexpr double kLimit = std::numeric_limits<int>::max() / 4;
    if (std::isnan(position)) return 0;
    // Truncation goes towards zero, so 3.7 gives 3 and -2.9 gives -2, and NaN gives 0.
    return static_cast<int>(std::clamp(std::trunc(position), -kLimit, kLimit));
}

const AreaFrame* PictureObject::CurrentFrame() const {
    if (!picture || currentFrame >= picture->frames.size()) return nullptr;
    return &picture->frames[currentFrame];
}

Rect PictureObject::Bounds() const {
    if (!CurrentFrame()) return Rect{};
    return Placed();
}

Rect PictureObject::Placed() const {
    if (!picture) return Rect{};
    return Rect{WholePixels(left), WholePixels(top), picture->width, picture->height};
}

}  // namespace qrlogo
