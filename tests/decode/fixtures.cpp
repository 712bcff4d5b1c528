/*
 * Builds in-memory BMP, icon and cursor, PNG, GIF, PCX and JPEG files for the decoder tests. The
 * hand-written formats rest on the little-endian writers PutU16 and PutU32. PNG and JPEG go
 * through libpng and libjpeg, which write into memory. Each GIF frame passes its indices through
 * Interlace when asked, then EncodeLzw, and is cut into length-prefixed sub-blocks.
 * MakeManyScanJpeg compresses a two-scan picture, walks its segments with SegmentEnd, and repeats
 * the last scan.
 */
#include "tests/decode/fixtures.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace qrlogo::test {

// Writes the low byte first and drops bits above 16, so 0x1234 becomes 34 12.
void PutU16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Two PutU16 calls, low half first, so 0x11223344 becomes 44 33 22 11.
void PutU32(Bytes& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

namespace {

void PutRowsPadded(Bytes& out, const std::vector<Bytes>& rows) {
    for (const Bytes& row : rows) {
        out.insert(out.end(), row.begin(), row.end());
        // Pads each row to a multiple of 4 bytes; a 5-byte row gets (4 - 1) % 4 = 3 zeros, while
        // the outer % 4 keeps an 8-byte row at 0 rather than 4.
        out.resize(out.size() + (4 - row.size() % 4) % 4, 0);
    }
}

// `size` is both the stored header-size field and the number of bytes written, except that a size
// below 40 still writes all 40 fixed bytes.
void PutInfoHeader(Bytes& out, std::uint32_t size, std::int32_t width, std::int32_t height,
                   int bits, std::uint32_t compression, std::uint32_t coloursUsed) {
    PutU32(out, size);
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(height));
    PutU16(out, 1);  // planes
    PutU16(out, static_cast<std::uint32_t>(bits));
    PutU32(out, compression);
    PutU32(out, 0);     // image size
    PutU32(out, 2835);  // horizontal pixels per metre
    PutU32(out, 2835);  // vertical pixels per metre
    PutU32(out, coloursUsed);
    PutU32(out, 0);  // important colours
    // Larger headers carry masks, colour space and profile fields after these 40 bytes; their
    // content does not matter here, so they are left zero.
    out.resize(out.size() + (size > 40 ? size - 40 : 0), 0);
}

}  // namespace

Bytes MakeBmp(const BmpLayout& layout) {
    Bytes out;
    const std::size_t tableBytes = layout.table.size() * 4;
    // The 14-byte file header, the info header, 4 bytes per table entry and the gap; for example
    // 40 + 2 entries + no gap gives 14 + 40 + 8 = 62.
    const std::size_t dataOffset =
        14 + layout.infoSize + tableBytes + static_cast<std::size_t>(layout.gapAfterTable);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, 0);  // file size, which readers ignore
    PutU32(out, 0);  // reserved
    // The shift changes only the stored field, not where the rows are written. Going through int
    // lets a negative shift point the field before the rows.
    PutU32(out, static_cast<std::uint32_t>(static_cast<int>(dataOffset) + layout.dataOffsetShift));
    PutInfoHeader(out, layout.infoSize, layout.width, layout.height, layout.bits,
                  layout.compression, layout.coloursUsed);
    for (const auto& entry : layout.table) out.insert(out.end(), entry.begin(), entry.end());
    // The gap bytes are 0xEE, so a reader that starts the rows too early sees non-zero values.
    out.resize(out.size() + static_cast<std::size_t>(layout.gapAfterTable), 0xEE);
    PutRowsPadded(out, layout.rows);
    return out;
}

Bytes MakeIconDib(int width, int height, int bits,
                  const std::vector<std::array<std::uint8_t, 4>>& table,
                  const std::vector<Bytes>& colourRows, const std::vector<Bytes>& maskRows) {
    Bytes out;
    // No 14-byte file header, since an icon entry holds a bare DIB. The height is doubled because
    // the mask rows are stacked after the colour rows.
    PutInfoHeader(out, 40, width, height * 2, bits, 0, 0);
    for (const auto& entry : table) out.insert(out.end(), entry.begin(), entry.end());
    PutRowsPadded(out, colourRows);
    PutRowsPadded(out, maskRows);
    return out;
}

