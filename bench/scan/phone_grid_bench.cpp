// Which symbol reads best on a phone for texts of a band of lengths: for each cell (a level, a
// version and a quiet zone), the same seeded careful-hand shots as bench-phone takes of the band,
// with the text in that very symbol (cut to what the symbol holds), drawn as the service draws
// it (200 pixels, the tool's colours), through the area, the logo box (a logo over the code,
// every kind in turn) and the snapshot, photographed by the phone-camera model and read by
// ZXing-C++, the WeChat engine and zbar. Prints each cell's single-shot read rates. The
// service's choice of version and quiet zone per length (service/symbol_choice.cpp) comes from
// this measurement.
// Usage: bench-phone-grid SHOTS FIRST_SEED BAND[/nologo] CELL...
//        e.g. bench-phone-grid 80 1 1-58 H1m2 H2m4   (BAND as bench-phone names them, "/nologo"
//        for the same shots without a logo; CELL: level, version, "m" and the quiet zone in
//        modules)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/camera/phone_camera.h"
#include "platform/codepage.h"
#include "service/picture.h"
#include "tests/scan/phone_shots.h"

namespace {

using namespace qrlogo::test;
namespace camera = qrlogo::camera;
namespace service = qrlogo::service;

struct Cell {
    std::string name;
    service::EcLevel level;
    int version;
    int margin;
};

std::optional<Cell> ReadCell(const std::string& name) {
    const std::string levels = "LMQH";
    const std::size_t m = name.find('m');
    if (name.size() < 4 || levels.find(name[0]) == std::string::npos || m == std::string::npos) {
        return std::nullopt;
    }
    return Cell{name, static_cast<service::EcLevel>(levels.find(name[0])),
                std::atoi(name.substr(1, m - 1).c_str()), std::atoi(name.c_str() + m + 1)};
}

std::optional<service::QrMatrix> InCell(const std::string& data, const Cell& cell) {
    auto encoded = service::EncodeQr(data, cell.level, cell.version, service::Designator::None);
    auto* matrix = std::get_if<service::QrMatrix>(&encoded);
    if (matrix == nullptr || matrix->size != 17 + 4 * cell.version) return std::nullopt;
    return std::move(*matrix);
}

// The text cut, a character at a time, until the cell's symbol holds it.
std::optional<service::QrMatrix> LongestThatFits(SampleText& text, const Cell& cell) {
    const std::size_t step = text.codePage != text.utf8 ? 2 : 1;
    const std::string whole = text.codePage;
    for (std::size_t length = whole.size(); length > 0; length -= step) {
        const std::string utf8 = qrlogo::platform::CodePageToUtf8(whole.substr(0, length));
        if (auto matrix = InCell(utf8, cell)) {
            text = {text.name, whole.substr(0, length), utf8, utf8};
            return matrix;
        }
    }
    return std::nullopt;
}

double Percent(int part, int whole) { return whole != 0 ? 100.0 * part / whole : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench-phone-grid SHOTS FIRST_SEED BAND CELL...\n");
        return 2;
    }
    const int shots = std::atoi(argv[1]);
    const unsigned firstSeed = static_cast<unsigned>(std::atoi(argv[2]));
    std::string bandName = argv[3];
    const bool withLogo = !bandName.ends_with("/nologo");
    if (!withLogo) bandName.resize(bandName.size() - std::strlen("/nologo"));
    const std::vector<LengthBand> bands = PhoneBands();
    const auto band = std::find_if(bands.begin(), bands.end(),
                                   [&](const LengthBand& b) { return b.name == bandName; });
    if (band == bands.end()) {
        std::fprintf(stderr, "bench-phone-grid: no band %s\n", bandName.c_str());
        return 2;
    }
    ScanChain chain(0);
    const std::vector<LogoKind> logos = LogoKinds();
    service::RenderParameters drawing;
    drawing.width = 200;
    drawing.foreground = {0xcc, 0x00, 0x00};
    std::printf("%-8s %6s %8s %8s %8s %6s %10s\n", "cell", "module", "ZXing", "WeChat", "zbar",
                "shots", "mean bytes");
    for (int a = 4; a < argc; ++a) {
        const std::optional<Cell> cell = ReadCell(argv[a]);
        if (!cell) {
            std::fprintf(stderr, "bench-phone-grid: bad cell %s\n", argv[a]);
            return 2;
        }
        drawing.margin = cell->margin;
        const auto layout = service::LayOutPicture(17 + 4 * cell->version, cell->margin, 200);
        const auto* laidOut = std::get_if<service::PictureLayout>(&layout);
        if (laidOut == nullptr) continue;
        int zxing = 0, wechat = 0, zbar = 0, taken = 0;
        std::size_t bytes = 0;
        for (int i = 0; i < shots; ++i) {
            BandShot shot = NthShot(*band, i, firstSeed, camera::CarefulHand(), logos.size());
            const std::optional<service::QrMatrix> matrix = LongestThatFits(shot.text, *cell);
            if (!matrix) continue;
            const auto png = service::DrawQrPng(*matrix, drawing);
            const qrlogo::ByteSet picture = qrlogo::ByteSet::FromBytes(std::get<std::string>(png));
            const camera::Image saved =
                ImageOfBmp(chain.SnapshotOfPicture(picture, logos[withLogo ? shot.logo : 0].bytes));
            const PhoneReads read = ReadAsPhone(camera::Photograph(saved, shot.shot), shot.text);
            zxing += read.zxing;
            wechat += read.wechat;
            zbar += read.zbar;
            bytes += shot.text.utf8.size();
            ++taken;
        }
        std::printf("%-8s %4dpx %7.1f%% %7.1f%% %7.1f%% %6d %10zu\n", cell->name.c_str(),
                    laidOut->moduleSize, Percent(zxing, taken), Percent(wechat, taken),
                    Percent(zbar, taken), taken, taken != 0 ? bytes / taken : 0);
        std::fflush(stdout);
    }
    return 0;
}
