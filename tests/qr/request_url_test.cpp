/*
 * Checks the QR service's request URL. One test checks its fixed prefix with the configured
 * service host. The others use a real HTTP client and a loopback server that answers every request
 * with a 3-byte body, to check how the text parameter is escaped on the wire and which text
 * lengths are sent at all.
 */
#include "qr/request.h"

#include <gtest/gtest.h>

#include <string>

#include "config/service_address.h"
#include "platform/fetch_url_body.h"
#include "tests/support/loopback_http_server.h"

namespace qrlogo {
namespace {

using test::Answer;
using test::HttpResponse;
using test::LoopbackHttpServer;
using test::RequestLine;

// 35 bytes: all of the request target that comes before the text.
constexpr std::string_view kFixedPath = "/api.php?&bg=ffffff&fg=cc0000&text=";

// The request URL for the text, sent to the test server in place of the service's host.
std::string UrlAt(const LoopbackHttpServer& server, std::string_view content) {
    // Builds the URL for the service host, then keeps everything from /api.php on and puts the
    // loopback server's address in front of it.
    const std::string url(BuildRequestUrl(Text::FromBytes(content)).View());
    return server.Url(url.substr(url.find("/api.php")));
}

TEST(QrRequestPrefix, IsTheServiceHostAndTheFixedQuery) {
    // The host is the build's choice, the one the service listens on; the rest is written out.
    const std::string host(kServiceAddress);
    const std::string prefix(ByteSetToText(QrRequestPrefix()).View());
    EXPECT_EQ(prefix, "http://" + host + "/api.php?&bg=ffffff&fg=cc0000&text=");
    // The text form of the prefix has exactly as many characters as the prefix has bytes.
    EXPECT_EQ(prefix.size(), QrRequestPrefix().Count());
    EXPECT_EQ(std::string(BuildRequestUrl(Text::FromBytes("abc")).View()),
              "http://" + host + "/api.php?&bg=ffffff&fg=cc0000&text=abc&w=200");
}

TEST(BuildRequestUrl, EscapesTheTextOnTheWire) {
    platform::HttpClient client;
    LoopbackHttpServer server(
        [](const std::string&) { return Answer{HttpResponse("200 OK", "png")}; });
    struct Case {
        const char* name;
        std::string content;
        std::string sent;  // the text parameter as the service receives it
    };
    // Bytes outside unreserved ASCII are escaped one by one in upper-case hex. 0x30 is the
    // unreserved '0', so the four-byte character 81 30 81 30 goes out as %810%810.
    const Case cases[] = {
        {"unreserved ASCII", "Hello-World_0.9~z", "Hello-World_0.9~z"},
        {"ampersand and equals", "a&w=9", "a%26w%3D9"},
        {"plus and percent", "1+1=2%", "1%2B1%3D2%25"},
        {"hash", "x#y", "x%23y"},
        {"space", "a b", "a%20b"},
        {"CR LF", "line1\r\nline2", "line1%0D%0Aline2"},
        {"Chinese GB18030 bytes", "\xD6\xD0\xCE\xC4", "%D6%D0%CE%C4"},
        {"four-byte GB18030 character", "\x81\x30\x81\x30", "%810%810"},
        {"bytes 0x80 and 0xFF", "\x80\xFF", "%80%FF"},
        {"other ASCII punctuation", "/?:@!$'()*,;", "%2F%3F%3A%40%21%24%27%28%29%2A%2C%3B"},
        {"empty text", "", ""},
    };
    for (const Case& c : cases) {
        // Each fetch returns the server's 3-byte body "png", showing that the request went
        // through.
        EXPECT_EQ(platform::FetchUrlBody(client, UrlAt(server, c.content)).size(), 3u)
            << "case: " << c.name;
        const auto requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        // Only the most recent request is compared, and &w=200 follows the escaped text.
        EXPECT_EQ(RequestLine(requests.back()),
                  "GET " + std::string(kFixedPath) + c.sent + "&w=200 HTTP/1.0")
            << "case: " << c.name;
    }
}

TEST(BuildRequestUrl, TextsOfUpTo2006BytesAreSentWhateverTheirEscapes) {
    platform::HttpClient client;
    LoopbackHttpServer server(
        [](const std::string&) { return Answer{HttpResponse("200 OK", "png")}; });
    // 35 bytes of fixed path and query before the text and 6 after it leave 2006 for the text
    // itself, however long its escapes make the request.
    std::string chinese;
    // 2006 bytes, two for each character.
    for (int i = 0; i < 1003; ++i) chinese += "\xD6\xD0";  // "中" in the code page
    struct Case {
        const char* name;
        std::string content;
        bool sent;
    };
    const Case cases[] = {
        {"2006 plain bytes", std::string(2006, 'a'), true},
        {"2007 plain bytes", std::string(2007, 'a'), false},
        {"2006 escaped bytes", std::string(2006, ' '), true},
        {"2007 escaped bytes", std::string(2007, ' '), false},
        {"1003 Chinese characters", chinese, true},
        {"1003 Chinese characters and one more byte", chinese + "a", false},
    };
    for (const Case& c : cases) {
        const std::string url = UrlAt(server, c.content);
        // The connection count shows that a text over the limit is refused before anything is
        // sent, not turned away by the server.
        const int before = server.Connections();
        EXPECT_EQ(platform::FetchUrlBody(client, url).empty(), !c.sent) << "case: " << c.name;
        EXPECT_EQ(server.Connections() - before, c.sent ? 1 : 0) << "case: " << c.name;
        // The request line matches the URL's path and query byte for byte, so even the 6018 bytes
        // of escapes for 2006 spaces travel unchanged.
        if (c.sent) {
            EXPECT_EQ(RequestLine(server.Requests().back()),
                      "GET " + url.substr(server.Url("").size()) + " HTTP/1.0")
                << "case: " << c.name;
        }
    }
}

}  // namespace
}  // namespace qrlogo
