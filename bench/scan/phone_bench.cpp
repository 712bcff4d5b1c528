// How phones read the tool's saved pictures: texts in bands of length, through the service, the
// area, the logo box (a logo over the code, every kind in turn) and the 208 × 200 snapshot, then
// photographed by the phone-camera model on a screen and on paper, alternately, with a careful
// and a hurried hand. Prints the single-shot read rate per band, profile and reader (ZXing-C++,
// the WeChat engine, zbar) with the module sizes the band's codes get, then the rate of the
// pictures shown scaled by a viewer (no camera), and without a logo. Shots are seeded: two runs,
// or two branches, take the same shots of the same texts.
// Usage: bench-phone [SHOTS_PER_BAND [FIRST_SEED [MISSES_FOLDER]]]   (default 60 shots, seed 1;
//        shots that a reader missed are saved as PPM pictures in MISSES_FOLDER when given)
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "service/limits.h"
#include "service/picture.h"
#include "tests/scan/phone_shots.h"
#include "tests/scan/wechat_decode.h"
#include "tests/service/in_process_service.h"

namespace {

using namespace qrlogo::test;
namespace camera = qrlogo::camera;
namespace service = qrlogo::service;

struct Tally {
    int zxing = 0;
    int wechat = 0;
    int zbar = 0;
    int cases = 0;
    void Add(const PhoneReads& read) {
        zxing += read.zxing;
        wechat += read.wechat;
        zbar += read.zbar;
        ++cases;
    }
};

// A shot as a binary PPM picture, to look at what a reader missed.
void SavePpm(const camera::Image& image, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fprintf(file, "P6 %d %d 255\n", image.width, image.height);
    for (const std::uint32_t pixel : image.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                      static_cast<unsigned char>(pixel >> 8),
                                      static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
}

double Percent(int part, int whole) { return whole != 0 ? 100.0 * part / whole : 0.0; }

void PrintRow(const std::string& name, const std::string& modules, const Tally& t) {
    std::printf("%-22s %-8s %7.1f%% %7.1f%% %7.1f%% %6d\n", name.c_str(), modules.c_str(),
                Percent(t.zxing, t.cases), Percent(t.wechat, t.cases), Percent(t.zbar, t.cases),
                t.cases);
    std::fflush(stdout);
}

// The module size, in pixels, of the code the service draws for the text at the tool's width.
int ModulePixels(const SampleText& text) {
    const int modules = 17 + 4 * ChosenVersion(text);
    const auto layout = service::LayOutPicture(modules, service::kDefaultMargin, 200);
    const auto* laidOut = std::get_if<service::PictureLayout>(&layout);
    return laidOut != nullptr ? laidOut->moduleSize : 0;
}

std::string ModuleRange(const std::set<int>& sizes) {
    if (sizes.empty()) return "-";
    return std::to_string(*sizes.begin()) +
           (sizes.size() > 1 ? "-" + std::to_string(*sizes.rbegin()) : "") + "px";
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int shots = argc > 1 ? std::atoi(argv[1]) : 60;
    const unsigned firstSeed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
    const std::string missesFolder = argc > 3 ? argv[3] : "";
    InProcessService running;
    if (!running.Running()) {
        std::fprintf(stderr, "bench-phone: %s\n", running.Error().c_str());
        return 1;
    }
    ScanChain chain(running.Port());
    const std::vector<LogoKind> logos = LogoKinds();
    std::printf("WeChat engine %s its models\n", WeChatModelsLoaded() ? "with" : "WITHOUT");
    std::printf("%-22s %-8s %8s %8s %8s %6s\n", "band, profile", "modules", "ZXing", "WeChat",
                "zbar", "shots");
    const camera::Profile profiles[] = {camera::CarefulHand(), camera::HurriedHand()};
    for (const LengthBand& band : PhoneBands()) {
        std::set<int> sizes;
        for (const camera::Profile& profile : profiles) {
            Tally tally;
            for (int i = 0; i < shots; ++i) {
                const BandShot shot = NthShot(band, i, firstSeed, profile, logos.size());
                const SampleText& text = shot.text;
                sizes.insert(ModulePixels(text));
                const camera::Image saved =
                    ImageOfBmp(chain.Snapshot(text.codePage, logos[shot.logo].bytes));
                const camera::Image photograph = camera::Photograph(saved, shot.shot);
                const PhoneReads read = ReadAsPhone(photograph, text);
                tally.Add(read);
                if (!missesFolder.empty() && (!read.zxing || !read.wechat)) {
                    SavePpm(photograph, missesFolder + "/" + band.name + "-" + profile.name + "-" +
                                            std::to_string(firstSeed + i) +
                                            (read.zxing ? "" : "-ZXing") +
                                            (read.wechat ? "" : "-WeChat") + ".ppm");
                }
            }
            PrintRow(band.name + " " + profile.name, ModuleRange(sizes), tally);
        }
    }
    // Shown scaled by a viewer or a chat's thumbnail, and the same pictures without a logo.
    std::printf("\n%-22s %-8s %8s %8s %8s %6s\n", "band, shown at", "modules", "ZXing", "WeChat",
                "zbar", "cases");
    for (const LengthBand& band : PhoneBands()) {
        std::map<double, Tally> byFactor;
        Tally unscaled;
        Tally noLogo;
        std::set<int> sizes;
        for (const std::size_t length : band.lengths) {
            for (const bool chinese : {false, true}) {
                const SampleText text = TextOfLength(length, chinese, firstSeed);
                sizes.insert(ModulePixels(text));
                for (std::size_t l = 0; l < logos.size(); ++l) {
                    const camera::Image saved =
                        ImageOfBmp(chain.Snapshot(text.codePage, logos[l].bytes));
                    if (l == 0) {
                        noLogo.Add(ReadAsPhone(saved, text));
                        continue;
                    }
                    unscaled.Add(ReadAsPhone(saved, text));
                    for (const double factor : {0.75, 0.9, 1.25, 1.5}) {
                        byFactor[factor].Add(ReadAsPhone(camera::ShowScaled(saved, factor), text));
                    }
                }
            }
        }
        PrintRow(band.name + " no logo", ModuleRange(sizes), noLogo);
        PrintRow(band.name + " 1.0x", ModuleRange(sizes), unscaled);
        for (const auto& [factor, tally] : byFactor) {
            char name[32];
            std::snprintf(name, sizeof name, " %.2fx", factor);
            PrintRow(band.name + name, ModuleRange(sizes), tally);
        }
    }
    return 0;
}
