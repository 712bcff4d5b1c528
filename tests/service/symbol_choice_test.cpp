#include "service/symbol_choice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/picture.h"
#include "tests/support/qr_decode.h"

namespace qrlogo::service {
namespace {

QrMatrix Chosen(std::string_view data, int width = 200, int margin = kDefaultMargin) {
    Outcome<QrMatrix> encoded = EncodeForLogo({data}, std::nullopt, width, margin);
    EXPECT_TRUE(std::holds_alternative<QrMatrix>(encoded)) << "case: " << data.size();
    return std::holds_alternative<QrMatrix>(encoded) ? std::get<QrMatrix>(encoded) : QrMatrix{};
}

QrMatrix At(std::string_view data, EcLevel level, int version = 0,
            Designator designator = Designator::None) {
    return std::get<QrMatrix>(EncodeQr(data, level, version, designator));
}

// The error correction level the symbol's format information names (its first copy, beside
// the top-left finder pattern), unmasked.
EcLevel LevelOf(const QrMatrix& matrix) {
    unsigned bits = 0;
    const auto put = [&](int bit, int x, int y) { bits |= (matrix.IsDark(x, y) ? 1u : 0u) << bit; };
    for (int i = 0; i <= 5; ++i) put(i, 8, i);
    put(6, 8, 7);
    put(7, 8, 8);
    put(8, 7, 8);
    for (int i = 9; i <= 14; ++i) put(i, 14 - i, 8);
    bits ^= 0x5412;
    constexpr EcLevel kByFormatBits[] = {EcLevel::M, EcLevel::L, EcLevel::H, EcLevel::Q};
    return kByFormatBits[bits >> 13 & 3];
}

// The share of codewords each level can restore, as the QR standard gives it.
double CorrectableShare(EcLevel level) {
    constexpr double kShares[] = {0.07, 0.15, 0.25, 0.30};
    return kShares[static_cast<int>(level)];
}

// What a reader makes of the symbol, drawn two pixels a module in a four-module quiet zone.
std::optional<std::string> ReadBack(const QrMatrix& matrix, test::QrPayload payload) {
    constexpr int kScale = 2, kQuiet = 4;
    const int side = (matrix.size + 2 * kQuiet) * kScale;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(side) * side * 3, 0xFF);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (!matrix.IsDark(x, y)) continue;
            for (int dy = 0; dy < kScale; ++dy) {
                const std::size_t row = static_cast<std::size_t>((y + kQuiet) * kScale + dy) * side;
                for (int dx = 0; dx < kScale; ++dx) {
                    const std::size_t at = (row + (x + kQuiet) * kScale + dx) * 3;
                    rgb[at] = rgb[at + 1] = rgb[at + 2] = 0;
                }
            }
        }
    }
    return test::DecodeQrFromRgb(rgb, side, side, payload);
}

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(LogoCoveredShare, CountsEveryModuleTheScaledBoxTouches) {
    struct Case {
        int modules, margin, width;
        double share;
    };
    const Case cases[] = {
        // 8-pixel modules: the 72 × 32 box touches 10 × 5 of 21 × 21 modules.
        {21, 2, 200, 10.0 * 5 / (21 * 21)},
        // Twice the width, twice the box and the modules: the same share.
        {21, 2, 400, 10.0 * 5 / (21 * 21)},
        // Version 40 at one pixel a module: 73 × 33 of 177 × 177.
        {177, 2, 200, 73.0 * 33 / (177 * 177)},
        // The narrowest picture: a box of 8 × 4 pixels, edges counted, touches 9 × 5 modules.
        {21, 0, 21, 9.0 * 5 / (21 * 21)},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(LogoCoveredShare(c.modules, c.margin, c.width), c.share)
            << "case: " << c.modules << "/" << c.margin << "/" << c.width;
    }
}

// Every text the tool sends, ASCII and Chinese (its UTF-8 beside its GB18030), short and up to
// 2006 bytes, across the capacities of many symbols.
constexpr std::size_t kSentBytes[] = {1,   5,    58,   59,   137,  138,  150,  251,  252,  338,
                                      339, 400,  442,  443,  600,  624,  625,  640,  742,  743,
                                      800, 1051, 1052, 1200, 1351, 1352, 1398, 1400, 1700, 2006};

TEST(EncodeForLogo, EveryTextTheToolSendsReadsBackAndTheLogoHidesLessThanItsLevelCorrects) {
    for (const std::size_t bytes : kSentBytes) {
        const std::string ascii(bytes, 'x');
        const std::string gb18030 = Repeated("\xd6\xd0", (bytes + 1) / 2);
        const std::string utf8 = Repeated("\xe4\xb8\xad", (bytes + 1) / 2);
        struct Form {
            const char* name;
            Outcome<QrMatrix> encoded;
            const std::string& text;
        };
        const Form forms[] = {
            {"ASCII", EncodeForLogo({ascii}, std::nullopt, 200, kDefaultMargin), ascii},
            {"Chinese",
             EncodeForLogo({utf8}, Payload{gb18030, Designator::Gb2312}, 200, kDefaultMargin),
             utf8},
        };
        for (const Form& form : forms) {
            ASSERT_TRUE(std::holds_alternative<QrMatrix>(form.encoded))
                << "case: " << form.name << " " << bytes;
            const QrMatrix& matrix = std::get<QrMatrix>(form.encoded);
            EXPECT_EQ(ReadBack(matrix, test::QrPayload::Text), form.text)
                << "case: " << form.name << " " << bytes;
            const EcLevel level = LevelOf(matrix);
            EXPECT_NE(level, EcLevel::L) << "case: " << form.name << " " << bytes;
            EXPECT_LT(LogoCoveredShare(matrix.size, kDefaultMargin, 200), CorrectableShare(level))
                << "case: " << form.name << " " << bytes;
        }
    }
}

