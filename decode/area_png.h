#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/pixel_buffer.h"

namespace qrlogo {

// Decodes PNG bytes (decode/png.h) into 0xTTRRGGBB pixels (T = 255 - alpha), reading the
// file to its end chunk. When the file gives a background colour (bKGD), partly transparent
// pixels are composited over it and the picture becomes opaque. None for anything the PNG
// reader refuses.
std::optional<TransparencyPixels> DecodeAreaPng(std::span<const std::uint8_t> bytes);

}  // namespace qrlogo
