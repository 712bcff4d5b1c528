#include "tests/scan/scan_chain.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/layout.h"
#include "app/main_window.h"
#include "capture/snapshot_bitmap.h"
#include "logo/pic_box.h"
#include "platform/codepage.h"
#include "platform/fetch_url_body.h"
#include "platform/process.h"
#include "qr/cartoon_box.h"
#include "qr/request.h"
#include "service/charset.h"
#include "service/limits.h"
#include "service/symbol_choice.h"
#include "tests/scan/wechat_decode.h"
#include "tests/scan/zbar_decode.h"
#include "tests/support/qr_decode.h"
#include "tests/support/qt_app.h"
#include "tests/support/tool_session.h"
#include "tests/support/whole_file.h"

namespace qrlogo::test {
namespace {

// The area keeps every object it was given; a fresh window now and then keeps memory flat.
constexpr int kObjectsPerWindow = 64;

ByteSet FileBytes(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    return ByteSet::FromBytes(std::span<const std::uint8_t>(bytes));
}

std::filesystem::path SourceDirectory() {
    const char* folder = std::getenv("QRLOGO_SOURCE_DIR");
    return folder != nullptr ? folder : QRLOGO_SOURCE_DIR;
}

// A badge: dark rounded field with light block letters, as company logos often are.
PixelBuffer Badge() {
    PixelBuffer badge(144, 64, Argb(0x20, 0x2a, 0x44));
    constexpr const char* kLetters[] = {
        "#### #### ####", "#  # #    #   ", "#### ###  # ##", "# #  #    #  #", "#  # #### ####",
    };
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 14; ++column) {
            if (kLetters[row][column] != '#') continue;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x)
                    badge.At(16 + column * 8 + x, 12 + row * 8 + y) = Argb(0xf0, 0xe8, 0xd0);
            }
        }
    }
    return badge;
}

}  // namespace

