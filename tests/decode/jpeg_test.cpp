/*
 * Encodes synthetic gradients and flat fields as JPEG with the fixtures, then checks that
 * DecodePicture returns colour pictures close to the source samples, refuses streams that are cut
 * short or carry damaged markers, and limits how many progressive scans a file may make it run.
 * Tolerances are per sample because the coding is lossy.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "decode/decode_picture.h"
#include "tests/decode/fixtures.h"

namespace qrlogo {
namespace {

using test::Bytes;

// Interleaved samples, row by row, each x * 6 + y * 3 + c * 20 kept to its low byte: at x 2, y 1,
// c 1 that is 35, and larger images wrap, so x 31, y 31, c 2 gives 319 - 256 = 63.
Bytes Gradient(int width, int height, int components) {
    Bytes b(static_cast<std::size_t>(width) * height * components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                b[(static_cast<std::size_t>(y) * width + x) * components + c] =
                    static_cast<std::uint8_t>(x * 6 + y * 3 + c * 20);
            }
        }
    }
    return b;
}

TEST(Jpeg, GreyBecomesEqualChannelsAndColourStaysClose) {
    const Bytes grey = Gradient(16, 8, 1);
    const auto g = DecodePicture(test::MakeJpeg(16, 8, 1, grey));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->kind, PictureKind::Colour);
    // One grey sample becomes three RGB bytes, so the buffer is exactly three times the source.
    ASSERT_EQ(g->rgb.size(), grey.size() * 3);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        EXPECT_EQ(g->rgb[i * 3], g->rgb[i * 3 + 1]) << "pixel " << i;
        EXPECT_EQ(g->rgb[i * 3], g->rgb[i * 3 + 2]) << "pixel " << i;
        EXPECT_NEAR(g->rgb[i * 3], grey[i], 8) << "pixel " << i;
    }
    // 17 x 9 is not a multiple of the 8-pixel block, so the partial edge blocks must be cropped to
    // the stated size.
    const Bytes colour = Gradient(17, 9, 3);
    const auto c = DecodePicture(test::MakeJpeg(17, 9, 3, colour, 100));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->width, 17);
    EXPECT_EQ(c->height, 9);
    ASSERT_EQ(c->rgb.size(), colour.size());
    for (std::size_t i = 0; i < colour.size(); ++i)
        EXPECT_NEAR(c->rgb[i], colour[i], 12) << "sample " << i;
}

TEST(Jpeg, TruncatedOrCorruptDataGivesNoPicture) {
    const Bytes good = test::MakeJpeg(32, 32, 3, Gradient(32, 32, 3));
    ASSERT_TRUE(DecodePicture(good));
    Bytes noFrame = good;
    // Turn the frame header marker into an unknown one, leaving no frame before the scan.
    for (std::size_t i = 2; i + 1 < noFrame.size(); ++i) {
        if (noFrame[i] == 0xFF && noFrame[i + 1] == 0xC0) {
            noFrame[i + 1] = 0xCC;
            break;
        }
    }
    Bytes badTable = good;
    // i + 4 skips the DHT marker and its two-byte length to reach the first table's class and
    // number byte.
    for (std::size_t i = 2; i + 4 < badTable.size(); ++i) {
        if (badTable[i] == 0xFF && badTable[i + 1] == 0xC4) {
            badTable[i + 4] = 0x7F;  // Huffman table class and number out of range
            break;
        }
    }
    struct Case {
        const char* name;
        Bytes file;
    };
    // Half the bytes ends inside the entropy-coded data; the six-byte file is a start marker, an
    // end marker and two zeros, with no image between.
    const Case cases[] = {
        {"cut in the middle of the scan",
         Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"only the start marker", Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0, 0}},
        {"no frame header", noFrame},
        {"bad Huffman table", badTable},
    };
    for (const Case& c : cases) EXPECT_FALSE(DecodePicture(c.file)) << "case: " << c.name;
}

// Each scan passes over every block of its components however few bytes it holds, so scans
// are allowed only as far as the file's size pays for their work, and only so many.
TEST(Jpeg, ScansBeyondWhatTheFilePaysForGiveNoPicture) {
    const Bytes flatGrey(std::size_t{1024} * 1024, 0x80);
    const Bytes flatColour(std::size_t{1024} * 1024 * 3, 0x80);
    struct Case {
        const char* name;
        Bytes file;
        bool picture;
    };
    // Two scans fit at 1024 x 1024 while 2,400 do not; at 16 x 16, 200 pass and 300 fail, which
    // puts the boundary for that size between those counts.
    const Case cases[] = {
        {"libjpeg's progression of a flat grey 1024x1024",
         test::MakeJpeg(1024, 1024, 1, flatGrey, 95, true), true},
        {"libjpeg's progression of a flat colour 1024x1024",
         test::MakeJpeg(1024, 1024, 3, flatColour, 95, true), true},
        {"DC and AC scans of 1024x1024", test::MakeManyScanJpeg(1024, 2), true},
        {"2,400 scans of 1024x1024", test::MakeManyScanJpeg(1024, 2400), false},
        {"200 scans of 16x16", test::MakeManyScanJpeg(16, 200), true},
        {"300 scans of 16x16", test::MakeManyScanJpeg(16, 300), false},
    };
    for (const Case& c : cases) {
        // The file size goes into the message so a failing case shows how many bytes were meant to
        // pay for its scans.
        EXPECT_EQ(DecodePicture(c.file).has_value(), c.picture)
            << "case: " << c.name << " (" << c.file.size() << " bytes)";
    }
}

}  // namespace
}  // namespace qrlogo
