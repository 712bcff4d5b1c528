// The logo box taking a large picture: the time to decode and prepare it, and the memory it
// needs on top of the file's bytes, at the peak while it prepares the picture and afterwards
// while it shows it. The memory counters come from the kernel's peak resident size, which is
// reset before each write of the picture.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <string>

#include "logo/pic_box.h"
#include "tests/decode/fixtures.h"
#include "tests/logo/fake_control.h"

namespace {

// "VmRSS" or "VmHWM" of this process, in MiB.
double StatusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1)) / 1024;
    }
    return 0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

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

}  // namespace

int main(int argc, char** argv) {
    // The box takes its background colour from the toolkit's palette.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
