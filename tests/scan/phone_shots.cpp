/*
 * Turns saved BMP captures into camera images, reads them back with ZXing, the WeChat engine and
 * zbar, and builds the texts and shots that the phone measurements sample. NthShot chooses a band
 * length, an ASCII or Chinese text, a logo kind and a surface from the shot index alone. It then
 * seeds camera::DrawShot from the text's seed and length. TextOfLength fills the SampleText whose
 * utf8 and payloadBytes ReadAsPhone compares each reading against.
 */
#include "tests/scan/phone_shots.h"

#include "platform/codepage.h"
#include "tests/support/tool_session.h"

namespace qrlogo::test {

camera::Image ImageOfBmp(const ByteSet& bmp) {
    std::optional<BmpPixels> pixels =
        ReadBmp24(std::vector<std::uint8_t>(bmp.Bytes().begin(), bmp.Bytes().end()));
    // A BMP that does not parse gives a default-constructed image, which ReadAsPhone then reads
    // like any other.
    if (!pixels) return {};
    return {pixels->width, pixels->height, std::move(pixels->pixels)};
}

PhoneReads ReadAsPhone(const camera::Image& image, const SampleText& text) {
    const Readings read = ReadPixels(image.pixels, image.width, image.height);
    // A reading counts only when it equals one of the two forms byte for byte; an empty optional
    // never equals a string, so a reader that finds no code counts as false.
    const auto exact = [&](const std::optional<std::string>& bytes) {
        return bytes == text.utf8 || bytes == text.payloadBytes;
    };
    // ZXing is judged by the bytes it gives, not by its converted text, so all three readers face
    // the same two forms.
    return {exact(read.zxingBytes), exact(read.wechat), exact(read.zbar)};
}

SampleText TextOfLength(std::size_t utf8Bytes, bool chinese, unsigned seed) {
    if (!chinese) {
        const std::string text = AsciiText(utf8Bytes, seed);
        return {"ASCII " + std::to_string(utf8Bytes), text, text, text};
    }
    // Chinese characters take three UTF-8 bytes, so the length is divided by three, with at least
    // one character. For example, 58 gives 19 characters (57 bytes) and 8 gives 2 (6 bytes); the
    // name gives the real UTF-8 size.
    const std::string text = ChineseText(std::max<std::size_t>(1, utf8Bytes / 3), seed);
    const std::string utf8 = platform::CodePageToUtf8(text);
    // Either form may be what the code carries; ReadAsPhone accepts both.
    return {"Chinese " + std::to_string(utf8.size()), text, utf8, text};
}

std::vector<LengthBand> PhoneBands() {
    return {
        {"1-58", {8, 30, 58}},
        {"59-250", {59, 150, 250}},
        {"251-600", {251, 420, 600}},
        {"601-2006", {601, 1200, 2006}},
    };
}

BandShot NthShot(const LengthBand& band, int index, unsigned firstSeed,
                 const camera::Profile& profile, std::size_t logoKinds) {
    const unsigned seed = firstSeed + static_cast<unsigned>(index);
    // Indices 0, 1 and 2 take the band's start, middle and end, and index 3 starts over.
    const std::size_t length = band.lengths[static_cast<std::size_t>(index) % band.lengths.size()];
    const camera::Surface surface =
        (index / 2) % 2 == 0 ? camera::Surface::Screen : camera::Surface::Paper;
    // Indices 3 to 5, 9 to 11 and so on are Chinese. The logo index skips kind 0, so with six
    // kinds index 0 gives 1, 4 gives 5 and 5 gives 1 again; logoKinds must be at least 2. The shot
    // seed is computed in 64 bits.
    return {TextOfLength(length, (index / 3) % 2 == 1, seed),
            1 + static_cast<std::size_t>(index) % (logoKinds - 1),
            camera::DrawShot(profile, surface, seed * 1000003ULL + length)};
}

}  // namespace qrlogo::test
