/*
 * Checks how a query string becomes render parameters: the defaults, the value of each recognised
 * parameter, conversion of the text by charset, the GB2312 membership test, and refusals that name
 * the offending parameter. Every test goes through Read, which runs ParseQuery and then
 * ReadRenderParameters, so both stages are exercised together.
 */
#include "service/parameters.h"

#include <gtest/gtest.h>

#include "service/charset.h"

namespace qrlogo::service {
namespace {

// std::get throws if ParseQuery returned a Failure, so only queries that parse may go through
// Read; bad values are left for ReadRenderParameters to refuse.
Outcome<RenderParameters> Read(std::string_view query) {
    const Outcome<Query> parsed = ParseQuery(query);
    return ReadRenderParameters(std::get<Query>(parsed));
}

TEST(ReadRenderParameters, DefaultsWhenNothingIsGiven) {
    // An empty query gives a white background, black foreground, width 200, margin 2, no error
    // correction level and no designator.
    const Outcome<RenderParameters> read = Read("");
    const auto* parameters = std::get_if<RenderParameters>(&read);
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->data, "");
    EXPECT_EQ(parameters->background, (Rgb{0xff, 0xff, 0xff}));
    EXPECT_EQ(parameters->foreground, (Rgb{0, 0, 0}));
    EXPECT_EQ(parameters->width, 200);
    EXPECT_FALSE(parameters->level.has_value());
    EXPECT_EQ(parameters->margin, 2);
    EXPECT_FALSE(parameters->eci);
}

TEST(ReadRenderParameters, ReadsEveryParameter) {
    // Hex colours are read in either case and el=q gives level Q; the unknown item is ignored
    // instead of refused.
    const Outcome<RenderParameters> read =
        Read("bg=FfEe01&fg=cc0000&w=2000&el=q&m=0&eci=1&charset=UTF-8&text=%C3%A9&unknown=1");
    const auto* parameters = std::get_if<RenderParameters>(&read);
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->data, "\xc3\xa9");
    EXPECT_EQ(parameters->background, (Rgb{0xff, 0xee, 0x01}));
    EXPECT_EQ(parameters->foreground, (Rgb{0xcc, 0, 0}));
    EXPECT_EQ(parameters->width, 2000);
    EXPECT_EQ(parameters->level, EcLevel::Q);
    EXPECT_EQ(parameters->margin, 0);
    EXPECT_TRUE(parameters->eci);
}

TEST(ReadRenderParameters, ConvertsTheTextByCharset) {
    struct Case {
        const char* name;
        std::string_view query;
        std::string_view data;
        // The GB18030 bytes kept beside the UTF-8: only where they differ from it.
        std::string_view gb18030 = {};
    };
    // With no charset item the text is taken as GB18030. The gb18030 field keeps the original
    // bytes only for that charset and only when they differ from the UTF-8; ASCII, utf8 and raw
    // leave it empty.
    const Case cases[] = {
        {"GB18030 two-byte characters", "text=%B6%FE%CE%AC%C2%EB",
         "\xe4\xba\x8c\xe7\xbb\xb4\xe7\xa0\x81", "\xb6\xfe\xce\xac\xc2\xeb"},
        {"GB18030 four-byte character", "text=%949%FC6", "\xf0\x9f\x98\x80", "\x94\x39\xfc\x36"},
        {"GB18030 named", "charset=gb18030&text=a%A2%E3", "a\xe2\x82\xac", "a\xa2\xe3"},
        // Two bytes that become four of UTF-8 (U+20087), several in a row.
        {"two-byte codes of the supplementary plane", "text=%FE%51%FE%51%FE%51%FE%51%FE%51",
         "\xf0\xa0\x82\x87\xf0\xa0\x82\x87\xf0\xa0\x82\x87\xf0\xa0\x82\x87\xf0\xa0\x82\x87",
         "\xfe\x51\xfe\x51\xfe\x51\xfe\x51\xfe\x51"},
        {"ASCII unchanged", "text=Hello+1", "Hello 1"},
        {"UTF-8 kept", "charset=utf8&text=%E4%BA%8C", "\xe4\xba\x8c"},
        {"raw kept, even invalid", "charset=raw&text=%FF%B6", "\xff\xb6"},
    };
    for (const Case& c : cases) {
        const Outcome<RenderParameters> read = Read(c.query);
        const auto* parameters = std::get_if<RenderParameters>(&read);
        ASSERT_NE(parameters, nullptr) << "case: " << c.name;
        EXPECT_EQ(parameters->data, c.data) << "case: " << c.name;
        EXPECT_EQ(parameters->gb18030, c.gb18030) << "case: " << c.name;
    }
}

