// Decodes every BMP, icon, cursor, GIF, JPEG and PCX file of the shared corpus and compares the
// result with the reference decodes recorded beside it. Where this program differs from the
// reference decoder on purpose, the file is named below with the reason.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "decode/decode_picture.h"
#include "tests/decode/reference_image.h"
#include "tests/support/whole_file.h"

namespace qrlogo {
namespace {

using nlohmann::json;

// Files the reference reads that this program refuses on purpose, each with its reason.
constexpr std::string_view kCompressed = "compressed rows or bit fields";
constexpr std::string_view kOs2Header = "an OS/2 information header";
constexpr std::string_view kSixteenBits = "16 bits a pixel";
constexpr std::string_view kOffsetInTable = "pixel data starting inside the colour table";
constexpr std::string_view kShortImage = "an icon image shorter than its header";
constexpr std::string_view kNotSniffed = "not recognised by its first bytes";
const std::map<std::string, std::string_view> kRefusedHereOnly = {
    {"bmp/bmpsuite/b/badrle.bmp", kCompressed},
    {"bmp/bmpsuite/b/badrle4.bmp", kCompressed},
    {"bmp/bmpsuite/b/badrle4bis.bmp", kCompressed},
    {"bmp/bmpsuite/b/badrle4ter.bmp", kCompressed},
    {"bmp/bmpsuite/b/badrlebis.bmp", kCompressed},
    {"bmp/bmpsuite/b/badrleter.bmp", kCompressed},
    {"bmp/bmpsuite/b/rletopdown.bmp", kCompressed},
    {"bmp/bmpsuite/g/pal4rle.bmp", kCompressed},
    {"bmp/bmpsuite/g/pal8os2.bmp", kOs2Header},
    {"bmp/bmpsuite/g/pal8rle.bmp", kCompressed},
    {"bmp/bmpsuite/g/rgb16-565.bmp", kCompressed},
    {"bmp/bmpsuite/g/rgb16-565pal.bmp", kCompressed},
    {"bmp/bmpsuite/g/rgb16.bmp", kSixteenBits},
    {"bmp/bmpsuite/g/rgb16bfdef.bmp", kCompressed},
    {"bmp/bmpsuite/g/rgb32bfdef.bmp", kCompressed},
    {"bmp/bmpsuite/q/pal4rlecut.bmp", kCompressed},
    {"bmp/bmpsuite/q/pal4rletrns.bmp", kCompressed},
    {"bmp/bmpsuite/q/pal8os2-hs.bmp", kOs2Header},
    {"bmp/bmpsuite/q/pal8os2-sz.bmp", kOs2Header},
    {"bmp/bmpsuite/q/pal8os2sp.bmp", kOs2Header},
    {"bmp/bmpsuite/q/pal8rlecut.bmp", kCompressed},
    {"bmp/bmpsuite/q/pal8rletrns.bmp", kCompressed},
    {"bmp/bmpsuite/q/rgb16faketrns.bmp", kSixteenBits},
    {"bmp/bmpsuite/q/rgb32-xbgr.bmp", kCompressed},
    {"bmp/bmpsuite/q/rgba16-5551.bmp", kCompressed},
    {"bmp/bmpsuite/q/rgba32-1.bmp", kCompressed},
    {"bmp/pillow/hopper_rle8.bmp", kCompressed},
    {"bmp/pillow/hopper_rle8_grayscale.bmp", kCompressed},
    {"bmp/pillow/hopper_rle8_row_overflow.bmp", kCompressed},
    {"bmp/pillow/mmap_error.bmp", kOffsetInTable},
    {"bmp/pillow/rgb32bf-abgr.bmp", kCompressed},
    {"bmp/pillow/rgb32bf-rgba.bmp", kCompressed},
    {"ico/pillow/mask_1.cur", kShortImage},
    {"ico/pillow/mask_L.cur", kShortImage},
    {"pcx/pillow/p_4_planes.pcx", kNotSniffed},
    {"pcx/pillow/pil184.pcx", kNotSniffed},
};

// Files the reference refuses that this program reads, by the rules it follows.
const std::set<std::string> kReadHereOnly = {
    "bmp/bmpsuite/b/badwidth.bmp",         // a negative width counts by its absolute value
    "bmp/bmpsuite/q/pal8oversizepal.bmp",  // a table longer than 256 entries is read as far as
                                           // indices reach
};
// Files whose colours are ours to choose: indices beyond the colour table show black.
const std::set<std::string> kSizeOnly = {"bmp/bmpsuite/b/pal8badindex.bmp"};

struct Reference {
    std::string png;
    int left = 0, top = 0;
    bool opaqueOnWhite = false;  // a GIF image: drawn without transparency over a white screen
};

Reference ReferenceOf(const json& record) {
    const std::string file = record["file"];
    if (file.starts_with("gif/")) {
        const json& first = record["images"][0];
        return {first["png"], first["left"], first["top"], true};
    }
    if (file.starts_with("ico/"))
        return {record["entries"][record["chosen_entry"].get<std::size_t>()]["png"]};
    return {record["reference"]["png"]};
}

// The reference drawn as this program shows the file.
PixelBuffer Expected(const json& record, const Reference& reference, const PixelBuffer& image,
                     const PixelBuffer& ours) {
    if (!reference.opaqueOnWhite) {
        PixelBuffer expected = image;
        // The reference shows rows stored top first the right way up; here they come out upside
        // down.
        if (record["file"].get<std::string>().starts_with("bmp/") &&
            record["header"].value("height", 0) < 0) {
            for (int y = 0; y < expected.height; ++y) {
                std::copy_n(image.Row(image.height - 1 - y), image.width, expected.Row(y));
            }
        }
        return expected;
    }
    PixelBuffer canvas(ours.width, ours.height, Argb(255, 255, 255));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int cx = reference.left + x, cy = reference.top + y;
            if (cx < canvas.width && cy < canvas.height)
                canvas.At(cx, cy) = image.At(x, y) | 0xFF000000u;
        }
    }
    return canvas;
}

