// Scan rate of the tool's saved pictures: every sample text under every kind of logo, through
// the service, the area, the logo box and the snapshot, read by ZXing, zbar and the WeChat
// engine. Prints the share read back exactly per decoder and logo kind, as bytes (the WeChat
// engine gives nothing else) and as the text a phone shows, and
// the texts that failed, so a change to the service's code can be compared with the figures
// before it.
// Usage: bench-scan [PORT [SEED ...]]   (PORT 0 or none: a service of this build started
//        in-process; each seed gives the sample texts other contents, default 0)
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/scan/scan_chain.h"
#include "tests/service/in_process_service.h"

int main(int argc, char** argv) {
    using namespace qrlogo::test;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InProcessService service;
    const int port = argc > 1 && std::atoi(argv[1]) != 0 ? std::atoi(argv[1]) : service.Port();
    if (port == service.Port() && !service.Running()) {
        std::fprintf(stderr, "bench-scan: %s\n", service.Error().c_str());
        return 1;
    }
    // Bytes as the code carries them, and text as a phone shows it.
    struct Tally {
        int zxing = 0;
        int zbar = 0;
        int zxingText = 0;
        int zbarText = 0;
        int wechat = 0;
        int cases = 0;
    };
    std::map<std::string, Tally> byLogo;
    Tally overall;
    ScanChain chain(port);
    const std::vector<LogoKind> logos = LogoKinds();
    std::vector<unsigned> seeds;
    for (int i = 2; i < argc; ++i) seeds.push_back(static_cast<unsigned>(std::atoi(argv[i])));
    if (seeds.empty()) seeds.push_back(0);
    std::vector<SampleText> texts;
    for (const unsigned seed : seeds) {
        for (SampleText& text : SampleTexts(seed)) {
            text.name += " seed " + std::to_string(seed);
            texts.push_back(std::move(text));
        }
    }
    for (const SampleText& text : texts) {
        for (const LogoKind& logo : logos) {
            const Readings read = ReadBmp(chain.Snapshot(text.codePage, logo.bytes));
            // Another service may still send a long Chinese text as UTF-8: either form is read.
            const auto eitherForm = [&](const std::optional<std::string>& bytes) {
                return bytes == text.payloadBytes || bytes == text.utf8;
            };
            const bool zxing = eitherForm(read.zxingBytes);
            const bool zbar = eitherForm(read.zbar);
            const bool zxingText = read.zxing == text.utf8;
            const bool zbarText = read.zbarText == text.utf8;
            const bool wechat = eitherForm(read.wechat);
            for (Tally* tally : {&byLogo[logo.name], &overall}) {
                tally->zxing += zxing;
                tally->zbar += zbar;
                tally->zxingText += zxingText;
                tally->zbarText += zbarText;
                tally->wechat += wechat;
                ++tally->cases;
            }
            if (!zxing || !zbar || !zxingText || !zbarText || !wechat) {
                std::printf("failed: %-14s logo %-6s%s%s%s%s%s\n", text.name.c_str(),
                            logo.name.c_str(), zxing ? "" : " ZXing-bytes",
                            zbar ? "" : " zbar-bytes", zxingText ? "" : " ZXing-text",
                            zbarText ? "" : " zbar-text", wechat ? "" : " WeChat-bytes");
            }
        }
    }
    const auto percent = [](int part, int whole) { return whole ? 100.0 * part / whole : 0.0; };
    const auto print = [&](const char* name, const Tally& t) {
        std::printf("%-8s %7.1f%% %7.1f%% %7.1f%% %7.1f%% %7.1f%% %6d\n", name,
                    percent(t.zxing, t.cases), percent(t.zbar, t.cases),
                    percent(t.zxingText, t.cases), percent(t.zbarText, t.cases),
                    percent(t.wechat, t.cases), t.cases);
    };
    std::printf("%-8s %8s %8s %8s %8s %8s %6s\n", "logo", "ZXing", "zbar", "ZXing", "zbar",
                "WeChat", "cases");
    std::printf("%-8s %8s %8s %8s %8s %8s\n", "", "bytes", "bytes", "text", "text", "bytes");
    for (const LogoKind& logo : logos) print(logo.name.c_str(), byLogo[logo.name]);
    print("all", overall);
    return 0;
}
