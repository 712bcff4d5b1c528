#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/pixel_buffer.h"
#include "base/text.h"
#include "decode/area_frame.h"

namespace qrlogo {

// A position truncated towards zero, as pictures are placed, and kept where rectangle
// arithmetic over any two objects (a picture's size added, the span from one object to
// another) cannot overflow an int.
int WholePixels(double position);

// One entry of the area's object list.
struct PictureObject {
    std::int32_t identifier = 0;
    double left = 0;
    double top = 0;
    bool visible = true;
    Text tag;
    std::int32_t layer = 0;
    // The `transparent` argument of the last SetObjectPicture (-1: none); the frames carry
    // the key it gave.
    std::int32_t transparent = -1;
    // Pictures never change once made, so objects copied from a template share theirs.
    std::shared_ptr<const ObjectPicture> picture;
    std::size_t currentFrame = 0;

    // The frame painted now; null without a picture.
    const AreaFrame* CurrentFrame() const;
    // Where the current frame lies in client coordinates (left and top truncated to whole
    // pixels); empty without a picture or when it keeps no pixels.
    Rect Bounds() const;
    // Where the whole picture lies in client coordinates, whether or not it keeps its pixels;
    // empty without a picture.
    Rect Placed() const;
};

}  // namespace qrlogo
