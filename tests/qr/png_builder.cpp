/*
 * Builds PNG byte streams from a PngLayout for tests. The output is the signature, an IHDR from
 * the layout's fields, the optional PLTE, tRNS and bKGD payloads in that order, then one IDAT of
 * zlib-compressed scanlines and an empty IEND. Each chunk is written as its length, type, payload
 * and a CRC over type and payload. Rows go out unfiltered behind a zero filter byte, and
 * interlaced layouts are first reordered into the seven Adam7 passes.
 */
#include "tests/qr/png_builder.h"

#include <zlib.h>

#include <array>
#include <string_view>

namespace qrlogo::test {
namespace {

// Most significant byte first, as PNG stores integers: 13 becomes 00 00 00 0D.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, std::string_view type,
              const std::vector<std::uint8_t>& payload) {
    PutU32(out, static_cast<std::uint32_t>(payload.size()));
    // The CRC covers the type and the payload but not the length, so it starts where the type was
    // appended.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), payload.begin(), payload.end());
    PutU32(out, static_cast<std::uint32_t>(
                    crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt))));
}

// Samples per pixel by colour type; grey (0) and palette (3) both fall through to 1.
int Channels(std::uint8_t colourType) {
    switch (colourType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

// The filtered scanlines (filter type 0) of the image, pass by pass when interlaced.
std::vector<std::uint8_t> Scanlines(const PngLayout& layout) {
    std::vector<std::uint8_t> raw;
    if (!layout.interlaced) {
        for (const auto& row : layout.rows) {
            raw.push_back(0);
            raw.insert(raw.end(), row.begin(), row.end());
        }
        return raw;
    }
    struct Pass {
        std::uint32_t x0, y0, dx, dy;
    };
    constexpr std::array<Pass, 7> kAdam7 = {{{0, 0, 8, 8},
                                             {4, 0, 8, 8},
                                             {0, 4, 4, 8},
                                             {2, 0, 4, 4},
                                             {0, 2, 2, 4},
                                             {1, 0, 2, 2},
                                             {0, 1, 1, 2}}};
    // Bytes per pixel: 8-bit RGB gives 3 * 8 / 8 = 3, and 16-bit RGB gives 6. Depths below 8 would
    // round to 0 here, which is why interlacing needs 8 or 16.
    const std::size_t pixelBytes =
        static_cast<std::size_t>(Channels(layout.colourType)) * layout.bitDepth / 8;
    for (const Pass& pass : kAdam7) {
        if (pass.x0 >= layout.width) continue;  // a pass with no columns has no rows either
        // A pass that starts below the last row gets no rows from this loop; for a 1 x 1 image
        // only the first pass writes anything.
        for (std::uint32_t y = pass.y0; y < layout.height; y += pass.dy) {
            raw.push_back(0);
            for (std::uint32_t x = pass.x0; x < layout.width; x += pass.dx) {
                const auto* pixel = layout.rows[y].data() + x * pixelBytes;
                raw.insert(raw.end(), pixel, pixel + pixelBytes);
            }
        }
    }
    return raw;
}

}  // namespace

std::vector<std::uint8_t> BuildPng(const PngLayout& layout) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    PutU32(header, layout.width);
    PutU32(header, layout.height);
    header.push_back(layout.bitDepth);
    header.push_back(layout.colourType);
    header.push_back(0);  // compression: deflate
    header.push_back(0);  // filter method 0
    header.push_back(layout.interlaced ? 1 : 0);
    PutChunk(out, "IHDR", header);
    // Each optional chunk is written only when its payload is non-empty, with PLTE before tRNS and
    // bKGD as PNG requires.
    if (!layout.palette.empty()) PutChunk(out, "PLTE", layout.palette);
    if (!layout.transparency.empty()) PutChunk(out, "tRNS", layout.transparency);
    if (!layout.background.empty()) PutChunk(out, "bKGD", layout.background);
    const std::vector<std::uint8_t> raw = Scanlines(layout);
    // compress writes the zlib stream that IDAT holds; compressBound sizes the buffer, and
    // packedSize shrinks to the bytes actually written.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

// Splits 0xRRGGBB into bytes, so 0xCC0000 gives 204, 0, 0 for each pixel, and repeats the same row
// h times.
std::vector<std::uint8_t> SolidRgbPng(std::uint32_t w, std::uint32_t h, std::uint32_t rgb) {
    PngLayout layout;
    layout.width = w;
    layout.height = h;
    std::vector<std::uint8_t> row;
    for (std::uint32_t x = 0; x < w; ++x) {
        row.insert(row.end(),
                   {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb)});
    }
    layout.rows.assign(h, row);
    return BuildPng(layout);
}

}  // namespace qrlogo::test
