/*
 * Builds icon and cursor files with the test fixtures and checks what DecodePicture makes of them
 * and what RenderPicture shows. The cases cover which directory entry is chosen, how the mask and
 * colour table become transparent and expanded ARGB pixels, when a 32-bit image's own alpha wins
 * over the mask, PNG entries inside the directory, and a table of damaged files that must give no
 * picture. Expected pixels are listed top row first, while the rows handed to MakeIconDib run
 * bottom row first.
 */
#include <gtest/gtest.h>

#include "decode/decode_picture.h"
#include "tests/decode/fixtures.h"
#include "tests/qr/png_builder.h"

namespace qrlogo {
namespace {

using test::Bytes;
using test::IconEntry;

// A 24-bit icon image of one colour (blue, green, red) with an all-opaque mask.
Bytes SolidIconImage(int width, int height, std::array<std::uint8_t, 3> bgr) {
    // One byte row per image row, each the three colour bytes repeated width times, so a 2-wide
    // row holds 6 bytes.
    std::vector<Bytes> colour(static_cast<std::size_t>(height));
    for (Bytes& row : colour) {
        for (int x = 0; x < width; ++x) row.insert(row.end(), bgr.begin(), bgr.end());
    }
    // Mask rows carry one bit a pixel rounded up to whole bytes, so widths 1 to 8 take one byte
    // and 9 to 16 take two; every bit is zero.
    const std::vector<Bytes> mask(static_cast<std::size_t>(height), Bytes((width + 7) / 8, 0));
    return test::MakeIconDib(width, height, 24, {}, colour, mask);
}

// An entry qualifies when it is 32 wide and declares 16 or more colours; with none qualifying, the
// last entry is taken. In the third case the 32-wide entry declares 15 and the other is 24 wide,
// so the last, 24, wins; in the second, a count of 0 never qualifies, so the last, 16, wins.
TEST(Icon, ChoosesTheFirst32WideEntryOfAtLeast16ColoursElseTheLast) {
    struct Case {
        const char* name;
        std::vector<IconEntry> entries;
        int expectedWidth;
    };
    // Entries are square and solid red (blue 0, green 0, red 255); the side goes through a byte
    // cast into the directory's width and height.
    const auto entry = [](int side, std::uint8_t colours) {
        return IconEntry{static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(side), colours,
                         SolidIconImage(side, side, {0, 0, 255})};
    };
    const Case cases[] = {
        {"16 colours at 32 beside true colour at 48", {entry(48, 0), entry(32, 16)}, 32},
        {"only 256-colour and true-colour entries", {entry(32, 0), entry(48, 0), entry(16, 0)}, 16},
        {"15 colours do not qualify", {entry(32, 15), entry(24, 16)}, 24},
        {"the first qualifying entry wins", {entry(16, 16), entry(32, 16), entry(32, 255)}, 32},
        {"one entry", {entry(20, 0)}, 20},
    };
    for (const Case& c : cases) {
        // Each case runs as an icon (type 1) and as a cursor (type 2), and both must pick the same
        // entry.
        for (const int type : {1, 2}) {
            const auto picture = DecodePicture(test::MakeIconFile(type, c.entries));
            ASSERT_TRUE(picture) << "case: " << c.name << ", type " << type;
            EXPECT_EQ(picture->kind, PictureKind::Icon) << "case: " << c.name;
            EXPECT_EQ(picture->width, c.expectedWidth) << "case: " << c.name;
            EXPECT_EQ(picture->height, c.expectedWidth) << "case: " << c.name;
        }
    }
}

TEST(Icon, MaskMakesPixelsTransparentAndPalettesExpand) {
    // 2 x 2, 4 bits: bottom row indices 1 2, top row 3 0; the mask (bottom row first) marks the
    // bottom-right and top-left pixels transparent.
    const std::vector<std::array<std::uint8_t, 4>> table = {
        {0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    // A 4-bit image indexes 16 colours, so the four real entries are padded with black to a full
    // table before the image is built.
    auto fullTable = table;
    fullTable.resize(16, {0, 0, 0, 0});
    // Each colour row is one byte holding two pixels, high nibble first.
    const Bytes image =
        test::MakeIconDib(2, 2, 4, fullTable, {{0x12}, {0x30}}, {{0b0100'0000}, {0b1000'0000}});
    const auto picture = DecodePicture(test::MakeIconFile(1, {{2, 2, 16, image}}));
    ASSERT_TRUE(picture);
    const PixelBuffer shown = RenderPicture(*picture);
    // Table entries are in blue, green, red order, so top-left index 3 renders as blue with alpha
    // 0, top-right index 0 as opaque black, bottom-left index 1 as opaque red and bottom-right
    // index 2 as green with alpha 0.
    EXPECT_EQ(shown.pixels, (std::vector<std::uint32_t>{Argb(0, 0, 255, 0), Argb(0, 0, 0, 255),
                                                        Argb(255, 0, 0, 255), Argb(0, 255, 0, 0)}));
    // The decoded mask keeps one byte a pixel, 1 for transparent, in the same top-down order as
    // the rendered pixels.
    EXPECT_EQ(picture->icon.mask, (Bytes{1, 0, 0, 1}));
}

TEST(Icon, ThirtyTwoBitImagesCarryTheirOwnAlphaUnlessItIsAllZero) {
    const std::vector<Bytes> mask = {{0b1000'0000}};
    // Samples run blue, green, red, alpha. With a nonzero alpha present, 0x80 and 0 are kept as
    // they are and the mask bit on the first pixel has no effect.
    const Bytes withAlpha = test::MakeIconDib(2, 1, 32, {}, {{1, 2, 3, 0x80, 4, 5, 6, 0}}, mask);
    // Alpha is 0 throughout, so the mask decides instead: its bit makes the first pixel
    // transparent and leaves the second opaque.
    const Bytes withoutAlpha = test::MakeIconDib(2, 1, 32, {}, {{1, 2, 3, 0, 4, 5, 6, 0}}, mask);
    const auto a = DecodePicture(test::MakeIconFile(1, {{2, 1, 0, withAlpha}}));
    const auto b = DecodePicture(test::MakeIconFile(1, {{2, 1, 0, withoutAlpha}}));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(RenderPicture(*a).pixels,
              (std::vector<std::uint32_t>{Argb(3, 2, 1, 0x80), Argb(6, 5, 4, 0)}));
    EXPECT_EQ(RenderPicture(*b).pixels,
              (std::vector<std::uint32_t>{Argb(3, 2, 1, 0), Argb(6, 5, 4, 255)}));
}

TEST(Icon, PngEntryDecodesAtItsOwnSize) {
    const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};
    // The directory's width and height of 0 leave the size to the PNG itself, 3 x 1, and its RGBA
    // samples, alpha 128 and 0 included, come through unchanged.
    const auto picture =
        DecodePicture(test::MakeIconFile(1, {{0, 0, 0, test::MakePng(3, 1, rgba)}}));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 1);
    EXPECT_EQ(RenderPicture(*picture).pixels,
              (std::vector<std::uint32_t>{Argb(255, 0, 0, 255), Argb(0, 255, 0, 128),
                                          Argb(0, 0, 255, 0)}));
}

TEST(Icon, APngEntrysTransparentGreyBeyondItsBitDepthMarksNoPixel) {
    // 1-bit grey, samples 1 and 0; the tRNS grey 255 cannot occur at that depth. libpng would
    // cut it to 1 bit and make the white pixel transparent.
    test::PngLayout layout;
    layout.width = 2;
    layout.bitDepth = 1;
    layout.colourType = 0;
    layout.transparency = {0x00, 0xFF};
    layout.rows = {{0b10'000000}};
    const auto picture = DecodePicture(test::MakeIconFile(1, {{0, 0, 0, test::BuildPng(layout)}}));
    ASSERT_TRUE(picture);
    // Both samples render as plain white and black and the mask stays clear, since no 1-bit sample
    // can equal the transparent grey.
    EXPECT_EQ(RenderPicture(*picture).pixels,
              (std::vector<std::uint32_t>{Argb(255, 255, 255), Argb(0, 0, 0)}));
    EXPECT_EQ(picture->icon.mask, (Bytes{0, 0}));
}

TEST(Icon, RefusesBrokenFilesAndImages) {
    const Bytes good = SolidIconImage(2, 2, {1, 2, 3});
    // Sixteen bits a pixel is refused even though both rows of four bytes and both mask rows are
    // present.
    Bytes sixteenBit = test::MakeIconDib(2, 2, 16, {}, {Bytes(4, 0), Bytes(4, 0)}, {{0}, {0}});
    Bytes compressed = good;
    compressed[16] = 1;  // compression field of the bitmap header
    Bytes pastEnd = test::MakeIconFile(1, {{2, 2, 0, good}});
    // The file header is 6 bytes, and each 16-byte directory entry holds its image size at byte 8
    // and its image offset at byte 12, as in the ICO layout.
    pastEnd[6 + 12] += 1;  // the entry's offset moves its image one byte past the end
    Bytes wrapping = test::MakeIconFile(1, {{2, 2, 0, good}});
    for (int i = 0; i < 4; ++i) wrapping[6 + 8 + i] = 0xFF;  // size 0xFFFFFFFF: offset + size wraps
    Bytes tooManyEntries = test::MakeIconFile(1, {{2, 2, 0, good}});
    // Byte 4 is the low byte of the entry count, so the directory alone would need 200 entries of
    // 16 bytes after the 6-byte header.
    tooManyEntries[4] = 200;  // 200 entries claimed, one present
    const Bytes truncatedImage(good.begin(), good.end() - 1);
    Bytes oddHeight = good;
    oddHeight[8] = 1;  // a doubled height of 1 leaves no rows
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"16 bpp image", test::MakeIconFile(1, {{2, 2, 0, sixteenBit}})},
        {"compressed image", test::MakeIconFile(1, {{2, 2, 0, compressed}})},
        {"image past the end", pastEnd},
        {"offset plus size wraps", wrapping},
        {"directory longer than the file", tooManyEntries},
        {"image shorter than its rows and mask",
         test::MakeIconFile(1, {{2, 2, 0, truncatedImage}})},
        {"height of one row", test::MakeIconFile(1, {{2, 2, 0, oddHeight}})},
        {"empty image", test::MakeIconFile(1, {{2, 2, 0, {}}})},
        {"PNG entry cut short", test::MakeIconFile(1, {{0, 0, 0,
                                                        [] {
                                                            Bytes png =
                                                                test::MakePng(2, 2, Bytes(16, 7));
                                                            // Cutting 20 bytes off a valid 2 x 2 PNG leaves an
                                                            // entry that starts as a PNG but cannot finish
                                                            // decoding.
                                                            png.resize(png.size() - 20);
                                                            return png;
                                                        }()}})},
    };
    // Every case must give an empty result rather than a picture.
    for (const Case& c : cases) EXPECT_FALSE(DecodePicture(c.file)) << "case: " << c.name;
}

}  // namespace
}  // namespace qrlogo
