// The tool's window as the screen shows it under fractional desktop scaling: run with
// QT_SCALE_FACTOR set (1.25, 1.5), it makes each band's codes under every kind of logo through
// the real chain, checks that the saved capture stays 208 × 200, and reads the code from a
// screenshot of the window at the screen's device pixels with ZXing-C++, the WeChat engine and
// zbar. Prints the read rate per band and reader.
// Usage: QT_SCALE_FACTOR=1.25 bench-scaled-window
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "tests/scan/phone_shots.h"
#include "tests/service/in_process_service.h"

namespace {

using namespace qrlogo::test;

// The tool's visible top-level window as the screen shows it, in device pixels.
std::optional<qrlogo::camera::Image> Screenshot() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        const QImage image = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
        qrlogo::camera::Image shot{image.width(), image.height(), {}};
        shot.pixels.reserve(static_cast<std::size_t>(image.width()) * image.height());
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            shot.pixels.insert(shot.pixels.end(), row, row + image.width());
        }
        return shot;
    }
    return std::nullopt;
}

}  // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InProcessService running;
    if (!running.Running()) {
        std::fprintf(stderr, "bench-scaled-window: %s\n", running.Error().c_str());
        return 1;
    }
    ScanChain chain(running.Port());
    const std::vector<LogoKind> logos = LogoKinds();
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    std::printf("QT_SCALE_FACTOR %s\n%-10s %8s %8s %8s %6s %s\n", factor ? factor : "unset", "band",
                "ZXing", "WeChat", "zbar", "cases", "captures not 208x200");
    for (const LengthBand& band : PhoneBands()) {
        int zxing = 0, wechat = 0, zbar = 0, cases = 0, wrongSize = 0;
        for (const std::size_t length : band.lengths) {
            for (const bool chinese : {false, true}) {
                const SampleText text = TextOfLength(length, chinese, 1);
                for (const LogoKind& logo : logos) {
                    const qrlogo::camera::Image saved =
                        ImageOfBmp(chain.Snapshot(text.codePage, logo.bytes));
                    wrongSize += saved.width != 208 || saved.height != 200;
                    const std::optional<qrlogo::camera::Image> shown = Screenshot();
                    if (!shown) {
                        std::fprintf(stderr, "bench-scaled-window: no window shown\n");
                        return 1;
                    }
                    if (cases == 0 && band.name == PhoneBands().front().name) {
                        std::printf("window screenshot %d x %d device pixels\n", shown->width,
                                    shown->height);
                    }
                    const PhoneReads read = ReadAsPhone(*shown, text);
                    zxing += read.zxing;
                    wechat += read.wechat;
                    zbar += read.zbar;
                    ++cases;
                }
            }
        }
        std::printf("%-10s %7.1f%% %7.1f%% %7.1f%% %6d %d\n", band.name.c_str(),
                    100.0 * zxing / cases, 100.0 * wechat / cases, 100.0 * zbar / cases, cases,
                    wrongSize);
        std::fflush(stdout);
    }
    return 0;
}
