/*
 * Decodes one image from an icon file into top-first 0xAARRGGBB pixels and a per-pixel
 * transparency mask. Data that starts with the PNG signature goes to the PNG decoder; anything
 * else is read as an uncompressed bitmap. The bitmap path reads the information header and checks
 * the size against the picture limits and the size asked for. It then checks that the colour
 * table, colour rows and AND mask all end within the data before any row is read. After the pixels
 * are read, alpha and mask are made to agree: a 32-bit image with any nonzero alpha sets the mask,
 * and every other image takes its alpha from the mask.
 */
#include "decode/icon_image.h"

#include <array>

#include "base/pixel_buffer.h"
#include "decode/byte_reader.h"
#include "decode/dib.h"
#include "decode/limits.h"
#include "decode/png.h"
#include "decode/sniff.h"

namespace qrlogo {
namespace {

// Asking 0 by 0 accepts any size; otherwise only an exact match passes, so a 48 by 48 image asked
// for at 32 by 32 gives false.
bool SizeAsked(int width, int height, int askedWidth, int askedHeight) {
    return (askedWidth == 0 && askedHeight == 0) || (askedWidth == width && askedHeight == height);
}

struct DibHeader {
    std::uint32_t headerSize;
    std::int32_t width;
    std::int32_t height;  // the colour rows alone
    int bitCount;
    std::uint32_t coloursUsed;
};

std::optional<DibHeader> ReadDibHeader(ByteReader& reader) {
    const auto headerSize = reader.U32LE();
    const auto width = reader.I32LE();
    // The height counts the colour rows and the AND mask rows together.
    const auto doubledHeight = reader.I32LE();
    const auto planes = reader.U16LE();
    const auto bitCount = reader.U16LE();
    const auto compression = reader.U32LE();
    // Image size, horizontal and vertical resolution.
    if (!headerSize || !width || !doubledHeight || !planes || !bitCount || !compression ||
        !reader.Skip(12)) {
        return std::nullopt;
    }
    const auto coloursUsed = reader.U32LE();
    if (!coloursUsed || !reader.Skip(4)) return std::nullopt;  // important colours
    // Only uncompressed bitmaps are accepted, and the header must be at least the information
    // header's size, since the colour table is taken to start where the header ends.
    if (*headerSize < kBitmapInfoHeaderSize || *compression != 0) return std::nullopt;
    // Integer halving of the stored height: 64 gives 32 colour rows.
    return DibHeader{*headerSize, *width, *doubledHeight / 2, *bitCount, *coloursUsed};
}

// The colour of pixel x of a colour row; 32-bit pixels keep their fourth byte as alpha.
std::uint32_t DibPixel(const std::uint8_t* row, std::size_t x, int bitCount,
                       const std::array<PaletteColour, 256>& palette) {
    if (bitCount <= 8) {
        const PaletteColour& c = palette[DibIndex(row, x, bitCount)];
        return Argb(c.r, c.g, c.b);
    }
    // 24-bit pixels take three bytes and 32-bit pixels four, stored blue, green, red first.
    const std::uint8_t* p = row + x * static_cast<std::size_t>(bitCount / 8);
    return Argb(p[2], p[1], p[0], bitCount == 32 ? p[3] : 255);
}

std::optional<IconImage> IconFromDib(std::span<const std::uint8_t> image, int askedWidth,
                                     int askedHeight) {
    ByteReader reader(image);
    const auto header = ReadDibHeader(reader);
    if (!header || header->headerSize > image.size()) return std::nullopt;
    if (!PicturePixels(header->width, header->height) ||
        !SizeAsked(header->width, header->height, askedWidth, askedHeight)) {
        return std::nullopt;
    }
    const int bitCount = header->bitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
        return std::nullopt;
    }

