#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tests/support/qr_decode.h"

namespace qrlogo::test {

// The payload of the QR code that zbar finds in 0xAARRGGBB pixels (rows from the top): byte for
// byte, or as zbar shows it by default (UTF-8, converted from the set the code's designator
// names or, without one, the set zbar guesses); none when it finds none.
std::optional<std::string> DecodeQrWithZbar(std::span<const std::uint32_t> argb, int width,
                                            int height, QrPayload payload = QrPayload::Bytes);

}  // namespace qrlogo::test
