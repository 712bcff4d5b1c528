/*
 * Splits a form-encoded query on "&" into items and each item at its first "=" into a name and a
 * value, then decodes both with FormDecode. The decoded pairs go into the map with
 * insert_or_assign, so a later duplicate name replaces the earlier value. Every failure reason
 * quotes the name through QuotableName, cut to 32 bytes with unprintable bytes made "?".
 */
#include "service/query.h"

#include <cstddef>
#include <optional>

#include "service/limits.h"

namespace qrlogo::service {
namespace {

// Names quoted in a failure's reason are cut to this many bytes.
constexpr std::size_t kMaxQuotedNameBytes = 32;

// Gives 0 to 15 for a hex digit of either case and -1 for anything else, which FormDecode takes as
// malformed.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> FormDecode(std::string_view encoded) {
    std::string decoded;
    decoded.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            decoded.push_back(' ');
        } else if (c != '%') {
            decoded.push_back(c);
        } else {
            // A "%" needs two characters after it: a trailing "%4" leaves only 2 and fails rather
            // than reading past the end.
            if (encoded.size() - i < 3) return std::nullopt;
            const int high = HexValue(encoded[i + 1]);
            const int low = HexValue(encoded[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // For example "%21" gives 2 * 16 + 1 = 33, "!"; the i += 2 skips both digits, and the
            // loop's ++i moves past them.
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        }
    }
    return decoded;
}

// The name as it may appear in a reason: short and printable, since it comes from the client.
std::string QuotableName(std::string_view raw) {
    std::string name;
    for (const char c : raw.substr(0, kMaxQuotedNameBytes)) {
        name.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    }
    return name;
}

}  // namespace

Outcome<Query> ParseQuery(std::string_view query) {
    Query parameters;
    for (std::size_t items = 0; !query.empty(); ++items) {
        // Checked before each item, so exactly kMaxQueryItems items pass and one more fails;
        // "a&&b" counts three.
        if (items == kMaxQueryItems) return Failure{ServiceError::TooManyParameters, {}};
        const std::size_t ampersand = query.find('&');
        const std::string_view item = query.substr(0, ampersand);
        // Without an "&" this is the last item; a trailing "&" leaves the query empty and ends the
        // loop without an extra empty item.
        query =
            ampersand == std::string_view::npos ? std::string_view{} : query.substr(ampersand + 1);

        const std::size_t equals = item.find('=');
        const std::string_view rawName = item.substr(0, equals);
        const std::string_view rawValue =
            equals == std::string_view::npos ? std::string_view{} : item.substr(equals + 1);
        std::optional<std::string> name = FormDecode(rawName);
        // Quotes the raw name, since it did not decode.
        if (!name) return Failure{ServiceError::MalformedQuery, QuotableName(rawName)};
        // An item with an empty name is dropped before its value is decoded, so a bad "%" in that
        // value is no failure.
        if (name->empty()) continue;
        std::optional<std::string> value = FormDecode(rawValue);
        if (!value) return Failure{ServiceError::MalformedQuery, QuotableName(*name)};
        parameters.insert_or_assign(std::move(*name), std::move(*value));
    }
    return parameters;
}

}  // namespace qrlogo::service
