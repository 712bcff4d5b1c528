// Every text the tool sends comes back as a saved picture that scans: for each sample text and
// each kind of logo, the snapshot of the area must read, with ZXing, as exactly the text's UTF-8
// bytes, and with zbar and the WeChat engine as the same or, for the longest Chinese texts,
// their GB18030 bytes (neither converts the character set the designator names).
#include <gtest/gtest.h>

#include "tests/scan/scan_chain.h"
#include "tests/service/in_process_service.h"

namespace qrlogo::test {
namespace {

// The texts' own contents, then other contents of the same lengths: a symbol version that reads
// for one text and not for another of its size misses only now and then, under the noise logo
// with zbar, and these seeds gave such misses in versions that read for the first.
constexpr unsigned kSeeds[] = {0, 4000, 6000};

TEST(ScanRate, EveryTextScansUnderEveryLogo) {
    InProcessService service;
    ASSERT_TRUE(service.Running()) << service.Error();
    ScanChain chain(service.Port());
    const std::vector<LogoKind> logos = LogoKinds();
    for (const unsigned seed : kSeeds) {
        for (const SampleText& text : SampleTexts(seed)) {
            for (const LogoKind& logo : logos) {
                const Readings read = ReadBmp(chain.Snapshot(text.codePage, logo.bytes));
                EXPECT_EQ(read.zxing, text.utf8)
                    << "ZXing, case: " << text.name << ", seed " << seed << ", logo " << logo.name;
                EXPECT_EQ(read.zbar, text.payloadBytes)
                    << "zbar, case: " << text.name << ", seed " << seed << ", logo " << logo.name;
                EXPECT_EQ(read.wechat, text.payloadBytes)
                    << "WeChat, case: " << text.name << ", seed " << seed << ", logo " << logo.name;
            }
        }
    }
}

}  // namespace
}  // namespace qrlogo::test