int LargestDifference(const PixelBuffer& a, const PixelBuffer& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = std::abs(static_cast<int>(a.pixels[i] >> shift & 0xFF) -
                                   static_cast<int>(b.pixels[i] >> shift & 0xFF));
            largest = std::max(largest, d);
        }
    }
    return largest;
}

TEST(Conformance, CorpusMatchesTheReferenceDecodes) {
    const std::string corpus = test::CorpusFolder();
    if (corpus.empty()) GTEST_SKIP() << "no shared image corpus in this checkout";
    std::ifstream indexFile(corpus + "/reference/index.json");
    const json index = json::parse(indexFile);
    int compared = 0, refused = 0;
    for (const json& record : index) {
        const std::string file = record["file"];
        if (file.starts_with("png/")) continue;  // the QR area decodes PNG itself
        const auto picture = DecodePicture(test::ReadWholeFile(corpus + "/" + file));
        const auto refusedHere = kRefusedHereOnly.find(file);
        const bool referenceRefused =
            record["reference"]["status"] != "ok" && !kReadHereOnly.count(file);
        if (refusedHere != kRefusedHereOnly.end() || referenceRefused) {
            EXPECT_FALSE(picture) << file << ": expected no picture ("
                                  << (referenceRefused ? "the reference refuses it"
                                                       : refusedHere->second)
                                  << ")";
            ++refused;
            continue;
        }
        ASSERT_TRUE(picture) << file << ": expected a picture";
        const PixelBuffer ours = RenderPicture(*picture);
        if (kReadHereOnly.count(file) || kSizeOnly.count(file)) {
            EXPECT_EQ(ours.width, std::abs(record["header"]["width"].get<int>())) << file;
            EXPECT_EQ(ours.height, std::abs(record["header"]["height"].get<int>())) << file;
            continue;
        }
        const Reference reference = ReferenceOf(record);
        const auto image = test::ReadPngFile(corpus + "/reference/" + reference.png);
        ASSERT_TRUE(image) << file << ": reference image " << reference.png;
        const PixelBuffer expected = Expected(record, reference, *image, ours);
        ASSERT_EQ(ours.width, expected.width) << file;
        ASSERT_EQ(ours.height, expected.height) << file;
        // JPEG decoders may round their colour conversion differently by a step or two.
        const int tolerance = file.starts_with("jpeg/") ? 2 : 0;
        EXPECT_LE(LargestDifference(ours, expected), tolerance) << file;
        ++compared;
    }
    EXPECT_GT(compared, 100);
    EXPECT_GT(refused, 20);
}

}  // namespace
}  // namespace qrlogo
