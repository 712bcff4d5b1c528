// Saved pictures read on a phone: a fixed set of seeded shots per band of text length, through
// the service, the area, the logo box and the snapshot, photographed by the phone-camera model
// with a careful hand, must read with ZXing-C++ and the WeChat engine at least as often as they
// did when the service's symbol choice was measured (bench-phone measures the same with more
// shots). And a picture shown scaled by a viewer must still read.
#include <gtest/gtest.h>

#include <algorithm>

#include "bench/camera/phone_camera.h"
#include "tests/scan/phone_shots.h"
#include "tests/scan/wechat_decode.h"
#include "tests/service/in_process_service.h"

namespace qrlogo::test {
namespace {

constexpr int kShotsPerBand = 16;

struct Floor {
    const char* band;
    int zxing;  // of kShotsPerBand
    int wechat;
};

TEST(PhoneScan, CarefulShotsReadAtLeastAsOftenAsMeasured) {
    // Measured on these very shots, one shot of room for a different maths library. Texts that
    // only single-pixel modules hold are left out: no reader can promise them at a phone's
    // three camera pixels a module (bench-phone measures them).
    const Floor floors[] = {
        {"1-58", 15, 15},
        {"59-250", 15, 13},
        {"251-600", 12, 11},
    };
    InProcessService service;
    ASSERT_TRUE(service.Running()) << service.Error();
    ScanChain chain(service.Port());
    SayWhetherWeChatHasItsModels();
    const std::vector<LogoKind> logos = LogoKinds();
    for (const LengthBand& band : PhoneBands()) {
        const auto floor = std::find_if(std::begin(floors), std::end(floors),
                                        [&](const Floor& f) { return band.name == f.band; });
        if (floor == std::end(floors)) continue;
        int zxing = 0;
        int wechat = 0;
        for (int i = 0; i < kShotsPerBand; ++i) {
            const BandShot shot = NthShot(band, i, 1, camera::CarefulHand(), logos.size());
            const camera::Image saved =
                ImageOfBmp(chain.Snapshot(shot.text.codePage, logos[shot.logo].bytes));
            const PhoneReads read = ReadAsPhone(camera::Photograph(saved, shot.shot), shot.text);
            zxing += read.zxing;
            wechat += read.wechat;
        }
        std::printf("band %s: ZXing %d, WeChat %d of %d shots\n", band.name.c_str(), zxing, wechat,
                    kShotsPerBand);
        EXPECT_GE(zxing, floor->zxing) << "ZXing, band " << band.name;
        EXPECT_GE(wechat, floor->wechat) << "WeChat, band " << band.name;
    }
}

// A chat's thumbnail or a viewer shows the picture scaled: every code with modules of 2 pixels
// or more reads at 0.9 and 1.25 times its size, under every kind of logo.
TEST(PhoneScan, CodesOfTwoPixelModulesReadShownScaled) {
    InProcessService service;
    ASSERT_TRUE(service.Running()) << service.Error();
    ScanChain chain(service.Port());
    const std::vector<LogoKind> logos = LogoKinds();
    for (const LengthBand& band : PhoneBands()) {
        if (band.name == "601-2006") continue;
        for (const std::size_t length : band.lengths) {
            for (const bool chinese : {false, true}) {
                const SampleText text = TextOfLength(length, chinese, 1);
                for (const LogoKind& logo : logos) {
                    const camera::Image saved =
                        ImageOfBmp(chain.Snapshot(text.codePage, logo.bytes));
                    for (const double factor : {0.9, 1.25}) {
                        const PhoneReads read =
                            ReadAsPhone(camera::ShowScaled(saved, factor), text);
                        EXPECT_TRUE(read.zxing && read.wechat)
                            << "case: " << text.name << ", logo " << logo.name << ", shown at "
                            << factor << (read.zxing ? "" : ", ZXing missed")
                            << (read.wechat ? "" : ", WeChat missed");
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace qrlogo::test
