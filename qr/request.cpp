/*
 * Builds the QR service request URL by joining the fixed prefix, the content percent-encoded byte
 * by byte, and the width parameter.
 */
#include "qr/request.h"

#include <string>
#include <string_view>

#include "config/layout_facts.h"
#include "config/service_address.h"

namespace qrlogo {
namespace {

bool StaysUnescaped(unsigned char byte) {
    // These are the unreserved characters of RFC 3986, which need no escape in a query value.
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Escaping keeps "&", "=", "#", spaces and line breaks in the text from being read as query
// syntax or cutting the request short.
std::string PercentEncoded(std::string_view bytes) {
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    std::string escaped;
    // Three bytes per input byte is the most escaping can take, so the string never grows again.
    escaped.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (StaysUnescaped(byte)) {
            escaped += c;
        } else {
            escaped += '%';
            // The high and low nibbles pick the two digits: byte 0xD6 gives "%D6", and a space
            // gives "%20".
            escaped += hexDigits[byte >> 4];
            escaped += hexDigits[byte & 0x0F];
        }
    }
    return escaped;
}

}  // namespace

ByteSet QrRequestPrefix() {
    return ByteSet::FromBytes(
        std::string_view("http://" QRLOGO_SERVICE_ADDRESS "/api.php?&bg=ffffff&fg=cc0000&text="));
}

Text BuildRequestUrl(const Text& content) {
    const Text prefix = ByteSetToText(QrRequestPrefix());
    const Text text = Text::FromBytes(PercentEncoded(content.View()));
    const Text suffix = Text::FromBytes("&w=" + std::to_string(layout::kCodeWidth));
    return TextConcat(prefix, text, suffix);
}

}  // namespace qrlogo