Bytes MakeIconFile(int type, const std::vector<IconEntry>& entries) {
    Bytes out;
    PutU16(out, 0);  // reserved
    PutU16(out, static_cast<std::uint32_t>(type));
    PutU16(out, static_cast<std::uint32_t>(entries.size()));
    // The 6-byte directory header plus 16 bytes per entry. With two entries the first image starts
    // at 38 and the second at 38 plus the first image's size.
    std::size_t offset = 6 + 16 * entries.size();
    for (const IconEntry& e : entries) {
        out.push_back(e.widthByte);
        out.push_back(e.heightByte);
        out.push_back(e.colourCount);
        out.push_back(0);  // reserved
        PutU16(out, 1);    // planes (hot spot x of a cursor)
        // Bit count (hot spot y of a cursor): the image's own, as writers fill it in.
        const bool dib = e.image.size() >= 16 && e.image[0] == 40;
        PutU16(out, dib ? static_cast<std::uint32_t>(e.image[14] | e.image[15] << 8) : 32);
        PutU32(out, static_cast<std::uint32_t>(e.image.size()));
        PutU32(out, static_cast<std::uint32_t>(offset));
        offset += e.image.size();
    }
    // Images follow in entry order, which matches the offsets computed above.
    for (const IconEntry& e : entries) out.insert(out.end(), e.image.begin(), e.image.end());
    return out;
}

// Writes 8-bit RGBA without interlacing. `rgba` must hold width * height * 4 bytes, and row y
// starts at y * width * 4.
Bytes MakePng(int width, int height, const Bytes& rgba) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands each encoded chunk to this callback, which appends it to `out` through the io
    // pointer; no flush function is given.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Packs codes least significant bit first. `emit` ORs each code in above the bits already pending
// and flushes whole bytes. With minimum code size 2, clear is 4, end is 5, the first free code is
// 6 and codes start 3 bits wide.
Bytes EncodeLzw(const Bytes& indices, int minimumCodeSize) {
    Bytes out;
    std::uint32_t buffer = 0;
    int bitCount = 0;
    int width = minimumCodeSize + 1;
    const auto emit = [&](int code) {
        buffer |= static_cast<std::uint32_t>(code) << bitCount;
        bitCount += width;
        while (bitCount >= 8) {
            out.push_back(static_cast<std::uint8_t>(buffer));
            buffer >>= 8;
            bitCount -= 8;
        }
    };
    const int clear = 1 << minimumCodeSize;
    int next = clear + 2;
    // Maps a known string's code plus one more index to that string's own code.
    std::map<std::pair<int, int>, int> table;
    emit(clear);
    int prefix = -1;
    for (const std::uint8_t index : indices) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        // The string extended by this index is already known, so the encoder keeps growing it
        // instead of emitting a code.
        if (const auto it = table.find({prefix, index}); it != table.end()) {
            prefix = it->second;
            continue;
        }
        // The longest known string ends here, so its code goes out and the new string gets the
        // next code.
        emit(prefix);
        if (next < 4096) {
            table[{prefix, index}] = next++;
            // The decoder learns each entry one code later, so the width rises one code late.
            if (next > (1 << width) && width < 12) ++width;
        } else {
            // The table is full at 4096 entries, so the clear code goes out at the current width,
            // 12 bits. The pair that found the table full is not added.
            emit(clear);
            table.clear();
            next = clear + 2;
            width = minimumCodeSize + 1;
        }
        prefix = index;
    }
    // Flushes the last pending string. Empty input yields only the clear and end codes.
    if (prefix >= 0) emit(prefix);
    emit(clear + 1);
    // The final partial byte keeps its unused high bits as zero.
    if (bitCount > 0) out.push_back(static_cast<std::uint8_t>(buffer));
    return out;
}

