#pragma once

#include <cstdint>
#include <span>

namespace qrlogo {

enum class PictureFormat { Unknown, Bmp, Jpeg, Icon, Gif, Pcx, Png };

// Recognises a picture file by its first bytes, never by a name. BMP, JPEG, icon, cursor, GIF
// and PCX are told by their first six bytes, tested in a fixed order, so fewer bytes are never
// recognised; PNG by its eight-byte signature.
PictureFormat SniffPicture(std::span<const std::uint8_t> bytes);

// Whether the bytes start with the PNG signature.
bool HasPngSignature(std::span<const std::uint8_t> bytes);

}  // namespace qrlogo
