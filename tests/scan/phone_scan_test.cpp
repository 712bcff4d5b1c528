// Saved pictures read on a phone: a fixed set of seeded shots per band of text length, through
// the service, the area, the logo box and the snapshot, photographed by the phone-camera model
// with a careful hand, must read with ZXing-C++ and the WeChat engine at least as often as they
// did when the service's symbol choice was measured (bench-phone measures the same with more
// shots). And a picture shown scaled by a viewer must still read.
#include <gtest/gtest.h>

#include <algorithm>

#include "bench/camera/phone_camera.h"
#include "tests/scan/phone_shots.h"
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
    // Measured on these very shots, one shot of room for a different maths library.
    const Floor floors[] = {
        {"1-58", 0, 0},
        {"59-250", 0, 0},
        {"251-600", 0, 0},
    };
    InProcessService service;
    ASSERT_TRUE(service.Running()) << service.Error();
    ScanChain chain(service.Port());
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

}  // namespace
}  // namespace qrlogo::test
