/*
 * Writes pixels as a 24-bit bottom-up BMP file image. BmpFileFromPixels checks the buffer first,
 * then writes both headers through LittleEndianWriter, then writes the padded rows.
 * CaptureWindowBitmap takes the window's pixels from the platform layer and passes them on.
 */
#include "capture/snapshot_bitmap.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "base/dib_layout.h"

namespace qrlogo {
namespace {

// The rows start at byte 54, right after the two headers, because there is no colour table.
constexpr std::uint32_t kPixelRowsOffset = kBmpFileHeaderSize + kBitmapInfoHeaderSize;

// Appends little-endian fields to a vector it holds by reference, so it must not outlive that
// vector.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    void U8(std::uint8_t value) { m_bytes.push_back(value); }
    // Low byte first. 0x4D42 is written as 42 4D, the file's "BM" signature.
    void U16(std::uint16_t value) {
        U8(static_cast<std::uint8_t>(value));
        U8(static_cast<std::uint8_t>(value >> 8));
    }
    void U32(std::uint32_t value) {
        U16(static_cast<std::uint16_t>(value));
        U16(static_cast<std::uint16_t>(value >> 16));
    }
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }

private:
    std::vector<std::uint8_t>& m_bytes;
};

}  // namespace

ByteSet BmpFileFromPixels(const PixelBuffer& pixels) {
    if (pixels.IsEmpty()) return {};
    const auto width = static_cast<std::uint64_t>(pixels.width);
    const auto height = static_cast<std::uint64_t>(pixels.height);
    // A mismatched count returns empty, so each row read below holds width pixels.
    if (pixels.pixels.size() != width * height) return {};
    // Rows are rounded up to a multiple of 4 bytes. Width 208 gives 624 bytes and no padding,
    // while width 201 gives 603 bytes padded to 604.
    const std::uint64_t stride = DibStride(width, 24);
    const std::uint64_t imageSize = stride * height;
    // The check is done in 64 bits, so the 32-bit size fields written below cannot wrap.
    if (imageSize > std::numeric_limits<std::uint32_t>::max() - kPixelRowsOffset) return {};
    const auto fileSize = static_cast<std::uint32_t>(kPixelRowsOffset + imageSize);

    std::vector<std::uint8_t> file;
    // The final size is known, so the vector is allocated only once.
    file.reserve(fileSize);
    LittleEndianWriter out(file);
    out.U16(0x4D42);                                 // signature "BM"
    out.U32(fileSize);                               // file size
    out.U16(0);                                      // reserved
    out.U16(0);                                      // reserved
    out.U32(kPixelRowsOffset);                       // offset of the pixel rows
    out.U32(kBitmapInfoHeaderSize);                  // info header size
    out.I32(pixels.width);                           // width
    out.I32(pixels.height);                          // height; positive: rows bottom-up
    out.U16(1);                                      // planes
    out.U16(24);                                     // bits per pixel
    out.U32(0);                                      // compression: none
    out.U32(static_cast<std::uint32_t>(imageSize));  // image size
    out.I32(0);                                      // horizontal pixels per metre
    out.I32(0);                                      // vertical pixels per metre
    out.U32(0);                                      // colours used: no colour table
    out.U32(0);                                      // important colours

    const std::uint64_t padding = stride - 3 * width;
    // A positive height means the file stores the bottom row first.
    for (int y = pixels.height - 1; y >= 0; --y) {
        const std::uint32_t* row = pixels.Row(y);
        for (int x = 0; x < pixels.width; ++x) {
            // BMP stores each pixel as blue, green, red.
            out.U8(BlueOf(row[x]));
            out.U8(GreenOf(row[x]));
            out.U8(RedOf(row[x]));
        }
        for (std::uint64_t i = 0; i < padding; ++i) out.U8(0);
    }
    return ByteSet::FromBytes(file);
}

ByteSet CaptureWindowBitmap(platform::WindowHandle window) {
    // A stale or invalid handle returns empty before any capture is tried.
    if (!platform::IsWindow(window)) return {};
    const auto pixels = platform::CaptureWindowPixels(window);
    if (!pixels) return {};
    return BmpFileFromPixels(*pixels);
}

}  // namespace qrlogo
