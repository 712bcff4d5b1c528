/*
 * Tests the layout arithmetic, the QR encoder's limits and the PNG renderer. LayOutPicture cases
 * fix the whole-pixel module size and the offset of the code for a module count, margin and width;
 * EncodeQr cases check the largest inputs that fit and how a smallest version is honoured;
 * RenderQrPng output is read as a PNG, checked pixel by pixel and decoded back to its data.
 */
#include "service/picture.h"

#include <gtest/gtest.h>

#include "service/qr_encode.h"
#include "tests/service/png_facts.h"
#include "tests/support/qr_decode.h"

namespace qrlogo::service {
namespace {

TEST(LayOutPicture, WholePixelModulesCentredInTheQuietZone) {
    struct Case {
        int modules, margin, width;
        int moduleSize, codeStart;
    };
    // Worked numbers: 21 modules plus a margin of 2 on each side is 25 across; 200 / 25 gives 8
    // pixels a module with nothing left, and the code starts 2 * 8 = 16 in. For 177 plus 20 = 197
    // across, 2000 / 197 gives 10, leaving 30, so 15 + 2 * 10... with margin 10 the start is 15 +
    // 100 = 115.
    const Case cases[] = {
        {21, 2, 200, 8, 16},       // 25 modules across, no leftover
        {25, 2, 200, 6, 25},       // 29 across: 26 left over, 13 on each side
        {29, 2, 200, 6, 13},       // 33 across: 2 left over
        {21, 0, 21, 1, 0},         // the smallest picture
        {21, 2, 26, 1, 2},         // 1 odd pixel left over goes right and bottom
        {177, 10, 2000, 10, 115},  // version 40, widest quiet zone, widest picture
    };
    for (const Case& c : cases) {
        const Outcome<PictureLayout> layout = LayOutPicture(c.modules, c.margin, c.width);
        const auto* laidOut = std::get_if<PictureLayout>(&layout);
        ASSERT_NE(laidOut, nullptr) << "case: " << c.modules << "/" << c.margin << "/" << c.width;
        EXPECT_EQ(laidOut->moduleSize, c.moduleSize) << "case: " << c.modules << "/" << c.width;
        EXPECT_EQ(laidOut->codeStart, c.codeStart) << "case: " << c.modules << "/" << c.width;
    }
    // 24 pixels cannot give 25 modules across even one pixel each.
    const Outcome<PictureLayout> tooSmall = LayOutPicture(21, 2, 24);
    ASSERT_TRUE(std::holds_alternative<Failure>(tooSmall));
    EXPECT_EQ(std::get<Failure>(tooSmall).error, ServiceError::WidthTooSmall);
}

// Encodes with no smallest version and no designator. On failure the EXPECT records it and an
// empty matrix comes back, so the caller's size check fails instead of throwing.
QrMatrix Encoded(std::string_view data, EcLevel level) {
    Outcome<QrMatrix> encoded = EncodeQr(data, level, 0, Designator::None);
    EXPECT_TRUE(std::holds_alternative<QrMatrix>(encoded));
    return std::holds_alternative<QrMatrix>(encoded) ? std::get<QrMatrix>(encoded) : QrMatrix{};
}

TEST(EncodeQr, CapacityEndsAtVersion40) {
    // 177 modules is the size of version 40 (17 + 4 * 40); 7089 digits and 2953 bytes at level L,
    // and 1273 bytes at H, are the most that version holds.
    EXPECT_EQ(Encoded(std::string(7089, '1'), EcLevel::L).size, 177);     // digits
    EXPECT_EQ(Encoded(std::string(2953, '\xe9'), EcLevel::L).size, 177);  // bytes
    EXPECT_EQ(Encoded(std::string(1273, '\xe9'), EcLevel::H).size, 177);
    for (const std::string& tooLong : {std::string(7090, '1'), std::string(2954, '\xe9')}) {
        const Outcome<QrMatrix> encoded = EncodeQr(tooLong, EcLevel::L, 0, Designator::None);
        ASSERT_TRUE(std::holds_alternative<Failure>(encoded)) << "case: " << tooLong.size();
        EXPECT_EQ(std::get<Failure>(encoded).error, ServiceError::TextTooLong);
    }
}

TEST(EncodeQr, ASmallestVersionGivesThatVersionOrALargerOne) {
    EXPECT_EQ(Encoded("short", EcLevel::H).size, 21);
    // A smallest version of 40 forces the largest symbol even for five bytes, while a smallest
    // version of 2 below what 500 bytes need gives the same size as no smallest version.
    EXPECT_EQ(std::get<QrMatrix>(EncodeQr("short", EcLevel::H, 40, Designator::None)).size, 177);
    EXPECT_EQ(
        std::get<QrMatrix>(EncodeQr(std::string(500, 'x'), EcLevel::H, 2, Designator::None)).size,
        Encoded(std::string(500, 'x'), EcLevel::H).size);
}

TEST(RenderQrPng, TwoColourPaletteOfExactlyTheAskedSize) {
    struct Case {
        const char* name;
        int width;
        int margin;
        Rgb background, foreground;
    };
    // The cases cover the tool's own request, a width of 333 that leaves an odd pixel over with no
    // quiet zone, and the widest picture.
    const Case cases[] = {
        {"the tool's request", 200, 2, {0xff, 0xff, 0xff}, {0xcc, 0, 0}},
        {"odd leftover, no quiet zone", 333, 0, {0xff, 0xff, 0xcc}, {0, 0x33, 0x66}},
        {"widest", 2000, 10, {0xff, 0xff, 0xff}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        RenderParameters parameters;
        parameters.data = "https://example.com/qrlogo?id=42";
        parameters.width = c.width;
        parameters.margin = c.margin;
        parameters.background = c.background;
        parameters.foreground = c.foreground;
        const Outcome<std::string> rendered = RenderQrPng(parameters);
        ASSERT_TRUE(std::holds_alternative<std::string>(rendered)) << "case: " << c.name;
        const std::string& png = std::get<std::string>(rendered);

        const std::optional<test::PngFacts> facts = test::ReadPngFacts(png);
        ASSERT_TRUE(facts) << "case: " << c.name;
        EXPECT_EQ(facts->width, static_cast<std::uint32_t>(c.width)) << "case: " << c.name;
        EXPECT_EQ(facts->height, static_cast<std::uint32_t>(c.width)) << "case: " << c.name;
        // PNG colour type 3 is indexed colour; with a bit depth of 1 each pixel picks one of
        // exactly two palette entries.
        EXPECT_EQ(facts->colourType, 3) << "case: " << c.name;
        EXPECT_EQ(facts->bitDepth, 1) << "case: " << c.name;
        EXPECT_EQ(facts->palette, (std::vector<Rgb>{c.background, c.foreground}))
            << "case: " << c.name;
        EXPECT_FALSE(facts->hasTransparency) << "case: " << c.name;

        const std::optional<test::RgbImage> image =
            test::DecodePngToRgb({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
        ASSERT_TRUE(image) << "case: " << c.name;
        EXPECT_TRUE(test::HasWholePixelModules(*image, c.margin, c.background, c.foreground))
            << "case: " << c.name;
        // The data must decode back unchanged from the rendered picture.
        EXPECT_EQ(test::DecodeQrFromPng(png), parameters.data) << "case: " << c.name;
    }
}

}  // namespace
}  // namespace qrlogo::service
