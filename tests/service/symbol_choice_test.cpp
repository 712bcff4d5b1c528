#include "service/symbol_choice.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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

TEST(EncodeForLogo, PrefersModulesOfThreePixelsThenTheStrongestLevel) {
    struct Case {
        const char* name;
        std::size_t bytes;
        EcLevel level;
        int version;
    };
    const Case cases[] = {
        {"short: level H in its smallest version", 5, EcLevel::H, 1},
        {"H in version 7: modules of 4 pixels", 60, EcLevel::H, 7},
        {"H would need version 12, of 2-pixel modules: Q keeps 3", 150, EcLevel::Q, 10},
        {"the longest text with 3-pixel modules: M in version 11", 251, EcLevel::M, 11},
        {"beyond it, 2-pixel modules of the strongest level", 252, EcLevel::H, 17},
        {"H would need single-pixel modules: Q keeps two", 400, EcLevel::Q, 19},
        {"only M keeps two-pixel modules", 600, EcLevel::M, 19},
        {"single pixels: H in the first version that reads", 640, EcLevel::H, 29},
        {"beyond it, H in the next version that reads", 800, EcLevel::H, 36},
        {"too long for H's versions that read", 1200, EcLevel::Q, 36},
        {"the longest text the tool sends", 2006, EcLevel::M, 38},
    };
    for (const Case& c : cases) {
        const std::string text(c.bytes, 'x');
        EXPECT_EQ(Chosen(text).dark, At(text, c.level, c.version).dark) << "case: " << c.name;
        EXPECT_EQ(Chosen(text).size, 17 + 4 * c.version) << "case: " << c.name;
    }
}

TEST(EncodeForLogo, BeyondTheVersionsThatReadTheLeastCoveredSymbolIsTaken) {
    // Only level L holds 2953 bytes, and its largest symbol leaves the logo the smallest share.
    EXPECT_EQ(Chosen(std::string(2953, '\xe9')).size, 177);
    EXPECT_EQ(Chosen(std::string(2300, 'x')).dark, At(std::string(2300, 'x'), EcLevel::M, 40).dark);
}

TEST(EncodeForLogo, ChineseTooLongForAReadableUtf8CodeGoesAsItsGb18030Bytes) {
    // 中 is D6D0 in GB2312; 丂 is 8140, a GBK character outside it. Both are three UTF-8 bytes.
    struct Case {
        const char* name;
        std::size_t characters;
        std::string_view gb18030, utf8;
        Designator otherForm;
        // What the code carries: the UTF-8 (designator None) or the GB18030 bytes.
        Designator carried;
        EcLevel level;
        int version;
    };
    const Case cases[] = {
        {"UTF-8 fits M in version 38", 699, "\xd6\xd0", "\xe4\xb8\xad", Designator::Gb2312,
         Designator::None, EcLevel::M, 38},
        {"UTF-8 would need M in version 39: M holds the GB18030", 700, "\xd6\xd0", "\xe4\xb8\xad",
         Designator::Gb2312, Designator::Gb2312, EcLevel::M, 38},
        {"no code holds the UTF-8", 985, "\xd6\xd0", "\xe4\xb8\xad", Designator::Gb2312,
         Designator::Gb2312, EcLevel::M, 38},
        {"the longest text the tool sends", 1003, "\xd6\xd0", "\xe4\xb8\xad", Designator::Gb2312,
         Designator::Gb2312, EcLevel::M, 38},
        {"outside GB2312", 1003, "\x81\x40", "\xe4\xb8\x82", Designator::Gb18030,
         Designator::Gb18030, EcLevel::M, 38},
    };
    for (const Case& c : cases) {
        const std::string gb18030 = Repeated(c.gb18030, c.characters);
        const std::string utf8 = Repeated(c.utf8, c.characters);
        const Outcome<QrMatrix> encoded =
            EncodeForLogo({utf8}, Payload{gb18030, c.otherForm}, 200, kDefaultMargin);
        ASSERT_TRUE(std::holds_alternative<QrMatrix>(encoded)) << "case: " << c.name;
        const std::string& carried = c.carried == Designator::None ? utf8 : gb18030;
        EXPECT_EQ(std::get<QrMatrix>(encoded).size, 17 + 4 * c.version) << "case: " << c.name;
        EXPECT_EQ(std::get<QrMatrix>(encoded).dark, At(carried, c.level, c.version, c.carried).dark)
            << "case: " << c.name;
    }
}

TEST(EncodeForLogo, EveryTextTheToolSendsGetsACodeInAVersionThatReads) {
    // Up to 2006 bytes as the tool sends them, on both sides of each listed version's capacity:
    // ASCII, and Chinese as UTF-8 beside its GB18030 (2006 bytes: 1003 characters).
    const std::set<int> readingVersions = {1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                           11, 15, 16, 17, 18, 19, 29, 36, 38};
    for (const std::size_t bytes :
         {1,   58,  59,  137,  138,  251,  252,  338,  339,  442,  443, 624,
          625, 742, 743, 1051, 1052, 1351, 1352, 1398, 1400, 1700, 2006}) {
        const std::string ascii(bytes, 'x');
        const std::string gb18030 = Repeated("\xd6\xd0", (bytes + 1) / 2);
        const std::string utf8 = Repeated("\xe4\xb8\xad", (bytes + 1) / 2);
        for (const Outcome<QrMatrix>& encoded :
             {EncodeForLogo({ascii}, std::nullopt, 200, kDefaultMargin),
              EncodeForLogo({utf8}, Payload{gb18030, Designator::Gb2312}, 200, kDefaultMargin)}) {
            ASSERT_TRUE(std::holds_alternative<QrMatrix>(encoded)) << "case: " << bytes;
            EXPECT_TRUE(readingVersions.contains((std::get<QrMatrix>(encoded).size - 17) / 4))
                << "case: " << bytes;
        }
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
