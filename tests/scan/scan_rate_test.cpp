// Every text the tool sends comes back as a saved picture that scans: for each sample text and
// each kind of logo, the snapshot of the area must read, with ZXing, as exactly the text's UTF-8
// bytes, and with the WeChat engine and zbar as the same or, for the longest Chinese texts,
// their GB18030 bytes (neither converts the character set the designator names).
#include <gtest/gtest.h>

#include "tests/scan/scan_chain.h"
#include "tests/scan/wechat_decode.h"
#include "tests/service/in_process_service.h"

namespace qrlogo::test {
namespace {

// The texts' own contents, then other contents of the same lengths: a symbol version that reads
// for one text and not for another of its size misses only now and then, under the noise logo
// with zbar, and these seeds gave such misses in versions that read for the first.
constexpr unsigned kSeeds[] = {0, 4000, 6000};

// Versions 7 to 11 give phones modules of 3 pixels or more, but a logo over their middle hides
// the alignment patterns zbar maps the grid with: zbar may miss them, the phone readers may not.
bool ZbarMayMiss(int version, const LogoKind& logo) {
    return version >= 7 && version <= 11 && !logo.bytes.IsEmpty();
}

// From version 20 on, modules are single pixels: the WeChat engine misses a few of those codes,
// with its models or without; bench-scan counts them.
constexpr int kLastVersionOfTwoPixels = 19;

TEST(ScanRate, EveryTextScansUnderEveryLogo) {
    InProcessService service;
    ASSERT_TRUE(service.Running()) << service.Error();
    ScanChain chain(service.Port());
    SayWhetherWeChatHasItsModels();
    const std::vector<LogoKind> logos = LogoKinds();
    for (const unsigned seed : kSeeds) {
        for (const SampleText& text : SampleTexts(seed)) {
            const int version = ChosenVersion(text);
            for (const LogoKind& logo : logos) {
                const std::string where =
                    text.name + ", seed " + std::to_string(seed) + ", logo " + logo.name;
                const Readings read = ReadBmp(chain.Snapshot(text.codePage, logo.bytes));
                // Whether each read, not the long payloads themselves, in the failure messages.
                EXPECT_TRUE(read.zxing == text.utf8) << "ZXing, case: " << where;
                if (!ZbarMayMiss(version, logo)) {
                    EXPECT_TRUE(read.zbar == text.payloadBytes) << "zbar, case: " << where;
                }
                if (version <= kLastVersionOfTwoPixels) {
                    EXPECT_TRUE(read.wechat == text.payloadBytes) << "WeChat, case: " << where;
                }
            }
        }
    }
}

}  // namespace
}  // namespace qrlogo::test
