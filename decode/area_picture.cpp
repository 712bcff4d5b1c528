/*
 * Turns picture bytes into an ObjectPicture that holds at most one frame. DecodeFirstFrame picks a
 * decoder from the sniffed format: the GIF composer limited to one frame, the area's PNG decoder,
 * or DecodePicture flattened to opaque. Decode then takes the colour key from the whole frame,
 * cuts the frame down to the shown part and builds the AreaFrame. DecodeObjectPicture wraps all of
 * this so that an allocation failure anywhere gives none.
 */
#include "decode/area_picture.h"

#include <algorithm>
#include <new>
#include <vector>

#include "decode/area_frame.h"
#include "decode/area_gif.h"
#include "decode/area_png.h"
#include "decode/decode_picture.h"
#include "decode/sniff.h"

namespace qrlogo {
namespace {

// One opaque frame from a picture of the shared decoder. An icon's transparent parts are
// drawn over white first, as icons are drawn onto a white bitmap.
TransparencyPixels OpaqueFrame(const Picture& picture) {
    // Blending over white and then clearing the top byte makes every pixel T 0. For example, a
    // fully transparent pixel (T 255) becomes white, 0x00FFFFFF.
    TransparencyPixels pixels = ToTransparency(RenderPicture(picture));
    const std::uint32_t white = Argb(255, 255, 255);
    for (std::uint32_t& p : pixels.pixels) p = BlendPixel(white, p) & 0x00FFFFFF;
    return pixels;
}

struct DecodedFrame {
    TransparencyPixels pixels;
    int delayMs = 0;
};

std::optional<DecodedFrame> DecodeFirstFrame(std::span<const std::uint8_t> bytes) {
    const PictureFormat format = SniffPicture(bytes);
    if (format == PictureFormat::Gif) {
        // Asking for one frame means only the first image is composed. A GIF that fails here gives
        // none and is not retried through DecodePicture.
        std::vector<AreaGifFrame> frames = DecodeAreaGif(bytes, 1);
        if (frames.empty()) return std::nullopt;
        return DecodedFrame{std::move(frames.front().pixels), frames.front().delayMs};
    }
    if (format == PictureFormat::Png) {
        if (auto pixels = DecodeAreaPng(bytes)) return DecodedFrame{std::move(*pixels), 0};
        return std::nullopt;
    }
    // Every other format, including Unknown, goes to DecodePicture. That call refuses PNG, but PNG
    // never reaches it.
    if (const std::optional<Picture> picture = DecodePicture(bytes)) {
        return DecodedFrame{OpaqueFrame(*picture), 0};
    }
    return std::nullopt;
}

// The caller must pass a part that lies inside the pixels. Decode only passes kept, which is
// already intersected with the whole picture.
TransparencyPixels Cut(const TransparencyPixels& pixels, const Rect& part) {
    TransparencyPixels cut(part.width, part.height);
    for (int y = 0; y < part.height; ++y) {
        std::copy_n(pixels.Row(part.top + y) + part.left, part.width, cut.Row(y));
    }
    return cut;
}

std::optional<ObjectPicture> Decode(std::span<const std::uint8_t> bytes, std::int32_t transparent,
                                    std::optional<Rect> shown) {
    std::optional<DecodedFrame> frame = DecodeFirstFrame(bytes);
    if (!frame || frame->pixels.IsEmpty()) return std::nullopt;
    ObjectPicture picture;
    picture.width = frame->pixels.width;
    picture.height = frame->pixels.height;
    // The key is taken before cutting, so -2 reads the top-left pixel of the whole picture, not of
    // the kept part.
    const std::optional<std::uint32_t> key = ColourKeyFor(transparent, frame->pixels);
    const Rect whole{0, 0, picture.width, picture.height};
    const Rect kept = shown ? shown->Intersected(whole) : whole;
    // When no part can be seen, the picture keeps its size but has no frames, and frameLeft and
    // frameTop stay 0. For example, shown {200, 0, 10, 10} on a picture 100 wide is empty.
    if (kept.IsEmpty()) return picture;
    // Pixels are copied only when a part is cut out. Otherwise the whole frame is moved.
    if (kept != whole) frame->pixels = Cut(frame->pixels, kept);
    picture.frameLeft = kept.left;
    picture.frameTop = kept.top;
    picture.frames.push_back(MakeAreaFrame(std::move(frame->pixels), key, frame->delayMs));
    return picture;
}

}  // namespace

std::optional<ObjectPicture> DecodeObjectPicture(std::span<const std::uint8_t> bytes,
                                                 std::int32_t transparent,
                                                 std::optional<Rect> shown) {
    try {
        return Decode(bytes, transparent, shown);
    } catch (const std::bad_alloc&) {
        // Frames of a large screen may not find their memory: the object gets no picture.
        return std::nullopt;
    }
}

}  // namespace qrlogo
