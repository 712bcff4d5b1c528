#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/pixel_buffer.h"
#include "decode/picture.h"

namespace qrlogo {

// Recognises a picture file by its first six bytes (never by a name) and decodes it: BMP,
// JPEG, icon, cursor, GIF and PCX. Anything unrecognised, truncated, corrupt, unsupported,
// beyond the size limits or without the memory it needs gives none.
std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes);

// The picture at its own full size as the logo box draws it before stretching: alpha 0 where
// an icon is transparent and 255 elsewhere; a GIF's logical screen, white where its first
// image does not cover it, with that image drawn over it without transparency. Empty when
// there is no memory for it.
PixelBuffer RenderPicture(const Picture& picture);

}  // namespace qrlogo
