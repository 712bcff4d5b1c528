#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

// Whether the tool's saved pictures scan: the service's code for a text, shown by the QR
// display area with a logo stretched over it by the logo box, copied as the 208 × 200 snapshot
// the tool saves, then read back by QR decoders.
namespace qrlogo::test {

// A text as the tool sends it (code-page bytes) and what a scanner must read (UTF-8).
struct SampleText {
    std::string name;
    std::string codePage;
    std::string utf8;
    // What zbar and the WeChat engine, which give the payload's bytes as they stand, must give:
    // the UTF-8, or for a Chinese text whose code carries its GB18030 bytes (see SampleTexts)
    // those bytes.
    std::string payloadBytes;
};

// ASCII texts of 1 to 2006 bytes and Chinese texts of 1 to 1003 characters (2006 GB18030
// bytes), the longest the tool sends. Each seed gives the same lengths with other contents.
std::vector<SampleText> SampleTexts(unsigned seed = 0);

// Random contents: ASCII bytes as in links and sentences, or Chinese characters of the first
// level of GB2312 as GB18030 bytes.
std::string AsciiText(std::size_t length, unsigned seed);
std::string ChineseText(std::size_t characters, unsigned seed);

// The version of the code the service draws for the text at the tool's width.
int ChosenVersion(const SampleText& text);

// A logo picture file as the user would pick it; empty bytes stand for no logo.
struct LogoKind {
    std::string name;
    ByteSet bytes;
};

// No logo, then white, black, noise, a dark badge with light letters and a photograph (JPEG).
std::vector<LogoKind> LogoKinds();

// What each reader found in a picture: the text ZXing shows (UTF-8, converted by the code's
// designator or its guess) and the bytes zbar gives, then the bytes ZXing gives and the text
// zbar shows, and the bytes the WeChat engine gives; none where it found no code.
struct Readings {
    std::optional<std::string> zxing;
    std::optional<std::string> zbar;
    std::optional<std::string> zxingBytes;
    std::optional<std::string> zbarText;
    std::optional<std::string> wechat;
};

// Reads the QR code in 0xAARRGGBB pixels (rows from the top) with ZXing, zbar and the WeChat
// engine; ReadBmp the same in a 24-bit BMP file.
Readings ReadPixels(std::span<const std::uint32_t> argb, int width, int height);
Readings ReadBmp(const ByteSet& bmp);

// The tool's main window in this process (offscreen platform) and a QR service on a port of
// 127.0.0.1. Snapshot() asks the service as the generate button does, gives the answer to a
// new picture object of the area, shows the logo in the logo box, lets both paint and returns
// the area's snapshot as the saved file holds it.
class ScanChain {
public:
    explicit ScanChain(int servicePort);
    ~ScanChain();
    ScanChain(const ScanChain&) = delete;
    ScanChain& operator=(const ScanChain&) = delete;

    ByteSet Snapshot(std::string_view codePageText, const ByteSet& logo);
    // The same for a picture of a code made without the service.
    ByteSet SnapshotOfPicture(const ByteSet& picture, const ByteSet& logo);

private:
    int m_servicePort;
    int m_objects = 0;
};

}  // namespace qrlogo::test
