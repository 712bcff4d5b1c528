#include "qr/picture_object.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qrlogo {
namespace {

// A position truncated towards zero and kept where rectangle arithmetic over any two objects
// (a picture's size added, the span from one object to another) cannot overflow an int.
int WholePixels(double position) {
    constexpr double kLimit = std::numeric_limits<int>::max() / 4;
    if (std::isnan(position)) return 0;
    return static_cast<int>(std::clamp(std::trunc(position), -kLimit, kLimit));
}

}  // namespace

const AreaFrame* PictureObject::CurrentFrame() const {
    if (!picture || currentFrame >= picture->frames.size()) return nullptr;
    return &picture->frames[currentFrame];
}

Rect PictureObject::Bounds() const {
    if (!CurrentFrame()) return Rect{};
    return Rect{WholePixels(left), WholePixels(top), picture->width, picture->height};
}

}  // namespace qrlogo
