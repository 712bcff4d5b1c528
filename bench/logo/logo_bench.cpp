// The logo box taking a large picture: the time to decode and prepare it, and the memory it
// needs on top of the file's bytes, at the peak while it prepares the picture and afterwards
// while it shows it. Then a 1 GiB file that holds no picture, read as the logo is read and
// written to the box: the memory at the peak and afterwards, file included. The memory
// counters come from the kernel's peak resident size, which is reset before each write of the
// picture. Last, the processor time an animated GIF logo costs in 10 s of playing, painted
// at every repaint request as the window paints it: 4,000 one-pixel images of delay 0 on a
// screen of 8192 x 8192, and the same on 200 x 200.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "logo/pic_box.h"
#include "platform/file_bytes.h"
#include "tests/decode/fixtures.h"
#include "tests/logo/fake_control.h"
#include "tests/support/process_memory.h"

namespace {

using qrlogo::test::ResetPeak;
using qrlogo::test::StatusMiB;

qrlogo::test::Bytes LargeBmp() {
    constexpr int kSide = 4096;
    qrlogo::test::BmpLayout layout{.width = kSide, .height = kSide, .bits = 24};
    for (int y = 0; y < kSide; ++y) {
        qrlogo::test::Bytes row(kSide * 3);
        for (int x = 0; x < kSide * 3; ++x) row[x] = static_cast<std::uint8_t>(x ^ y);
        layout.rows.push_back(std::move(row));
    }
    return qrlogo::test::MakeBmp(layout);
}

void BM_LogoBoxTakesA4096Square24BitBmp(benchmark::State& state) {
    const qrlogo::test::Bytes file = LargeBmp();
    qrlogo::test::FakeControl control;
    double peak = 0, kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        qrlogo::ByteSet bytes = qrlogo::ByteSet::FromBytes(file);
        auto box = std::make_unique<qrlogo::PicBox>(control);
        const double before = StatusMiB("VmRSS");
        ResetPeak();
        state.ResumeTiming();
        box->SetPicture(std::move(bytes));
        state.PauseTiming();
        peak = StatusMiB("VmHWM") - before;
        kept = StatusMiB("VmRSS") - before;
        box.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak;
    state.counters["kept_MiB"] = kept;
}
BENCHMARK(BM_LogoBoxTakesA4096Square24BitBmp)->Unit(benchmark::kMillisecond)->Iterations(3);

// Read as the add-logo handler reads it: straight into the byte set the box takes.
qrlogo::ByteSet ReadAsTheHandlerDoes(const std::string& path) {
    qrlogo::ByteSet bytes;
    const std::size_t count = qrlogo::platform::ReadFileBytes(path, [&bytes](std::size_t length) {
        bytes = qrlogo::ByteSet::TryWithCount(length);
        return bytes.Writable();
    });
    bytes.Shorten(count);
    return bytes;
}

void BM_LogoBoxTakesA1GiBFileWithoutAPicture(benchmark::State& state) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("qrlogo-bench-" + std::to_string(std::random_device()()));
    {
        // Random bytes, so the file is no picture and no page of it is shared zeroes.
        std::ofstream file(path, std::ios::binary);
        std::mt19937_64 random(21);
        std::vector<std::uint64_t> block(1 << 17);
        for (int i = 0; i < 1024; ++i) {
            for (auto& word : block) word = random();
            file.write(reinterpret_cast<const char*>(block.data()),
                       static_cast<std::streamsize>(block.size() * sizeof(std::uint64_t)));
        }
    }
    qrlogo::test::FakeControl control;
    double peak = 0, kept = 0;
    for (auto _ : state) {
        auto box = std::make_unique<qrlogo::PicBox>(control);
        const double before = StatusMiB("VmRSS");
        ResetPeak();
        box->SetPicture(ReadAsTheHandlerDoes(path.string()));
        peak = StatusMiB("VmHWM") - before;
        kept = StatusMiB("VmRSS") - before;
    }
    std::filesystem::remove(path);
    state.counters["peak_MiB"] = peak;
    state.counters["kept_MiB"] = kept;
}
BENCHMARK(BM_LogoBoxTakesA1GiBFileWithoutAPicture)->Unit(benchmark::kMillisecond)->Iterations(2);

qrlogo::ByteSet OnePixelAnimation(int side) {
    qrlogo::test::GifLayout layout{.width = side, .height = side};
    layout.globalTable = {{0, 0, 0}, {255, 255, 255}};
    for (int i = 0; i < 4000; ++i) {
        layout.frames.push_back(
            qrlogo::test::GifFrame{.left = (i * 2039) % side,
                                   .top = (i * 4093) % side,
                                   .width = 1,
                                   .height = 1,
                                   .indices = {static_cast<std::uint8_t>(i % 2)},
                                   .control = true});
    }
    return qrlogo::ByteSet::FromBytes(qrlogo::test::MakeGif(layout));
}

// Processor seconds of the whole process (animation thread included) while `bytes` play for
// `span`, from the first paint on.
double AnimationProcessorSeconds(const qrlogo::ByteSet& bytes, std::chrono::seconds span) {
    qrlogo::test::FakeControl control;
    qrlogo::PicBox box(control);
    box.SetPicture(bytes);
    box.Paint(control.ClientRect());
    const std::clock_t start = std::clock();
    int painted = control.repaintRequests;
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        if (control.repaintRequests != painted) {
            painted = control.repaintRequests;
            box.Paint(control.ClientRect());
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

void PrintAnimationCost() {
    for (const int side : {8192, 200}) {
        const qrlogo::ByteSet bytes = OnePixelAnimation(side);
        const double seconds = AnimationProcessorSeconds(bytes, std::chrono::seconds(10));
        std::printf(
            "GIF logo of %d x %d, 4000 one-pixel images (%zu bytes): %.2f s of processor "
            "per 10 s%s\n",
            side, side, bytes.Count(), seconds,
            side == 8192 ? (seconds < 1 ? " (target < 1: met)" : " (target < 1: MISSED)") : "");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The box takes its background colour from the toolkit's palette.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintAnimationCost();
    return 0;
}