TEST(IsGb2312, TellsGb2312FromTheRestOfGb18030) {
    struct Case {
        std::string_view bytes;
        bool gb2312;
    };
    // The empty string and plain ASCII count as GB2312; a lone lead byte at the end does not.
    const Case cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"\xd6\xd0\xce\xc4 a \xa1\xa3", true},  // 中文, a full stop
        {"\xb0\xa1\xf7\xfe", true},             // the first and last characters
        {"\x81\x40", false},                    // GBK, outside GB2312
        {"\xaa\xa1", false},                    // a row GB2312 leaves empty
        {"\xf8\xa1", false},                    // beyond its last row
        {"\xd6\x40", false},                    // a GBK second byte
        {"\x94\x39\xfc\x36", false},            // four bytes
        {"a\xd6", false},                       // cut short
    };
    for (const Case& c : cases) {
        // PrintToString shows bytes that are not printable in escaped form in the failure message.
        EXPECT_EQ(IsGb2312(c.bytes), c.gb2312) << "case: " << testing::PrintToString(c.bytes);
    }
}

TEST(ReadRenderParameters, RefusesBadValuesNamingTheParameter) {
    struct Case {
        std::string_view query;
        ServiceError error;
        std::string parameter;
    };
    // Widths 20 and 2001 lie outside the accepted range, which reaches 2000; signs, suffixes, an
    // empty value and a number too large to hold are all refused as bad w. Colours need exactly
    // six hex digits with no leading '#', m=11 and eci=2 are out of range. Text whose bytes are
    // not valid in the chosen charset, the default GB18030 included, is refused as
    // TextNotInCharset naming "text".
    const Case cases[] = {
        {"w=20", ServiceError::BadParameter, "w"},
        {"w=2001", ServiceError::BadParameter, "w"},
        {"w=abc", ServiceError::BadParameter, "w"},
        {"w=+200", ServiceError::BadParameter, "w"},
        {"w=-200", ServiceError::BadParameter, "w"},
        {"w=200px", ServiceError::BadParameter, "w"},
        {"w=", ServiceError::BadParameter, "w"},
        {"w=99999999999999999999", ServiceError::BadParameter, "w"},
        {"bg=fffff", ServiceError::BadParameter, "bg"},
        {"bg=fffffff", ServiceError::BadParameter, "bg"},
        {"bg=gggggg", ServiceError::BadParameter, "bg"},
        {"bg=%23ffffff", ServiceError::BadParameter, "bg"},
        {"fg=+fffff", ServiceError::BadParameter, "fg"},
        {"el=X", ServiceError::BadParameter, "el"},
        {"el=HH", ServiceError::BadParameter, "el"},
        {"m=11", ServiceError::BadParameter, "m"},
        {"m=-1", ServiceError::BadParameter, "m"},
        {"eci=2", ServiceError::BadParameter, "eci"},
        {"charset=latin1", ServiceError::BadParameter, "charset"},
        {"text=%FF", ServiceError::TextNotInCharset, "text"},
        {"text=%B6", ServiceError::TextNotInCharset, "text"},
        {"charset=utf-8&text=%C3%28", ServiceError::TextNotInCharset, "text"},
        {"charset=utf-8&text=%C0%AF", ServiceError::TextNotInCharset, "text"},
        {"charset=utf-8&text=%ED%A0%80", ServiceError::TextNotInCharset, "text"},
        {"charset=utf-8&text=%F4%90%80%80", ServiceError::TextNotInCharset, "text"},
        {"charset=utf-8&text=%E4%BA", ServiceError::TextNotInCharset, "text"},
    };
    for (const Case& c : cases) {
        const Outcome<RenderParameters> read = Read(c.query);
        const auto* failure = std::get_if<Failure>(&read);
        ASSERT_NE(failure, nullptr) << "case: " << c.query;
        EXPECT_EQ(failure->error, c.error) << "case: " << c.query;
        EXPECT_EQ(failure->parameter, c.parameter) << "case: " << c.query;
    }
}

TEST(ReadRenderParameters, RefusesTextLongerThanAnyCodeHolds) {
    // charset=raw keeps the byte count unchanged by conversion, so the text is exactly one byte
    // over kMaxTextBytes.
    const Outcome<RenderParameters> read =
        Read("charset=raw&text=" + std::string(kMaxTextBytes + 1, '7'));
    const auto* failure = std::get_if<Failure>(&read);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->error, ServiceError::TextTooLong);
}

}  // namespace
}  // namespace qrlogo::service
