/*
 * Collects one fetch's body under a byte limit. AddHeaderLine keeps the latest response's
 * Content-Length and clears it at each status line. The first AddBodyBytes call uses that length
 * to refuse an oversized body early and to reserve room. Every call trims bytes past the announced
 * end before the limit check. Once dropped, later calls return false and Take yields nothing.
 */
#include "platform/received_body.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <utility>

namespace qrlogo::platform {

void ReceivedBody::AddHeaderLine(std::string_view line) {
    if (line.starts_with("HTTP/")) {
        // The client passes on no body of a response it follows a redirect from, so only
        // the latest response's announced length counts.
        m_announcedLength.reset();
    } else if (const auto length = ParseContentLength(line)) {
        m_announcedLength = length;
    }
}

bool ReceivedBody::AddBodyBytes(std::span<const std::uint8_t> bytes) {
    if (m_dropped) return false;
    try {
        if (!m_bodyStarted) {
            m_bodyStarted = true;
            if (m_announcedLength) {
                // With a limit of 1000 and 5000 announced, the body is dropped before any byte is
                // stored.
                if (*m_announcedLength > m_largestBody) {
                    m_dropped = true;
                    return false;
                }
                m_body.reserve(static_cast<std::size_t>(*m_announcedLength));
            }
        }
        if (m_announcedLength) {
            // Bytes past the announced end belong to no body.
            bytes = bytes.first(
                std::min<std::uint64_t>(bytes.size(), *m_announcedLength - m_body.size()));
        }
        // Compared against the remaining room so that no sum can overflow; m_body never grows past
        // m_largestBody, so the subtraction stays non-negative.
        if (bytes.size() > m_largestBody - m_body.size()) {
            m_dropped = true;
            return false;
        }
        m_body.insert(m_body.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        m_dropped = true;
        return false;
    }
    return true;
}

bool ReceivedBody::Complete() const {
    // Without an announced length the body is never complete; it ends only when the transfer does.
    return m_bodyStarted && m_announcedLength && m_body.size() >= *m_announcedLength;
}

std::vector<std::uint8_t> ReceivedBody::Take() && {
    if (m_dropped) return {};
    return std::move(m_body);
}

std::optional<std::uint64_t> ParseContentLength(std::string_view line) {
    constexpr std::string_view name = "content-length:";
    if (line.size() < name.size()) return std::nullopt;
    // Folds only ASCII capitals, so "CONTENT-LENGTH:" matches, but a blank before the colon does
    // not.
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = line[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != name[i]) {
            return std::nullopt;
        }
    }
    std::string_view value = line.substr(name.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' ||
                              value.back() == '\t')) {
        value.remove_suffix(1);
    }
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // from_chars refuses a sign, so "-5" fails; "12 34" stops short of the end; a value above
    // 2^64-1 reports out of range; an empty value and zero are also refused.
    if (error != std::errc() || end != value.data() + value.size() || length == 0) {
        return std::nullopt;
    }
    return length;
}

}  // namespace qrlogo::platform
