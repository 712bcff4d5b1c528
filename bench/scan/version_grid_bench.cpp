// Which symbol versions read under the tool's logo: for each level and version, random texts
// from a few bytes up to the version's capacity, put in that very version, drawn as the service
// draws them (200 pixels, the tool's colours), then through the area, the logo box and the
// snapshot, read by ZXing, zbar and the WeChat engine under every kind of logo. Prints, per level
// and version,
// the samples that did not read back exactly, by decoder and logo kind. The service's lists of
// versions that read (service/symbol_choice.cpp) come from this measurement.
// Usage: bench-scan-versions [SAMPLES [FIRST_SEED [LEVEL+VERSION ...]]]
//        e.g. bench-scan-versions 32 1 H28 Q30   (default: 16 samples, seed 1, every version
//        of H, Q and M)
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "service/picture.h"
#include "tests/scan/scan_chain.h"

namespace {

using qrlogo::service::EcLevel;

constexpr int kMissesToList = 12;

struct Grid {
    EcLevel level;
    char name;
    int version;
};

std::vector<Grid> Cells(int argc, char** argv) {
    const std::pair<EcLevel, char> levels[] = {
        {EcLevel::H, 'H'}, {EcLevel::Q, 'Q'}, {EcLevel::M, 'M'}, {EcLevel::L, 'L'}};
    std::vector<Grid> cells;
    for (int i = 3; i < argc; ++i) {
        for (const auto& [level, name] : levels) {
            if (argv[i][0] == name) cells.push_back({level, name, std::atoi(argv[i] + 1)});
        }
    }
    if (!cells.empty()) return cells;
    for (int l = 0; l < 3; ++l) {
        for (int version = 1; version <= 40; ++version) {
            cells.push_back({levels[l].first, levels[l].second, version});
        }
    }
    return cells;
}

bool InVersion(const std::string& data, EcLevel level, int version) {
    const auto encoded =
        qrlogo::service::EncodeQr(data, level, version, qrlogo::service::Designator::None);
    const auto* matrix = std::get_if<qrlogo::service::QrMatrix>(&encoded);
    return matrix != nullptr && matrix->size == 17 + 4 * version;
}

// The most 8-bit bytes the version holds at the level.
std::size_t Capacity(EcLevel level, int version) {
    std::size_t fits = 0;
    std::size_t tooMany = 2954;
    while (tooMany - fits > 1) {
        const std::size_t middle = (fits + tooMany) / 2;
        (InVersion(std::string(middle, '\xe9'), level, version) ? fits : tooMany) = middle;
    }
    return fits;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qrlogo::test;
    namespace service = qrlogo::service;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int samples = argc > 1 ? std::atoi(argv[1]) : 16;
    const unsigned firstSeed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
    const std::vector<LogoKind> logos = LogoKinds();
    ScanChain chain(0);
    service::RenderParameters drawing;
    drawing.width = 200;
    drawing.foreground = {0xcc, 0x00, 0x00};
    int totalMisses = 0;
    for (const Grid& cell : Cells(argc, argv)) {
        const std::size_t capacity = Capacity(cell.level, cell.version);
        if (capacity == 0) continue;
        std::vector<int> zxingMisses(logos.size());
        std::vector<int> zbarMisses(logos.size());
        std::vector<int> wechatMisses(logos.size());
        std::string missed;
        for (int sample = 0; sample < samples; ++sample) {
            const unsigned seed = firstSeed + static_cast<unsigned>(sample);
            std::mt19937 random(seed * 7919 + static_cast<unsigned>(cell.version));
            const std::size_t length = 1 + random() % capacity;
            // Half ASCII, half Chinese as UTF-8 (three bytes a character).
            const std::string text =
                sample % 2 == 0
                    ? AsciiText(length, seed)
                    : qrlogo::platform::CodePageToUtf8(ChineseText(length / 3 + 1, seed));
            if (!InVersion(text, cell.level, cell.version)) continue;
            const auto encoded =
                service::EncodeQr(text, cell.level, cell.version, service::Designator::None);
            const auto png = service::DrawQrPng(std::get<service::QrMatrix>(encoded), drawing);
            const qrlogo::ByteSet picture = qrlogo::ByteSet::FromBytes(std::get<std::string>(png));
            for (std::size_t l = 0; l < logos.size(); ++l) {
                const Readings read = ReadBmp(chain.SnapshotOfPicture(picture, logos[l].bytes));
                const bool zxing = read.zxing == text;
                const bool zbar = read.zbar == text;
                const bool wechat = read.wechat == text;
                zxingMisses[l] += !zxing;
                zbarMisses[l] += !zbar;
                wechatMisses[l] += !wechat;
                if (!zxing || !zbar || !wechat) {
                    missed += " " + logos[l].name + "/" + std::to_string(text.size()) + "B/s" +
                              std::to_string(seed) + (zxing ? "" : "/ZXing") +
                              (zbar ? "" : "/zbar") + (wechat ? "" : "/WeChat");
                }
            }
        }
        int misses = 0;
        std::string byLogo;
        for (std::size_t l = 0; l < logos.size(); ++l) {
            const int logoMisses = zxingMisses[l] + zbarMisses[l] + wechatMisses[l];
            misses += logoMisses;
            if (logoMisses == 0) continue;
            byLogo += " " + logos[l].name + " " + std::to_string(zxingMisses[l]) + "/" +
                      std::to_string(zbarMisses[l]) + "/" + std::to_string(wechatMisses[l]);
        }
        totalMisses += misses;
        std::printf("%c%-2d cap %4zu  %s%s\n", cell.name, cell.version, capacity,
                    misses == 0 ? "all read" : "misses (ZXing/zbar/WeChat):", byLogo.c_str());
        // The samples themselves only where few missed: many misses say enough by their count.
        if (misses != 0 && misses <= kMissesToList) std::printf("    %s\n", missed.c_str());
        std::fflush(stdout);
    }
    std::printf("misses in all: %d\n", totalMisses);
    return 0;
}
