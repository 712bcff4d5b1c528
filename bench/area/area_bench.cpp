// A full repaint of the QR display area after 1, 100 and 1000 generate clicks, each of which
// left an opaque 200 x 200 picture at (0, 0). Painting starts from the topmost opaque
// picture, so the buried ones should cost nothing; the last line gives the 1000-object time
// over the 1-object time.
//
// Then the memory the area keeps after clicks, from the kernel's resident size: 60 clicks
// with QR pictures, six with a small PNG that declares 8192 x 8192, six with a GIF of 5,000
// one-pixel frames on a 256 x 256 screen.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qr/cartoon_box.h"
#include "tests/decode/fixtures.h"
#include "tests/qr/png_builder.h"
#include "tests/support/process_memory.h"

namespace qrlogo {
namespace {

using test::ResetPeak;
using test::StatusMiB;

class HeadlessControl : public platform::CustomControl {
public:
    void SetPainter(platform::ControlPainter*) override {}
    Rect ClientRect() const override { return Rect{0, 0, 208, 200}; }
    void Invalidate(const Rect&) override {}
    void UpdateNow() override {}
    void StartTimer(int, std::function<void()>) override {}
    void StopTimer() override {}
    void RequestRepaintFromAnyThread() override {}
    void SetVisible(bool) override {}
    bool IsVisible() const override { return true; }
    int DisplayBitsPerPixel() const override { return 32; }
};

std::uint32_t NoClock() { return 0; }

// A QR-like picture: 8-pixel modules of dark red and white.
ByteSet QrLikePng(int seed) {
    test::PngLayout layout;
    layout.width = layout.height = 200;
    for (int y = 0; y < 200; ++y) {
        layout.rows.emplace_back();
        for (int x = 0; x < 200; ++x) {
            const bool dark = ((x / 8) * 31 + (y / 8) * 17 + seed) % 3 == 0;
            const std::uint8_t red = dark ? 0xCC : 0xFF, other = dark ? 0x00 : 0xFF;
            layout.rows.back().insert(layout.rows.back().end(), {red, other, other});
        }
    }
    const std::vector<std::uint8_t> bytes = test::BuildPng(layout);
    return ByteSet::FromBytes(std::span(bytes));
}

void FullRepaint(benchmark::State& state) {
    HeadlessControl control;
    CartoonBox box(control, 0xFFD4D0C8, &NoClock);
    const ByteSet bytes = QrLikePng(0);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        box.SetObjectPicture(box.AddPictureObject(nullptr, 0, 0, true), bytes);
    }
    for (auto _ : state) {
        const PixelBuffer& pixels = box.Paint(Rect{0, 0, 208, 200});
        benchmark::DoNotOptimize(pixels.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FullRepaint)->Arg(1)->Arg(100)->Arg(1000);

// An 8192 x 8192 grey PNG of one level: it compresses to about 65 KB.
ByteSet HugeFlatPng() {
    test::PngLayout layout;
    layout.width = layout.height = 8192;
    layout.colourType = 0;
    layout.rows.assign(8192, std::vector<std::uint8_t>(8192, 0x80));
    const std::vector<std::uint8_t> bytes = test::BuildPng(layout);
    return ByteSet::FromBytes(std::span(bytes));
}

ByteSet ManyFrameGif() {
    test::GifLayout layout{.width = 256, .height = 256};
    layout.globalTable = {{0, 0, 0}, {255, 255, 255}};
    for (int i = 0; i < 5000; ++i) {
        layout.frames.push_back(test::GifFrame{.left = i % 256,
                                               .top = i / 256,
                                               .width = 1,
                                               .height = 1,
                                               .indices = {1},
                                               .control = true});
    }
    const std::vector<std::uint8_t> bytes = test::MakeGif(layout);
    return ByteSet::FromBytes(std::span(bytes));
}

struct ClickMemory {
    double keptMiB = 0;  // resident after the clicks
    double peakMiB = 0;  // resident at the peak while they ran
};

// Resident memory added by `clicks` generate clicks that each get `bytes`, painted as the
// window would paint them.
ClickMemory ClickGrowth(const ByteSet& bytes, int clicks) {
    HeadlessControl control;
    CartoonBox box(control, 0xFFD4D0C8, &NoClock);
    box.Paint(Rect{0, 0, 208, 200});
    const double before = StatusMiB("VmRSS");
    ResetPeak();
    for (int i = 0; i < clicks; ++i) {
        box.SetObjectPicture(box.AddPictureObject(nullptr, 0, 0, true), bytes);
        box.Paint(Rect{0, 0, 208, 200});
    }
    return {StatusMiB("VmRSS") - before, StatusMiB("VmHWM") - before};
}

void PrintClickMemory() {
    // The normal clicks first, before anything else has grown the heap.
    const ByteSet qr = QrLikePng(0);
    const ClickMemory normal = ClickGrowth(qr, 60);
    const ByteSet png = HugeFlatPng(), gif = ManyFrameGif();
    const ClickMemory hostilePng = ClickGrowth(png, 6);
    const ClickMemory hostileGif = ClickGrowth(gif, 6);
    std::printf("60 clicks, %zu-byte QR PNG: +%.2f MiB (%.0f KiB a click), peak +%.2f MiB\n",
                qr.Bytes().size(), normal.keptMiB, normal.keptMiB * 1024 / 60, normal.peakMiB);
    std::printf("6 clicks, %zu-byte PNG of 8192 x 8192: +%.2f MiB, peak +%.2f MiB\n",
                png.Bytes().size(), hostilePng.keptMiB, hostilePng.peakMiB);
    std::printf("6 clicks, %zu-byte GIF of 5,000 frames: +%.2f MiB, peak +%.2f MiB\n",
                gif.Bytes().size(), hostileGif.keptMiB, hostileGif.peakMiB);
    const double hostile = hostilePng.keptMiB + hostileGif.keptMiB;
    std::printf("hostile clicks together: +%.2f MiB (target <= 40: %s)\n", hostile,
                hostile <= 40 ? "met" : "MISSED");
}

// The console output plus the time per iteration of each object count.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                m_seconds[run.run_name.args] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
    }
    std::map<std::string, double> m_seconds;
};

}  // namespace
}  // namespace qrlogo

int main(int argc, char** argv) {
    qrlogo::PrintClickMemory();
    benchmark::Initialize(&argc, argv);
    qrlogo::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto one = reporter.m_seconds.find("1"), many = reporter.m_seconds.find("1000");
    if (one == reporter.m_seconds.end() || many == reporter.m_seconds.end() || one->second <= 0) {
        std::printf("ratio 1000/1: unknown\n");
        return 1;
    }
    std::printf("ratio 1000/1: %.3f\n", many->second / one->second);
    return 0;
}