    std::uint64_t tableEntries = 0;
    if (bitCount <= 8) {
        // A zero count means a full table for the depth: 2, 16 or 256 entries. For 24 and 32 bits
        // no table is read, so the colour rows start right after the header.
        tableEntries = header->coloursUsed != 0 ? header->coloursUsed : 1u << bitCount;
        if (tableEntries > 256) return std::nullopt;
    }
    const auto tableEnd = EndWithin(header->headerSize, tableEntries * 4, image.size());
    if (!tableEnd) return std::nullopt;
    const std::array<PaletteColour, 256> palette =
        ReadDibPalette(image.subspan(header->headerSize, *tableEnd - header->headerSize));

    const auto w = static_cast<std::size_t>(header->width);
    const auto rows = static_cast<std::size_t>(header->height);
    const std::size_t colourStride = DibStride(w, bitCount);
    const std::size_t maskStride = DibStride(w, 1);
    // The mask has its own 1-bit stride whatever the colour depth. Both areas must lie inside the
    // data before pointers into them are made.
    const auto colourEnd = EndWithin(*tableEnd, std::uint64_t{colourStride} * rows, image.size());
    if (!colourEnd || !EndWithin(*colourEnd, std::uint64_t{maskStride} * rows, image.size())) {
        return std::nullopt;
    }

    IconImage icon;
    icon.width = header->width;
    icon.height = header->height;
    icon.pixels.resize(w * rows);
    icon.mask.resize(w * rows);
    const std::uint8_t* colourRows = image.data() + *tableEnd;
    const std::uint8_t* maskRows = image.data() + *colourEnd;
    bool anyAlpha = false;
    // Both the colour rows and the mask rows are stored bottom row first.
    for (std::size_t y = 0; y < rows; ++y) {
        // Row y from the top is stored row rows - 1 - y; with 32 rows, y = 0 reads stored row 31.
        const std::uint8_t* colourRow = colourRows + (rows - 1 - y) * colourStride;
        const std::uint8_t* maskRow = maskRows + (rows - 1 - y) * maskStride;
        std::uint32_t* pixels = icon.pixels.data() + y * w;
        std::uint8_t* mask = icon.mask.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            pixels[x] = DibPixel(colourRow, x, bitCount, palette);
            anyAlpha = anyAlpha || (bitCount == 32 && AlphaOf(pixels[x]) != 0);
            mask[x] = DibIndex(maskRow, x, 1);
        }
    }
    // A 32-bit image carries its own alpha; one whose alpha bytes are all zero was made for
    // drawing through the mask alone, as older icons are.
    const bool ownAlpha = bitCount == 32 && anyAlpha;
    for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
        if (ownAlpha) {
            icon.mask[i] = AlphaOf(icon.pixels[i]) == 0 ? 1 : 0;
        } else {
            // Keeps the colour and sets alpha 0 where the mask bit is 1, and 255 where it is 0.
            icon.pixels[i] = (icon.pixels[i] & 0x00FFFFFFu) | (icon.mask[i] ? 0u : 0xFF000000u);
        }
    }
    return icon;
}

std::optional<IconImage> IconFromPng(std::span<const std::uint8_t> image, int askedWidth,
                                     int askedHeight) {
    // The asked size goes to the PNG decoder as a required size, so a mismatch is refused there.
    std::optional<PngPicture> png = DecodePng(
        image, PngReadOptions{.requiredWidth = askedWidth, .requiredHeight = askedHeight});
    if (!png) return std::nullopt;
    IconImage icon;
    icon.width = png->pixels.width;
    icon.height = png->pixels.height;
    icon.pixels = std::move(png->pixels.pixels);
    icon.mask.resize(icon.pixels.size());
    for (std::size_t i = 0; i < icon.pixels.size(); ++i)
        icon.mask[i] = AlphaOf(icon.pixels[i]) == 0;
    return icon;
}

}  // namespace

std::optional<IconImage> DecodeIconImage(std::span<const std::uint8_t> image, int width,
                                         int height) {
    if (HasPngSignature(image)) return IconFromPng(image, width, height);
    return IconFromDib(image, width, height);
}

}  // namespace qrlogo
