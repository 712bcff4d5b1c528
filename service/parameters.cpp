/*
 * Turns a parsed query into checked RenderParameters. ReadRenderParameters reads the text first
 * through ReadData, which checks its length and handles its charset, then each optional parameter
 * in a fixed order. It returns at the first bad value, with a failure naming that parameter.
 * Parameters that are absent keep the defaults RenderParameters declares. The helpers are strict:
 * values must have exact lengths, and numbers may not carry a sign or extra bytes.
 */
#include "service/parameters.h"

#include <charconv>
#include <string_view>

#include "service/charset.h"

namespace qrlogo::service {
namespace {

// A null result means the parameter was absent, and callers then keep the default.
const std::string* Find(const Query& query, std::string_view name) {
    const auto it = query.find(name);
    return it == query.end() ? nullptr : &it->second;
}

// Case folding covers ASCII A to Z only, so "UTF-8" matches "utf-8"; every other byte must be
// equal, and no locale is consulted.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Decimal digits only: no sign, no spaces, no leading "+".
std::optional<int> ReadInteger(std::string_view text, int smallest, int largest) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars for int accepts a leading '-', so it is refused here explicitly. Trailing bytes
    // ("12px") and values beyond int are refused too. Leading zeros pass: "007" reads as 7.
    if (text.empty() || text.front() == '-' || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    // For example, w=200 passes within 21 to 2000, but w=20 is refused.
    if (value < smallest || value > largest) return std::nullopt;
    return value;
}

std::optional<Rgb> ReadColour(std::string_view text) {
    // Exactly six hex digits, two per channel, in either case: "ff8000" gives red 255, green 128,
    // blue 0.
    if (text.size() != 6) return std::nullopt;
    std::uint8_t channels[3];
    for (int i = 0; i < 3; ++i) {
        const char* begin = text.data() + 2 * i;
        const auto [stop, error] = std::from_chars(begin, begin + 2, channels[i], 16);
        if (error != std::errc{} || stop != begin + 2) return std::nullopt;
    }
    return Rgb{channels[0], channels[1], channels[2]};
}

std::optional<EcLevel> ReadLevel(std::string_view text) {
    if (text.size() != 1) return std::nullopt;
    switch (text.front()) {
        case 'L':
        case 'l':
            return EcLevel::L;
        case 'M':
        case 'm':
            return EcLevel::M;
        case 'Q':
        case 'q':
            return EcLevel::Q;
        case 'H':
        case 'h':
            return EcLevel::H;
        default:
            return std::nullopt;
    }
}

Failure Bad(std::string_view name) {
    return Failure{ServiceError::BadParameter, std::string(name)};
}

// The data to encode and, for GB18030 that is not plain ASCII, the bytes as received.
struct TextBytes {
    std::string data;
    std::string gb18030;
};

Outcome<TextBytes> ReadData(const Query& query) {
    const std::string* text = Find(query, "text");
    std::string bytes = text ? *text : std::string{};
    // The limit applies to the bytes as received, before any conversion.
    if (bytes.size() > kMaxTextBytes) return Failure{ServiceError::TextTooLong, "text"};

    const std::string* charset = Find(query, "charset");
    // With no charset the text is taken as GB18030. When the UTF-8 equals the input, as for plain
    // ASCII, gb18030 stays empty, so such a text is handled like any other.
    if (!charset || EqualsIgnoringCase(*charset, "gb18030")) {
        std::optional<std::string> utf8 = Gb18030ToUtf8(bytes);
        if (!utf8) return Failure{ServiceError::TextNotInCharset, "text"};
        if (*utf8 == bytes) return TextBytes{std::move(bytes), {}};
        return TextBytes{std::move(*utf8), std::move(bytes)};
    }
    if (EqualsIgnoringCase(*charset, "utf-8") || EqualsIgnoringCase(*charset, "utf8")) {
        if (!IsValidUtf8(bytes)) return Failure{ServiceError::TextNotInCharset, "text"};
        return TextBytes{std::move(bytes), {}};
    }
    if (EqualsIgnoringCase(*charset, "raw")) return TextBytes{std::move(bytes), {}};
    // An unknown charset name is a BadParameter, whereas text that fails its charset is
    // TextNotInCharset.
    return Bad("charset");
}

}  // namespace

Outcome<RenderParameters> ReadRenderParameters(const Query& query) {
    RenderParameters parameters;

    Outcome<TextBytes> text = ReadData(query);
    // The text is checked first, so a request with both an overlong text and a bad bg reports the
    // text.
    if (auto* failure = std::get_if<Failure>(&text)) return std::move(*failure);
    parameters.data = std::move(std::get<TextBytes>(text).data);
    parameters.gb18030 = std::move(std::get<TextBytes>(text).gb18030);

    if (const std::string* bg = Find(query, "bg")) {
        const std::optional<Rgb> colour = ReadColour(*bg);
        if (!colour) return Bad("bg");
        parameters.background = *colour;
    }
    if (const std::string* fg = Find(query, "fg")) {
        const std::optional<Rgb> colour = ReadColour(*fg);
        if (!colour) return Bad("fg");
        parameters.foreground = *colour;
    }
    if (const std::string* w = Find(query, "w")) {
        const std::optional<int> width = ReadInteger(*w, kMinWidth, kMaxWidth);
        if (!width) return Bad("w");
        parameters.width = *width;
    }
    if (const std::string* el = Find(query, "el")) {
        // A present but unreadable el fails rather than falling back to the automatic level
        // choice.
        parameters.level = ReadLevel(*el);
        if (!parameters.level) return Bad("el");
    }
    if (const std::string* m = Find(query, "m")) {
        const std::optional<int> margin = ReadInteger(*m, 0, kMaxMargin);
        if (!margin) return Bad("m");
        parameters.margin = *margin;
    }
    if (const std::string* eci = Find(query, "eci")) {
        const std::optional<int> flag = ReadInteger(*eci, 0, 1);
        if (!flag) return Bad("eci");
        parameters.eci = *flag == 1;
    }
    return parameters;
}

}  // namespace qrlogo::service