namespace {

// The smallest n with 2 << n at least `entries`, which matches the GIF size field for 2^(n+1)
// entries. It gives 0 for 1 or 2 entries, 1 for 4, 2 for 5, and 7 for 256.
int TableSizeBits(std::size_t entries) {
    int bits = 0;
    while ((std::size_t{2} << bits) < entries) ++bits;
    return bits;
}

void PutTable(Bytes& out, const std::vector<std::array<std::uint8_t, 3>>& table) {
    for (const auto& c : table) out.insert(out.end(), c.begin(), c.end());
    // Pads the table with black entries up to that power of two; 3 entries get one zero entry,
    // which is 3 bytes.
    out.resize(out.size() + ((std::size_t{2} << TableSizeBits(table.size())) - table.size()) * 3,
               0);
}

// Puts display rows into GIF pass order: every 8th row from 0, every 8th from 4, every 4th from 2,
// then every 2nd from 1. For height 10 that is rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
Bytes Interlace(const Bytes& indices, int width, int height) {
    Bytes out;
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass]) {
            out.insert(out.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
        }
    }
    return out;
}

}  // namespace

Bytes MakeGif(const GifLayout& layout) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    PutU16(out, static_cast<std::uint32_t>(layout.width));
    PutU16(out, static_cast<std::uint32_t>(layout.height));
    const bool global = !layout.globalTable.empty();
    // Bit 7 flags a global table and the low 3 bits give its size; the colour-resolution and sort
    // bits stay zero.
    out.push_back(
        static_cast<std::uint8_t>(global ? 0x80 | TableSizeBits(layout.globalTable.size()) : 0));
    out.push_back(0);  // background index
    out.push_back(0);  // aspect ratio
    if (global) PutTable(out, layout.globalTable);
    for (const GifFrame& f : layout.frames) {
        if (f.control) {
            // Extension introducer, graphic control label and a block size of 4.
            out.insert(out.end(), {0x21, 0xF9, 4});
            out.push_back(
                static_cast<std::uint8_t>(f.disposal << 2 | (f.transparentIndex >= 0 ? 1 : 0)));
            PutU16(out, static_cast<std::uint32_t>(f.delay));
            out.push_back(
                static_cast<std::uint8_t>(f.transparentIndex >= 0 ? f.transparentIndex : 0));
            out.push_back(0);
        }
        out.push_back(0x2C);
        PutU16(out, static_cast<std::uint32_t>(f.left));
        PutU16(out, static_cast<std::uint32_t>(f.top));
        PutU16(out, static_cast<std::uint32_t>(f.width));
        PutU16(out, static_cast<std::uint32_t>(f.height));
        const bool local = !f.localTable.empty();
        out.push_back(static_cast<std::uint8_t>(
            (local ? 0x80 | TableSizeBits(f.localTable.size()) : 0) | (f.interlaced ? 0x40 : 0)));
        if (local) PutTable(out, f.localTable);
        // Fixed at 8 whatever the table size, so codes start 9 bits wide and any index up to 255
        // can be encoded.
        const int minimumCodeSize = 8;
        out.push_back(minimumCodeSize);
        const Bytes data = EncodeLzw(
            f.interlaced ? Interlace(f.indices, f.width, f.height) : f.indices, minimumCodeSize);
        // Cuts the stream into sub-blocks of at most 255 bytes, each after its length byte; 600
        // bytes become 255, 255 and 90. The zero byte after them ends the image data.
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - at);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        out.push_back(0);
    }
    // The trailer can be left off, so that files ending straight after the last image can be
    // tested.
    if (layout.trailer) out.push_back(0x3B);
    return out;
}

