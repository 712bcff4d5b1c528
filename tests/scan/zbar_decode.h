#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qrlogo::test {

// The payload of the QR code that zbar finds in 0xAARRGGBB pixels (rows from the top), byte
// for byte; none when it finds none.
std::optional<std::string> DecodeQrWithZbar(std::span<const std::uint32_t> argb, int width,
                                            int height);

}  // namespace qrlogo::test
