/*
 * Parses GIF bytes into a GifFile. It reads the screen header and the global colour table, then
 * loops over blocks. Each extension block may set a GraphicControl, which the next image takes and
 * which is then reset. Each image block is read, LZW-decoded into index rows and de-interlaced if
 * needed. One ImageBudget limits the pixels of all images together, and a single scratch vector is
 * reused for the sub-block data of every block. GifImageColours and GifImageOnCanvas supply
 * colours and clipping to the frame composers.
 */
#include "decode/gif.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/pixel_buffer.h"
#include "decode/byte_reader.h"
#include "decode/gif_lzw.h"
#include "decode/limits.h"

namespace qrlogo {
namespace {

// This is the 6-byte signature plus the 7-byte logical screen descriptor.
constexpr std::size_t kHeaderSize = 13;
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::size_t kMostIndicesPerLzwByte = 4 * kMaxLzwCodes;

// The settings a graphic control extension gives the image that follows it.
struct GraphicControl {
    // -1 means no transparent index. DecodeGif resets the whole struct after each image, so the
    // settings apply to one image only.
    int transparentIndex = -1;
    int disposal = 0;
    int delayCentiseconds = 0;
};

std::optional<std::vector<GifColour>> ReadColourTable(ByteReader& reader, int sizeBits) {
    // The 3-bit size field n gives 2 << n entries of 3 bytes each. Field 0 gives 2 entries and
    // field 7 gives 256 entries, which is 768 bytes.
    const std::size_t entries = std::size_t{2} << sizeBits;
    const auto bytes = reader.Bytes(entries * 3);
    if (!bytes) return std::nullopt;
    std::vector<GifColour> table(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        table[i] = GifColour{(*bytes)[i * 3], (*bytes)[i * 3 + 1], (*bytes)[i * 3 + 2]};
    }
    return table;
}

// Reads sub-blocks up to their zero terminator, appending their bytes to `data`.
bool ReadSubBlocks(ByteReader& reader, std::vector<std::uint8_t>* data) {
    for (;;) {
        const auto size = reader.U8();
        if (!size) return false;
        // A zero size ends the blocks. A missing size byte or a short block fails instead.
        if (*size == 0) return true;
        const auto block = reader.Bytes(*size);
        if (!block) return false;
        if (data) data->insert(data->end(), block->begin(), block->end());
    }
}

bool ReadExtension(ByteReader& reader, GraphicControl& control,
                   std::vector<std::uint8_t>& scratch) {
    const auto label = reader.U8();
    if (!label) return false;
    // Clearing first leaves only this extension's bytes in scratch.
    scratch.clear();
    if (!ReadSubBlocks(reader, &scratch)) return false;
    // A graphic control block holds packed flags, a little-endian delay and a transparent index.
    // Packed 0x09 gives disposal 2, with the transparency flag set. Other labels, or a block
    // shorter than 4 bytes, are read and leave control unchanged.
    if (*label == kGraphicControlLabel && scratch.size() >= 4) {
        const std::uint8_t packed = scratch[0];
        control.disposal = packed >> 2 & 7;
        control.delayCentiseconds = scratch[1] | scratch[2] << 8;
        control.transparentIndex = (packed & 1) ? scratch[3] : -1;
    }
    return true;
}

// Rows of an interlaced image come in four passes: every 8th row from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
void Deinterlace(std::vector<std::uint8_t>& indices, std::size_t width, std::size_t height) {
    std::vector<std::uint8_t> ordered(indices.size());
    constexpr std::array<std::size_t, 4> kStart = {0, 4, 2, 1};
    constexpr std::array<std::size_t, 4> kStep = {8, 8, 4, 2};
    const std::uint8_t* src = indices.data();
    for (std::size_t pass = 0; pass < 4; ++pass) {
        // src walks the rows in the order they were stored. With height 5, the passes place rows
        // 0, 4, 2, then 1 and 3, which uses all 5 stored rows.
        for (std::size_t y = kStart[pass]; y < height; y += kStep[pass], src += width) {
            std::memcpy(ordered.data() + y * width, src, width);
        }
    }
    indices.swap(ordered);
}

struct ImageBudget {
    // One budget is shared by all images of a file.
    std::size_t pixelsLeft = kMaxGifTotalPixels;
};

std::optional<GifImage> ReadImage(ByteReader& reader, const GifFile& file,
                                  const GraphicControl& control, ImageBudget& budget,
                                  std::vector<std::uint8_t>& scratch) {
    const auto left = reader.U16LE();
    const auto top = reader.U16LE();
    const auto width = reader.U16LE();
    const auto height = reader.U16LE();
    const auto packed = reader.U8();
    if (!left || !top || !width || !height || !packed) return std::nullopt;
    const auto pixels = PicturePixels(*width, *height);
    // An image that passes the remaining budget fails, which ends DecodeGif's loop while keeping
    // the earlier images.
    if (!pixels || *pixels > budget.pixelsLeft) return std::nullopt;

    GifImage image;
    image.left = *left;
    image.top = *top;
    image.width = *width;
    image.height = *height;
    image.transparentIndex = control.transparentIndex;
    image.disposal = control.disposal;
    image.delayCentiseconds = control.delayCentiseconds;
    if (*packed & 0x80) {
        auto local = ReadColourTable(reader, *packed & 7);
        if (!local) return std::nullopt;
        image.colourTable = std::move(*local);
    } else {
        // This may be empty when the file has no global table. GifImageColours then gives grey
        // levels.
        image.colourTable = file.globalTable;
    }
    const auto minimumCodeSize = reader.U8();
    if (!minimumCodeSize) return std::nullopt;
    scratch.clear();
    if (!ReadSubBlocks(reader, &scratch)) return std::nullopt;
    // Every code is at least two bits wide and stands for at most 4096 indices, so data that
    // could not fill the image even at that rate is refused before the indices are allocated.
    if (*pixels / kMostIndicesPerLzwByte > scratch.size()) return std::nullopt;
    image.indices.resize(*pixels);
    if (!DecodeGifLzw(scratch, *minimumCodeSize, image.indices)) return std::nullopt;
    // Flag 0x40 marks an interlaced image.
    if (*packed & 0x40) Deinterlace(image.indices, *width, *height);
    // The budget is charged only once an image has fully decoded.
    budget.pixelsLeft -= *pixels;
    return image;
}

}  // namespace

std::optional<GifFile> DecodeGif(std::span<const std::uint8_t> bytes) {
    if (bytes.size() <= kHeaderSize) return std::nullopt;
    // Reading starts just past the 6-byte signature.
    ByteReader reader(bytes, 6);  // the signature was recognised by the caller's test
    GifFile file;
    const auto screenWidth = reader.U16LE();
    const auto screenHeight = reader.U16LE();
    const auto packed = reader.U8();
    const auto background = reader.U8();
    // The skipped byte is the pixel aspect ratio.
    if (!screenWidth || !screenHeight || !packed || !background || !reader.Skip(1))
        return std::nullopt;
    if (!PicturePixels(*screenWidth, *screenHeight)) return std::nullopt;
    file.screenWidth = *screenWidth;
    file.screenHeight = *screenHeight;
    file.backgroundIndex = *background;
    if (*packed & 0x80) {
        auto global = ReadColourTable(reader, *packed & 7);
        if (!global) return std::nullopt;
        file.globalTable = std::move(*global);
    }

    ImageBudget budget;
    GraphicControl control;
    std::vector<std::uint8_t> scratch;
    std::size_t afterFirstImage = 0;
    while (file.images.size() < kMaxGifImages) {
        const auto introducer = reader.U8();
        // A zero byte ends reading, just as the trailer does.
        if (!introducer || *introducer == kTrailer || *introducer == 0) break;
        if (*introducer == kExtensionIntroducer) {
            if (!ReadExtension(reader, control, scratch)) break;
        } else if (*introducer == kImageSeparator) {
            auto image = ReadImage(reader, file, control, budget, scratch);
            if (!image) break;
            file.images.push_back(std::move(*image));
            // The position is recorded only once, so still measures what follows the first image.
            if (file.images.size() == 1) afterFirstImage = reader.Position();
            control = GraphicControl{};
        } else {
            break;
        }
    }
    if (file.images.empty()) return std::nullopt;
    // A one-image file that ends with its trailer leaves 1 byte and is still. Any further
    // extension or image makes it not still.
    file.still = bytes.size() - afterFirstImage <= 1;
    return file;
}

std::array<std::uint32_t, 256> GifImageColours(const GifImage& image) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        if (image.colourTable.empty()) {
            // With no table, index 7 shows 0xFF070707.
            colours[i] = Argb(level, level, level);
        } else if (i < image.colourTable.size()) {
            const GifColour& c = image.colourTable[i];
            colours[i] = Argb(c.r, c.g, c.b);
        } else {
            colours[i] = Argb(0, 0, 0);
        }
    }
    return colours;
}

Rect GifImageOnCanvas(const GifImage& image, int canvasWidth, int canvasHeight) {
    // For example, an image at left 90 and 20 wide on a canvas 100 wide keeps x 90 to 99, which is
    // 10 wide.
    return Rect{image.left, image.top, image.width, image.height}.Intersected(
        Rect{0, 0, canvasWidth, canvasHeight});
}

}  // namespace qrlogo