TEST(EncodeForLogo, AShortTextGetsTheStrongestLevel) {
    EXPECT_EQ(LevelOf(Chosen("hello")), EcLevel::H);
}

// Through a phone's camera, modules of 4 pixels read best: bigger ones break apart under a
// screen's moiré and version 1 escapes the WeChat engine; then 3 pixels, then 2, then 1.
TEST(EncodeForLogo, ATextGetsTheModulesPhonesReadBestAmongThoseThatHoldIt) {
    struct Case {
        std::size_t bytes;
        int modulePixels;
    };
    const Case cases[] = {{1, 4},   {58, 4},  {64, 4},  {65, 3},  {251, 3},
                          {252, 2}, {624, 2}, {625, 1}, {2006, 1}};
    for (const Case& c : cases) {
        const QrMatrix matrix = Chosen(std::string(c.bytes, 'x'));
        const Outcome<PictureLayout> layout = LayOutPicture(matrix.size, kDefaultMargin, 200);
        ASSERT_TRUE(std::holds_alternative<PictureLayout>(layout)) << "case: " << c.bytes;
        EXPECT_EQ(std::get<PictureLayout>(layout).moduleSize, c.modulePixels)
            << "case: " << c.bytes;
    }
}

TEST(EncodeForLogo, ChineseTooLongForAReadableUtf8CodeGoesAsItsGb18030Bytes) {
    // 中 is D6D0 in GB2312; 丂 is 8140, a GBK character outside it. Both are three UTF-8 bytes.
    struct Case {
        const char* name;
        std::size_t characters;
        std::string_view gb18030, utf8;
        Designator otherForm;
        bool carriesGb18030;
    };
    const Case cases[] = {
        {"a short text goes as UTF-8", 10, "\xd6\xd0", "\xe4\xb8\xad", Designator::Gb2312, false},
        {"its UTF-8 fits only symbols the logo spoils", 800, "\xd6\xd0", "\xe4\xb8\xad",
         Designator::Gb2312, true},
        {"the longest text the tool sends: no code that reads holds its UTF-8", 1003, "\xd6\xd0",
         "\xe4\xb8\xad", Designator::Gb2312, true},
        {"outside GB2312", 1003, "\x81\x40", "\xe4\xb8\x82", Designator::Gb18030, true},
    };
    for (const Case& c : cases) {
        const std::string gb18030 = Repeated(c.gb18030, c.characters);
        const std::string utf8 = Repeated(c.utf8, c.characters);
        const Outcome<QrMatrix> encoded =
            EncodeForLogo({utf8}, Payload{gb18030, c.otherForm}, 200, kDefaultMargin);
        ASSERT_TRUE(std::holds_alternative<QrMatrix>(encoded)) << "case: " << c.name;
        const QrMatrix& matrix = std::get<QrMatrix>(encoded);
        EXPECT_EQ(ReadBack(matrix, test::QrPayload::Bytes), c.carriesGb18030 ? gb18030 : utf8)
            << "case: " << c.name;
        // The designator makes a reader show the GB18030 bytes as the same text; ZXing knows
        // the GB2312 one (ECI 29), not GB18030's (ECI 32).
        if (c.otherForm == Designator::Gb2312) {
            EXPECT_EQ(ReadBack(matrix, test::QrPayload::Text), utf8) << "case: " << c.name;
        }
    }
}

TEST(EncodeForLogo, BeyondTheVersionsThatReadTheLeastCoveredSymbolIsTaken) {
    // Only level L holds 2953 bytes, and its largest symbol leaves the logo the smallest share.
    EXPECT_EQ(Chosen(std::string(2953, '\xe9')).size, 177);
    EXPECT_EQ(Chosen(std::string(2300, 'x')).dark, At(std::string(2300, 'x'), EcLevel::M, 40).dark);
}

TEST(RenderQrPng, AGivenLevelIsObeyedInTheSmallestVersionThatHoldsTheText) {
    for (const EcLevel level : {EcLevel::L, EcLevel::M, EcLevel::Q, EcLevel::H}) {
        RenderParameters parameters;
        parameters.data = std::string(100, 'x');
        parameters.level = level;
        const Outcome<std::string> png = RenderQrPng(parameters);
        ASSERT_TRUE(std::holds_alternative<std::string>(png));
        const Outcome<std::string> expected = DrawQrPng(At(parameters.data, level), parameters);
        EXPECT_EQ(std::get<std::string>(png), std::get<std::string>(expected))
            << "level " << static_cast<int>(level);
    }
}

TEST(EncodeForLogo, DataThatFitsNoSymbolIsTooLong) {
    const Outcome<QrMatrix> encoded =
        EncodeForLogo({std::string(2954, '\xe9')}, std::nullopt, 200, 2);
    ASSERT_TRUE(std::holds_alternative<Failure>(encoded));
    EXPECT_EQ(std::get<Failure>(encoded).error, ServiceError::TextTooLong);
}

}  // namespace
}  // namespace qrlogo::service
