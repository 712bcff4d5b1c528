#include "decode/area_picture.h"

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
    TransparencyPixels pixels = ToTransparency(RenderPicture(picture));
    const std::uint32_t white = Argb(255, 255, 255);
    for (std::uint32_t& p : pixels.pixels) p = BlendPixel(white, p) & 0x00FFFFFF;
    return pixels;
}

struct DecodedFrame {
    TransparencyPixels pixels;
    int delayMs = 0;
};

std::vector<DecodedFrame> DecodeFrames(std::span<const std::uint8_t> bytes) {
    std::vector<DecodedFrame> frames;
    const PictureFormat format = SniffPicture(bytes);
    if (format == PictureFormat::Gif) {
        for (AreaGifFrame& frame : DecodeAreaGif(bytes)) {
            frames.push_back({std::move(frame.pixels), frame.delayMs});
        }
    } else if (format == PictureFormat::Png) {
        if (auto pixels = DecodeAreaPng(bytes)) frames.push_back({std::move(*pixels), 0});
    } else if (const std::optional<Picture> picture = DecodePicture(bytes)) {
        frames.push_back({OpaqueFrame(*picture), 0});
    }
    return frames;
}

std::optional<ObjectPicture> Decode(std::span<const std::uint8_t> bytes, std::int32_t transparent) {
    std::vector<DecodedFrame> frames = DecodeFrames(bytes);
    if (frames.empty() || frames.front().pixels.IsEmpty()) return std::nullopt;
    ObjectPicture picture;
    picture.width = frames.front().pixels.width;
    picture.height = frames.front().pixels.height;
    const std::optional<std::uint32_t> key = ColourKeyFor(transparent, frames.front().pixels);
    for (DecodedFrame& frame : frames) {
        picture.frames.push_back(MakeAreaFrame(std::move(frame.pixels), key, frame.delayMs));
    }
    return picture;
}

}  // namespace

std::optional<ObjectPicture> DecodeObjectPicture(std::span<const std::uint8_t> bytes,
                                                 std::int32_t transparent) {
    try {
        return Decode(bytes, transparent);
    } catch (const std::bad_alloc&) {
        // Frames of a large screen may not find their memory: the object gets no picture.
        return std::nullopt;
    }
}

}  // namespace qrlogo
