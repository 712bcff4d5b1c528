// Every text the tool sends comes back as a saved picture that scans: for each sample text and
// each kind of logo, the snapshot of the area must read, with ZXing, as exactly the text's UTF-8
// bytes, and with zbar as the same or, for the longest Chinese texts, their GB18030 bytes.
#include <gtest/gtest.h>

#include "tests/scan/scan_chain.h"
#include "tests/service/in_process_service.h"

namespace qrlogo::test {
namespace {

TEST(ScanRate, EveryTextScansUnderEveryLogo) {
    InProcessService service;
    ASSERT_TRUE(service.Running()) << service.Error();
    ScanChain chain(service.Port());
    const std::vector<LogoKind> logos = LogoKinds();
    for (const SampleText& text : SampleTexts()) {
        for (const LogoKind& logo : logos) {
            const Readings read = ReadBmp(chain.Snapshot(text.codePage, logo.bytes));
            EXPECT_EQ(read.zxing, text.utf8)
                << "ZXing, case: " << text.name << ", logo " << logo.name;
            EXPECT_EQ(read.zbar, text.zbarBytes)
                << "zbar, case: " << text.name << ", logo " << logo.name;
        }
    }
}

}  // namespace
}  // namespace qrlogo::test
