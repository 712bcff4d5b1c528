/*
 * Converts GB18030 to UTF-8 with iconv, one converter per thread, and checks byte strings against
 * the two-byte rows of GB2312 and the well-formedness rules of UTF-8. The two checks walk the
 * bytes alone and keep no state.
 */
#include "service/charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace qrlogo::service {
namespace {

// One converter per worker thread: opening one costs far more than a conversion, and a
// converter must not be shared between threads.
class Gb18030Converter {
public:
    Gb18030Converter() : m_handle(iconv_open("UTF-8", "GB18030")) {}
    ~Gb18030Converter() {
        if (Ready()) iconv_close(m_handle);
    }
    Gb18030Converter(const Gb18030Converter&) = delete;
    Gb18030Converter& operator=(const Gb18030Converter&) = delete;

    bool Ready() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    std::optional<std::string> Convert(std::string_view input) {
        // Two bytes of UTF-8 per input byte: the system's tables map a few two-byte codes
        // (FE51 among them) to supplementary-plane characters of four UTF-8 bytes.
        std::string output(2 * input.size() + 4, '\0');
        // Resets the converter's shift state, so a conversion that failed halfway leaves nothing
        // behind for the next.
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        // Any failure gives nothing: an invalid sequence, a character cut off at the end, or an
        // output buffer too small.
        if (iconv(m_handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        output.resize(output.size() - outLeft);
        return output;
    }

private:
    iconv_t m_handle;
};

}  // namespace

std::optional<std::string> Gb18030ToUtf8(std::string_view gb18030) {
    // Opened on a thread's first call; a converter that failed to open stays so, and every call on
    // that thread then returns nothing.
    thread_local Gb18030Converter converter;
    if (!converter.Ready()) return std::nullopt;
    return converter.Convert(gb18030);
}

bool IsGb2312(std::string_view gb18030) {
    for (std::size_t i = 0; i < gb18030.size(); ++i) {
        const auto lead = static_cast<std::uint8_t>(gb18030[i]);
        if (lead < 0x80) continue;
        const bool row = (lead >= 0xa1 && lead <= 0xa9) || (lead >= 0xb0 && lead <= 0xf7);
        // A lead byte outside the rows, or one with no byte after it, fails: "\xB0\xA1" passes,
        // while "\x81\x40" and a lone "\xB0" at the end do not.
        if (!row || ++i == gb18030.size()) return false;
        const auto trail = static_cast<std::uint8_t>(gb18030[i]);
        if (trail < 0xa1 || trail == 0xff) return false;
    }
    return true;
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        std::uint32_t smallest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xe0) == 0xc0) {
            length = 2;
            codePoint = lead & 0x1f;
            smallest = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            codePoint = lead & 0x0f;
            smallest = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            codePoint = lead & 0x07;
            smallest = 0x10000;
        } else {
            // Continuation bytes 0x80 to 0xBF used as a lead, and bytes 0xF8 and above, start no
            // sequence.
            return false;
        }
        if (bytes.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        // The smallest value each length may carry rules out overlong forms: C0 80 decodes to 0,
        // which is below 0x80, and fails; F4 90 80 80 decodes to 0x110000 and fails too.
        if (codePoint < smallest || codePoint > 0x10ffff) return false;
        if (codePoint >= 0xd800 && codePoint <= 0xdfff) return false;
        i += length;
    }
    return true;
}

}  // namespace qrlogo::service
