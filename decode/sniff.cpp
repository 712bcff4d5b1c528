/*
 * Names a picture's format from its leading bytes alone. Each check is a fixed prefix compare. The
 * icon and cursor forms also need a nonzero little-endian count in bytes 4 and 5. PCX is known by
 * a version byte no higher than 5 with encoding 1 and 8 bits, or by the exact 0A 03 01 01 start.
 */
#include "decode/sniff.h"

#include <algorithm>
#include <initializer_list>

namespace qrlogo {
namespace {

// False when the bytes are shorter than the prefix, so std::equal never reads past the end.
bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

bool HasPngSignature(std::span<const std::uint8_t> bytes) {
    return StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
}

PictureFormat SniffPicture(std::span<const std::uint8_t> bytes) {
    if (HasPngSignature(bytes)) return PictureFormat::Png;
    if (bytes.size() < 6) return PictureFormat::Unknown;
    // Bytes 4 and 5 read little-endian, e.g. 02 01 gives 2 + 256 = 258; only the icon and cursor
    // tests use it.
    const int count = bytes[4] | bytes[5] << 8;
    if (StartsWith(bytes, {0x42, 0x4D})) return PictureFormat::Bmp;
    if (StartsWith(bytes, {0xFF, 0xD8})) return PictureFormat::Jpeg;
    if (StartsWith(bytes, {0x00, 0x00, 0x01, 0x00}) && count > 0) return PictureFormat::Icon;
    if (StartsWith(bytes, {0x00, 0x00, 0x02, 0x00}) && count > 0) {
        return PictureFormat::Icon;  // cursor
    }
    if (StartsWith(bytes, {'G', 'I', 'F', '8', '7', 'a'}) ||
        StartsWith(bytes, {'G', 'I', 'F', '8', '9', 'a'})) {
        return PictureFormat::Gif;
    }
    // Needs bytes 1 to 3, which the six-byte length check above ensures.
    if (bytes[0] == 0x0A && bytes[1] <= 0x05 && bytes[2] == 0x01 && bytes[3] == 0x08) {
        return PictureFormat::Pcx;
    }
    if (StartsWith(bytes, {0x0A, 0x03, 0x01, 0x01})) return PictureFormat::Pcx;
    return PictureFormat::Unknown;
}

}  // namespace qrlogo
