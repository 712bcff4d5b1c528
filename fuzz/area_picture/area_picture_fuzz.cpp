// Feeds arbitrary bytes to the QR display area's decoding (its own PNG and GIF decoders, then
// DecodePicture), with each colour-key mode, whole or cut to an area-sized part, and checks the
// picture it gives is consistent.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "decode/area_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::int32_t transparent = size % 3 == 0 ? -1 : size % 3 == 1 ? -2 : 0x00FFFFFF;
    // Every other input keeps only an area-sized part, placed by the input's length.
    const std::optional<qrlogo::Rect> shown =
        size % 2 == 0 ? std::optional<qrlogo::Rect>()
                      : qrlogo::Rect{static_cast<int>(size % 7) - 3, static_cast<int>(size % 5) - 2,
                                     208, 200};
    const auto picture = qrlogo::DecodeObjectPicture(bytes, transparent, shown);
    if (!picture) return 0;
    if (picture->width <= 0 || picture->height <= 0 || picture->frames.size() > 1) std::abort();
    const qrlogo::Rect whole{0, 0, picture->width, picture->height};
    const qrlogo::Rect kept = shown ? shown->Intersected(whole) : whole;
    if (picture->frames.empty() != kept.IsEmpty()) std::abort();
    for (const qrlogo::AreaFrame& frame : picture->frames) {
        if (picture->frameLeft != kept.left || picture->frameTop != kept.top ||
            frame.pixels.width != kept.width || frame.pixels.height != kept.height ||
            frame.pixels.pixels.size() !=
                static_cast<std::size_t>(kept.width) * static_cast<std::size_t>(kept.height)) {
            std::abort();
        }
    }
    return 0;
}
