#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/camera/phone_camera.h"
#include "tests/scan/scan_chain.h"

// Saved pictures as phones read them: photographed by the camera model, or shown scaled.
namespace qrlogo::test {

// Which readers read a photograph or a scaled view back exactly.
struct PhoneReads {
    bool zxing = false;
    bool wechat = false;
    bool zbar = false;
};

// The saved 208 × 200 capture as the camera model takes it.
camera::Image ImageOfBmp(const ByteSet& bmp);

// Reads `image`; a reader reads the text when it gives the text's UTF-8 or, for a code that
// carries the GB18030 bytes, those bytes (the WeChat engine and zbar convert no Chinese set).
PhoneReads ReadAsPhone(const camera::Image& image, const SampleText& text);

// A text of about `utf8Bytes` bytes of UTF-8: ASCII, or Chinese characters (three bytes each).
SampleText TextOfLength(std::size_t utf8Bytes, bool chinese, unsigned seed);

// The lengths the phone measurements sample, in bands by the module size they get with the
// logo over them: a length at each band's start, middle and end.
struct LengthBand {
    std::string name;
    std::vector<std::size_t> lengths;
};
std::vector<LengthBand> PhoneBands();

// The shot number `index` of a band: its lengths in turn, ASCII and Chinese by threes, every
// logo kind but none in turn (the logo lies over the code), screen and paper by twos; the text's
// contents and the shot's settings seeded from `firstSeed` + index.
struct BandShot {
    SampleText text;
    std::size_t logo;  // index into LogoKinds()
    camera::Shot shot;
};
BandShot NthShot(const LengthBand& band, int index, unsigned firstSeed,
                 const camera::Profile& profile, std::size_t logoKinds);

}  // namespace qrlogo::test