std::string AsciiText(std::size_t length, unsigned seed) {
    // Lower case and punctuation, as in links and sentences, so the code uses 8-bit bytes.
    constexpr std::string_view alphabet =
        "abcdefghijklmnopqrstuvwxyz0123456789 .,:;/?=&%#-_+~!()ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::mt19937 random(seed);
    std::string text(length, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
}

// Characters of the first level of GB2312, the commonest Chinese characters, two bytes each.
std::string ChineseText(std::size_t characters, unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    for (std::size_t i = 0; i < characters; ++i) {
        text += static_cast<char>(0xB0 + random() % (0xD7 - 0xB0));
        text += static_cast<char>(0xA1 + random() % (0xFE - 0xA1 + 1));
    }
    return text;
}

std::vector<SampleText> SampleTexts(unsigned seed) {
    std::vector<SampleText> texts;
    for (const std::size_t length : {1, 15, 60, 120, 200, 300, 400, 500, 600, 700, 800, 900, 1000,
                                     1100, 1273, 1400, 1600, 1800, 2006}) {
        const std::string text = AsciiText(length, static_cast<unsigned>(length) + seed);
        texts.push_back({"ASCII " + std::to_string(length), text, text, text});
    }
    // From 700 characters the UTF-8 (three bytes a character) is too long for every symbol that
    // reads under the logo (M in version 38 holds 2099 bytes), and from 985 characters for any
    // symbol at all (2953 bytes), so the code carries the GB18030 bytes (two a character) with
    // the GB2312 designator (ECI 29). ZXing converts them to UTF-8. zbar knows no Chinese
    // designator and the WeChat engine's port converts none: both give those bytes as they
    // stand, a known exception, by capacity.
    constexpr std::size_t kLongestUtf8Characters = 699;
    for (const std::size_t characters :
         {1,   10,  40,  80,  120, 160, 200, 250, 300, 350, 400, 450, 500, 550,
          600, 650, 699, 700, 737, 776, 800, 850, 900, 950, 984, 985, 1003}) {
        const std::string text = ChineseText(characters, static_cast<unsigned>(characters) + seed);
        const std::string utf8 = platform::CodePageToUtf8(text);
        texts.push_back({"Chinese " + std::to_string(characters), text, utf8,
                         characters > kLongestUtf8Characters ? text : utf8});
    }
    return texts;
}

int ChosenVersion(const SampleText& text) {
    namespace service = qrlogo::service;
    std::optional<service::Payload> gb18030;
    if (text.codePage != text.utf8) {
        gb18030 = service::Payload{text.codePage, service::IsGb2312(text.codePage)
                                                      ? service::Designator::Gb2312
                                                      : service::Designator::Gb18030};
    }
    const auto encoded = service::EncodeForLogo({text.utf8}, gb18030, 200, service::kDefaultMargin);
    const auto* matrix = std::get_if<service::QrMatrix>(&encoded);
    return matrix != nullptr ? (matrix->size - 17) / 4 : 0;
}

std::vector<LogoKind> LogoKinds() {
    PixelBuffer noise(72, 32);
    std::mt19937 random(7);
    for (std::uint32_t& pixel : noise.pixels) {
        pixel = Argb(random() % 256, random() % 256, random() % 256);
    }
    std::vector<LogoKind> kinds;
    kinds.push_back({"none", ByteSet()});
    kinds.push_back({"white", BmpFileFromPixels(PixelBuffer(8, 8, Argb(0xff, 0xff, 0xff)))});
    kinds.push_back({"black", BmpFileFromPixels(PixelBuffer(8, 8, Argb(0, 0, 0)))});
    kinds.push_back({"noise", BmpFileFromPixels(noise)});
    kinds.push_back({"badge", BmpFileFromPixels(Badge())});
    kinds.push_back({"photo", FileBytes(SourceDirectory() / "tests/data/jpeg/photo_logo.jpg")});
    return kinds;
}

Readings ReadPixels(std::span<const std::uint32_t> argb, int width, int height) {
    return {DecodeQrFromArgb(argb, width, height, QrPayload::Text),
            DecodeQrWithZbar(argb, width, height, QrPayload::Bytes),
            DecodeQrFromArgb(argb, width, height, QrPayload::Bytes),
            DecodeQrWithZbar(argb, width, height, QrPayload::Text),
            DecodeQrWithWeChat(argb, width, height)};
}

Readings ReadBmp(const ByteSet& bmp) {
    const std::optional<BmpPixels> pixels =
        ReadBmp24(std::vector<std::uint8_t>(bmp.Bytes().begin(), bmp.Bytes().end()));
    if (!pixels) return {};
    return ReadPixels(pixels->pixels, pixels->width, pixels->height);
}

ScanChain::ScanChain(int servicePort) : m_servicePort(servicePort) {
    OpenMainWindow(StartPlatformOnce());
}

ScanChain::~ScanChain() { CloseMainWindowForGood(); }

ByteSet ScanChain::Snapshot(std::string_view codePageText, const ByteSet& logo) {
    // The request the generate button sends, to the service on the chain's port.
    const std::string url(BuildRequestUrl(Text::FromBytes(codePageText)).View());
    const std::string target = url.substr(url.find("/api.php"));
    return SnapshotOfPicture(ByteSet::FromBytes(platform::FetchUrlBody(
                                 StartPlatformOnce().Http(),
                                 "http://127.0.0.1:" + std::to_string(m_servicePort) + target)),
                             logo);
}

ByteSet ScanChain::SnapshotOfPicture(const ByteSet& code, const ByteSet& logo) {
    if (++m_objects > kObjectsPerWindow) {
        CloseMainWindowForGood();
        OpenMainWindow(StartPlatformOnce());
        m_objects = 1;
    }
    图片框1().SetPicture(logo);
    图片框1().SetVisible(!logo.IsEmpty());
    const std::int32_t id = 动画框1().AddPictureObject(nullptr, 0, 0, true);
    动画框1().SetObjectPicture(id, code);
    QApplication::processEvents();
    return CaptureWindowBitmap(WindowOfControl(k动画框1));
}

}  // namespace qrlogo::test
