#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decode/area_frame.h"

namespace qrlogo {

// Decodes picture bytes into an object picture as SetObjectPicture does, by their first
// bytes: a GIF (its first frame composed onto a fully transparent canvas; the area never
// plays the others) or a PNG through the area's own decoders, anything else through
// DecodePicture as one opaque frame (an icon drawn over white first). The frame gets the
// colour key `transparent` asks for (see ColourKeyFor; -2 takes the top-left pixel of the
// whole picture). It keeps only the part `shown` of the picture (in the picture's own
// coordinates; all of it when not given), and no frame at all when that part is empty. None
// when nothing decodes or the frame cannot get its memory.
std::optional<ObjectPicture> DecodeObjectPicture(std::span<const std::uint8_t> bytes,
                                                 std::int32_t transparent,
                                                 std::optional<Rect> shown = std::nullopt);

}  // namespace qrlogo