Bytes MakePcx(int version, int bits, int planes, int width, int height, int bytesPerLine,
              const std::vector<Bytes>& lines, const Bytes& palette) {
    // Manufacturer byte, version, encoding 1 for run-length, then bits per pixel per plane.
    Bytes out = {0x0A, static_cast<std::uint8_t>(version), 1, static_cast<std::uint8_t>(bits)};
    PutU16(out, 0);                                       // left
    PutU16(out, 0);                                       // top
    // The right and bottom fields are inclusive coordinates, hence width - 1 and height - 1.
    PutU16(out, static_cast<std::uint32_t>(width - 1));   // right
    PutU16(out, static_cast<std::uint32_t>(height - 1));  // bottom
    PutU16(out, 72);                                      // horizontal resolution
    PutU16(out, 72);                                      // vertical resolution
    // Puts the plane count at offset 65 and bytes per line at 66 and 67; the resize below
    // zero-fills the rest of the 128-byte header.
    out.resize(out.size() + 48 + 1, 0);                   // 16-colour palette, reserved
    out.push_back(static_cast<std::uint8_t>(planes));
    PutU16(out, static_cast<std::uint32_t>(bytesPerLine));
    out.resize(128, 0);
    // Each line is encoded on its own, so runs never cross from one line into the next.
    for (const Bytes& line : lines) {
        for (std::size_t i = 0; i < line.size();) {
            std::size_t run = 1;
            while (i + run < line.size() && line[i + run] == line[i] && run < 63) ++run;
            // A lone byte below 0xC0 goes out as itself. A run, or any byte from 0xC0 up, needs a
            // count byte: three 05 bytes give C3 05, and a single C8 gives C1 C8.
            if (run > 1 || line[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
            out.push_back(line[i]);
            i += run;
        }
    }
    if (!palette.empty()) {
        // The 0C byte marks the 256-colour palette that follows the image data.
        out.push_back(0x0C);
        out.insert(out.end(), palette.begin(), palette.end());
    }
    return out;
}

namespace {

// A JPEG of the rows `rowAt(y)` gives, compressed with libjpeg's defaults at `quality`, then
// `configure` for anything else (a progressive or hand-written scan script).
template <typename RowAt, typename Configure>
Bytes CompressJpeg(int width, int height, int components, int quality, RowAt rowAt,
                   Configure configure) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // With the standard error manager, a libjpeg error ends the process instead of returning.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates `buffer` and sets `size` when compression finishes; the bytes are copied
    // out before `free`.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set first. The quality
    // and `configure` come after it so that the defaults do not overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    configure(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // JSAMPROW is a non-const pointer, although the samples are only read from.
        auto* row = const_cast<JSAMPROW>(rowAt(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Where the segment that starts at `at` (a marker) ends: after its length for a header
// segment, after its entropy-coded data for a scan.
std::size_t SegmentEnd(const Bytes& jpeg, std::size_t at) {
    // The big-endian length counts itself but not the 2 marker bytes; FF DB 00 43 ends at at + 2 +
    // 67.
    const std::size_t header = at + 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    if (jpeg[at + 1] != 0xDA) return header;
    std::size_t end = header;
    // Inside scan data an FF is followed by a stuffed 00 or by the next marker.
    while (!(jpeg[end] == 0xFF && jpeg[end + 1] != 0x00)) ++end;
    return end;
}

}  // namespace

Bytes MakeJpeg(int width, int height, int components, const Bytes& samples, int quality,
               bool progressive) {
    return CompressJpeg(
        width, height, components, quality,
        [&](JDIMENSION y) { return samples.data() + std::size_t{y} * width * components; },
        [&](jpeg_compress_struct& cinfo) {
            if (progressive) jpeg_simple_progression(&cinfo);
        });
}

Bytes MakeManyScanJpeg(int side, int scans) {
    static const jpeg_scan_info script[] = {
        {1, {0}, 0, 0, 0, 0},   // DC, every coefficient bit
        {1, {0}, 1, 63, 0, 0},  // AC, all zero in a flat picture: end-of-band runs only
    };
    // Every scan line is the same mid-grey row, so the picture is flat.
    const Bytes row(static_cast<std::size_t>(side), 0x80);
    const Bytes twoScans = CompressJpeg(
        side, side, 1, 75, [&](JDIMENSION) { return row.data(); },
        [](jpeg_compress_struct& cinfo) {
            // Setting a scan script that splits DC from AC gives a progressive file with exactly
            // these two scans.
            cinfo.scan_info = script;
            cinfo.num_scans = 2;
        });

    // The last scan before the end marker is the AC scan; its Huffman table stays defined, so
    // the scan alone can be repeated.
    std::size_t at = 2, lastScan = 0;
    while (twoScans[at + 1] != 0xD9) {
        if (twoScans[at + 1] == 0xDA) lastScan = at;
        at = SegmentEnd(twoScans, at);
    }
    const Bytes acScan(twoScans.begin() + static_cast<std::ptrdiff_t>(lastScan),
                       twoScans.begin() + static_cast<std::ptrdiff_t>(at));
    Bytes out(twoScans.begin(), twoScans.begin() + static_cast<std::ptrdiff_t>(at));
    // Two scans are already in `out`, so `scans` below 3 adds no copies, and larger values add
    // scans - 2.
    for (int i = 2; i < scans; ++i) out.insert(out.end(), acScan.begin(), acScan.end());
    // `out` stopped before the end marker, so EOI is written again after the copies.
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

}  // namespace qrlogo::test
