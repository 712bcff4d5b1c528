// Requests over real HTTP, shaped as the tool sends them, and the codes decoded back.
#include <gtest/gtest.h>

#include "tests/service/in_process_service.h"
#include "tests/service/png_facts.h"
#include "tests/support/qr_decode.h"
#include "tests/support/qr_service.h"

namespace qrlogo::test {
namespace {

// As the tool escapes its text: every byte but A-Z a-z 0-9 - . _ ~ as %XX.
std::string PercentEncode(std::string_view bytes) {
    // Each byte yields two digits from this table by its high and low nibble, so 0xB6 gives
    // kHex[11] and kHex[6], written "%B6".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : bytes) {
        // The cast to unsigned char keeps bytes above 0x7F from reaching std::isalnum as negative
        // values, which is undefined, and keeps byte >> 4 within 0..15.
        const auto byte = static_cast<unsigned char>(c);
        // In the default C locale std::isalnum accepts only ASCII letters and digits, so the kept
        // set is exactly the one named above.
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded.push_back(c);
        } else {
            // A space is escaped as %20, never sent as '+', so the server sees the text's own
            // bytes.
            encoded += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return encoded;
}

// An HTTP/1.0 request with the tool's User-Agent, Host and Accept headers; the empty line after
// Accept ends the header block.
std::string ToolRequest(std::string_view target) {
    return "GET " + std::string(target) +
           " HTTP/1.0\r\n"
           "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
           "Host: 127.0.0.1\r\n"
           "Accept: */*\r\n\r\n";
}

// Each case travels the whole path: escaped text, a real HTTP request, then checks on the status,
// headers, PNG header and palette, the module grid and the bytes the decoded code holds.
TEST(HttpRoundTrip, EveryTextDecodesToExactlyItsBytes) {
    InProcessService service;
    ASSERT_TRUE(service.Running()) << service.Error();
    struct Case {
        const char* name;
        std::string text;      // the bytes the client sends, before escaping
        std::string extra;     // further query items, "&" first
        std::string expected;  // the bytes the code holds
        int width = 200;
        int margin = 2;
    };
    std::string thousand;
    // The loop stops once at least 1000 bytes exist and resize cuts the last item short, so the
    // text is exactly 1000 bytes.
    for (int i = 0; thousand.size() < 1000; ++i) thousand += "line " + std::to_string(i) + "; ";
    thousand.resize(1000);
    // Where expected differs from text, the server has converted the default GB18030 input to
    // UTF-8; charset=raw and charset=utf-8 leave the bytes as sent.
    const Case cases[] = {
        {"ASCII", "Hello, qrlogo!", "", "Hello, qrlogo!"},
        {"GB18030 Chinese comes out as UTF-8", "\xb6\xfe\xce\xac\xc2\xeb", "",
         "\xe4\xba\x8c\xe7\xbb\xb4\xe7\xa0\x81"},
        {"GB18030 four-byte character", "x\x94\x39\xfc\x36", "", "x\xf0\x9f\x98\x80"},
        {"UTF-8 with charset=utf-8", "\xe4\xba\x8c\xe7\xbb\xb4\xe7\xa0\x81", "&charset=utf-8",
         "\xe4\xba\x8c\xe7\xbb\xb4\xe7\xa0\x81"},
        {"UTF-8 with its designator", "\xe7\xa0\x81", "&charset=utf-8&eci=1", "\xe7\xa0\x81"},
        {"raw bytes kept", "\xb6\xfe\xff", "&charset=raw", "\xb6\xfe\xff"},
        {"CR LF", "line one\r\nline two", "", "line one\r\nline two"},
        {"query syntax in the text", "a&b=c+d#e%f 100%", "", "a&b=c+d#e%f 100%"},
        {"NUL byte", std::string("a\0b", 3), "", std::string("a\0b", 3)},
        {"mode changes", "HTTP://QR.EXAMPLE/0123456789abc", "", "HTTP://QR.EXAMPLE/0123456789abc"},
        {"1000 bytes", thousand, "", thousand},
        {"empty text", "", "", ""},
        {"no quiet zone, odd width", "margin", "&m=0", "margin", 257, 0},
    };
    for (const Case& c : cases) {
        // The empty first item before bg copies the tool's query. A case's extra goes before w and
        // m, so "&m=0" in extra repeats m, and the later m item wins as ParseQuery does.
        const std::string target = "/api.php?&bg=ffffff&fg=cc0000&text=" + PercentEncode(c.text) +
                                   c.extra + "&w=" + std::to_string(c.width) +
                                   "&m=" + std::to_string(c.margin);
        // ASSERT ends the test at the first case with no reply, since every later check reads from
        // it.
        std::optional<HttpReply> reply = SendRawHttp(service.Port(), ToolRequest(target));
        ASSERT_TRUE(reply) << "case: " << c.name;
        ASSERT_EQ(reply->status, 200) << "case: " << c.name << ": " << reply->body;
        EXPECT_EQ(reply->headers["content-type"], "image/png") << "case: " << c.name;
        // The declared length must equal the bytes received, so nothing was cut off or added after
        // the PNG.
        EXPECT_EQ(reply->headers["content-length"], std::to_string(reply->body.size()))
            << "case: " << c.name;

        const std::optional<PngFacts> facts = ReadPngFacts(reply->body);
        ASSERT_TRUE(facts) << "case: " << c.name;
        EXPECT_EQ(facts->width, static_cast<std::uint32_t>(c.width)) << "case: " << c.name;
        EXPECT_EQ(facts->height, static_cast<std::uint32_t>(c.width)) << "case: " << c.name;
        // The palette order is fixed: entry 0 the background, entry 1 the foreground.
        EXPECT_EQ(facts->palette, (std::vector<service::Rgb>{{0xff, 0xff, 0xff}, {0xcc, 0, 0}}))
            << "case: " << c.name;
        EXPECT_FALSE(facts->hasTransparency) << "case: " << c.name;
        const std::optional<RgbImage> image = DecodePngToRgb(
            {reinterpret_cast<const std::uint8_t*>(reply->body.data()), reply->body.size()});
        ASSERT_TRUE(image) << "case: " << c.name;
        EXPECT_TRUE(HasWholePixelModules(*image, c.margin, {0xff, 0xff, 0xff}, {0xcc, 0, 0}))
            << "case: " << c.name;

        // Bytes are compared exactly, so a NUL, CR LF or escaped query syntax that changed on the
        // way would fail here.
        const std::optional<std::string> decoded = DecodeQrFromPng(reply->body);
        ASSERT_TRUE(decoded) << "case: " << c.name;
        EXPECT_EQ(*decoded, c.expected) << "case: " << c.name;
    }
}

// The request always carries the text as GB18030; the cases set where the server keeps UTF-8 in
// the symbol and where it stores the GB18030 bytes instead, and when an explicit level or eci
// forces a 400.
TEST(HttpRoundTrip, ChineseTooLongForAReadableUtf8CodeComesAsGb18030WithItsDesignator) {
    InProcessService service;
    ASSERT_TRUE(service.Running()) << service.Error();
    const auto repeated = [](std::string_view piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i) text += piece;
        return text;
    };
    // 中 is D6D0 in GB18030 and three bytes of UTF-8.
    struct Case {
        const char* name;
        std::size_t characters;
        std::string extra;
        int status;
        bool carriesGb18030;
    };
    const Case cases[] = {
        {"short: plain UTF-8, as every phone reads it", 10, "", 200, false},
        {"the longest readable as UTF-8", 699, "", 200, false},
        {"UTF-8 only in a symbol that does not read under a logo", 700, "", 200, true},
        {"no symbol holds the UTF-8", 985, "", 200, true},
        {"the longest the tool sends", 1003, "", 200, true},
        {"a level given is obeyed, in UTF-8", 800, "&el=L", 200, false},
        {"a level given is obeyed, even where no symbol holds the UTF-8", 1003, "&el=M", 400,
         false},
        {"the UTF-8 designator asked for is kept", 1003, "&eci=1", 400, false},
    };
    for (const Case& c : cases) {
        // gb18030 is what goes over the wire and utf8 is the same text after conversion; each
        // character is two bytes in the first and three in the second.
        const std::string gb18030 = repeated("\xd6\xd0", c.characters);
        const std::string utf8 = repeated("\xe4\xb8\xad", c.characters);
        const std::string target =
            "/api.php?&bg=ffffff&fg=cc0000&text=" + PercentEncode(gb18030) + c.extra + "&w=200";
        std::optional<HttpReply> reply = SendRawHttp(service.Port(), ToolRequest(target));
        ASSERT_TRUE(reply) << "case: " << c.name;
        ASSERT_EQ(reply->status, c.status) << "case: " << c.name << ": " << reply->body;
        // Refused requests are judged by status alone.
        if (c.status != 200) continue;
        // Decoded without interpretation, the symbol yields the stored bytes: GB18030 from 700
        // characters upward unless a level was given, UTF-8 below that.
        EXPECT_EQ(DecodeQrFromPng(reply->body), c.carriesGb18030 ? gb18030 : utf8)
            << "case: " << c.name;
        // Read as text, every accepted case must give the UTF-8 form, whichever bytes the symbol
        // stores.
        EXPECT_EQ(DecodeQrFromPng(reply->body, QrPayload::Text), utf8) << "case: " << c.name;
    }
    // The same text sent as UTF-8 has no GB18030 form: not the picture kept for the case above.
    const std::string utf8 = repeated("\xe4\xb8\xad", 700);
    // With charset=utf-8 there are no GB18030 bytes to fall back to, so 700 characters come back
    // as UTF-8 here, although the same text sent as GB18030 came back stored in GB18030.
    std::optional<HttpReply> reply = SendRawHttp(
        service.Port(), ToolRequest("/api.php?&bg=ffffff&fg=cc0000&text=" + PercentEncode(utf8) +
                                    "&charset=utf-8&w=200"));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200) << reply->body;
    EXPECT_EQ(DecodeQrFromPng(reply->body), utf8);
}

// Both requests go in one write. The first has no Connection header, so the HTTP/1.1 connection
// must stay open for the second, which asks for close.
TEST(HttpRoundTrip, KeepsAnHttp11ConnectionForTheNextRequest) {
    InProcessService service;
    ASSERT_TRUE(service.Running()) << service.Error();
    std::optional<HttpReply> reply = SendRawHttp(
        service.Port(),
        "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
        "GET /api.php?text=second HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    // The parsed headers are the first reply's: the /healthz body is 3 bytes long.
    EXPECT_EQ(reply->headers["content-length"], "3");
    // The second answer follows the first on the same connection.
    const std::size_t second = reply->body.find("HTTP/1.1 200");
    ASSERT_NE(second, std::string::npos);
    // The PNG begins 4 bytes after the blank line that ends the second reply's headers.
    const std::size_t pngStart = reply->body.find("\r\n\r\n", second);
    ASSERT_NE(pngStart, std::string::npos);
    EXPECT_EQ(DecodeQrFromPng(std::string_view(reply->body).substr(pngStart + 4)), "second");
}

}  // namespace
}  // namespace qrlogo::test
