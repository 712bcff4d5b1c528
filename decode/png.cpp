#include "decode/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "decode/byte_reader.h"
#include "decode/limits.h"

namespace qrlogo {
namespace {

// What the header says, read while libpng may still jump out.
struct PngFacts {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasBackground = false;
    std::uint8_t background[3] = {};  // red, green, blue at 8 bits
};

void ReadThroughByteReader(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<ByteReader*>(png_get_io_ptr(png));
    const auto bytes = reader->Bytes(length);
    if (!bytes) png_error(png, "read past the end");
    std::memcpy(out, bytes->data(), length);
}

void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// The bKGD colour at 8 bits per channel, read from the untransformed image's terms.
void ReadBackground(png_structp png, png_infop info, PngFacts& facts) {
    png_color_16p colour = nullptr;
    if (!png_get_bKGD(png, info, &colour) || !colour) return;
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        if (!png_get_PLTE(png, info, &palette, &count) || colour->index >= count) return;
        facts.background[0] = palette[colour->index].red;
        facts.background[1] = palette[colour->index].green;
        facts.background[2] = palette[colour->index].blue;
    } else {
        const auto to8 = [depth](unsigned v) -> std::uint8_t {
            if (depth == 16) return static_cast<std::uint8_t>(v >> 8);
            const unsigned top = (1u << depth) - 1;
            return static_cast<std::uint8_t>((v & top) * 255 / top);
        };
        if (colourType & PNG_COLOR_MASK_COLOR) {
            facts.background[0] = to8(colour->red);
            facts.background[1] = to8(colour->green);
            facts.background[2] = to8(colour->blue);
        } else {
            facts.background[0] = facts.background[1] = facts.background[2] = to8(colour->gray);
        }
    }
    facts.hasBackground = true;
}

// A tRNS colour that no sample of the image's depth can take marks no pixel, but libpng
// would cut it to the depth and make the wrong pixels transparent.
bool TransparencyIsUnreachable(png_structp png, png_infop info) {
    png_color_16p colour = nullptr;
    if (!png_get_tRNS(png, info, nullptr, nullptr, &colour) || !colour) return false;
    const int colourType = png_get_color_type(png, info);
    const unsigned top = (1u << png_get_bit_depth(png, info)) - 1;
    const bool unreachable = (colourType == PNG_COLOR_TYPE_GRAY && colour->gray > top) ||
                             (colourType == PNG_COLOR_TYPE_RGB &&
                              (colour->red > top || colour->green > top || colour->blue > top));
    return unreachable;
}

bool SizeRequired(const PngReadOptions& options, std::uint32_t width, std::uint32_t height) {
    if (options.requiredWidth == 0 && options.requiredHeight == 0) return true;
    return std::int64_t{options.requiredWidth} == width &&
           std::int64_t{options.requiredHeight} == height;
}

// Reads the image as 0xAARRGGBB words into `pixels`, with `rows` pointing into it. Both live
// in the caller's frame and no object with a destructor lives in this one, so libpng's
// longjmp out of any call below is safe.
bool ReadPng(ByteReader* reader, const PngReadOptions* options, PngFacts* facts,
             std::vector<std::uint32_t>* pixels, std::vector<png_bytep>* rows) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_set_read_fn(png, reader, ReadThroughByteReader);
    png_read_info(png, info);
    facts->width = png_get_image_width(png, info);
    facts->height = png_get_image_height(png, info);
    if (!PicturePixels(facts->width, facts->height) ||
        !SizeRequired(*options, facts->width, facts->height)) {
        png_error(png, "picture too large or not of the size asked for");
    }
    // Deflate packs at most about 1032 bytes into one, so a header claiming rows the data
    // could never hold is refused before the pixels are allocated.
    constexpr std::size_t kMostDeflateExpansion = 1032;
    const std::size_t fileSize = reader->Position() + reader->Remaining();
    if ((png_get_rowbytes(png, info) + 1) * facts->height / kMostDeflateExpansion > fileSize) {
        png_error(png, "more rows than the data could hold");
    }
    ReadBackground(png, info, *facts);

    if (TransparencyIsUnreachable(png, info)) {
        png_set_invalid(png, info, PNG_INFO_tRNS);
        png_set_expand_gray_1_2_4_to_8(png);  // the same expansion without the tRNS colour
    } else {
        png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    }
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);  // blue, green, red, alpha in memory: 0xAARRGGBB words
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{facts->width} * 4) {
        png_error(png, "unexpected row layout");
    }

    // Without memory for the rows the decode ends through libpng's error path like any other
    // failure; the jump is not taken from inside the handler.
    bool allocated = true;
    try {
        pixels->resize(std::size_t{facts->width} * facts->height);
        rows->resize(facts->height);
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) png_error(png, "out of memory");
    for (std::uint32_t y = 0; y < facts->height; ++y) {
        (*rows)[y] = reinterpret_cast<png_bytep>(pixels->data() + std::size_t{y} * facts->width);
    }
    png_read_image(png, rows->data());
    if (options->readToEnd) png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

std::optional<PngPicture> DecodePng(std::span<const std::uint8_t> bytes,
                                    const PngReadOptions& options) {
    ByteReader reader(bytes);
    PngFacts facts;
    std::vector<std::uint32_t> pixels;
    std::vector<png_bytep> rows;
    if (!ReadPng(&reader, &options, &facts, &pixels, &rows)) return std::nullopt;
    PngPicture picture;
    picture.pixels.width = static_cast<int>(facts.width);
    picture.pixels.height = static_cast<int>(facts.height);
    picture.pixels.pixels = std::move(pixels);
    if (facts.hasBackground) {
        picture.background = Argb(facts.background[0], facts.background[1], facts.background[2]);
    }
    return picture;
}

}  // namespace qrlogo
