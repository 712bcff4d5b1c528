// The real program, the project's QR service and a photograph as the logo under Xvfb: a long
// Chinese text pasted from the clipboard into 编辑框1 is sent whole, and the saved picture, with
// the logo over the code, reads as the text's UTF-8 bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/scan/scan_chain.h"
#include "tests/support/qr_service.h"
#include "tests/support/tool_session.h"

namespace qrlogo::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kServicePort = 48151;  // where the program asks, as built
// Points of the main window's client area.
constexpr int kAddLogoX = 284, kAddLogoY = 144;    // 按钮1
constexpr int kGenerateX = 284, kGenerateY = 192;  // 按钮2
constexpr int kEditX = 288, kEditY = 68;           // 编辑框1
// The logo box inside the capture.
constexpr int kBoxLeft = 64, kBoxTop = 88, kBoxWidth = 72, kBoxHeight = 32;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Neither the white background nor the dark red modules of the code.
bool IsLogoColour(std::uint32_t p) {
    const int red = p >> 16 & 0xFF, green = p >> 8 & 0xFF, blue = p & 0xFF;
    const bool white = red > 240 && green > 240 && blue > 240;
    const bool darkRed = red > 180 && green < 40 && blue < 40;
    return !white && !darkRed;
}

TEST(PasteEndToEnd, ALongPastedChineseTextScansWithThePhotographOverIt) {
    std::unique_ptr<QrServiceProcess> service;
    if (!ServiceAnswers(kServicePort)) service = std::make_unique<QrServiceProcess>(kServicePort);
    ASSERT_TRUE(ServiceAnswers(kServicePort));

    const fs::path folder =
        fs::temp_directory_path() / ("qrlogo-e2e-paste-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path logo = folder / "photo.jpg";
    fs::copy_file(fs::path(std::getenv("QRLOGO_SOURCE_DIR")) / "tests/data/jpeg/photo_logo.jpg",
                  logo);
    // 600 characters: 1200 bytes as the tool sends them, 1800 in UTF-8.
    std::string text;
    for (int i = 0; i < 100; ++i) text += "二维码制作工具";
    text.resize(600 * 3);
    const fs::path clip = folder / "clipboard.txt";
    std::ofstream(clip) << text;

    ToolSession tool(
        ToolSession::Options{.program = QRLOGO_PROGRAM, .environment = {}, .startIn = {}});
    ASSERT_TRUE(tool.WaitForWindow()) << ReadText(tool.ErrorLog());

    // The logo first: the dialog opens with the keyboard focus in its file-name field.
    tool.ClickAt(kAddLogoX, kAddLogoY);
    ASSERT_TRUE(WaitUntil(10s, [&] {
        std::istringstream ids(tool.Display().Run("xdotool search --onlyvisible --class qrlogo"));
        int windows = 0;
        for (std::string id; std::getline(ids, id);) windows += !id.empty();
        return windows >= 2;
    })) << "no dialog";
    std::this_thread::sleep_for(500ms);
    tool.Type(logo.string());
    tool.Key("Return");
    std::this_thread::sleep_for(1s);

    // xclip owns the clipboard until the display ends.
    int code = -1;
    tool.Display().Run(
        "xclip -selection clipboard -t UTF8_STRING -i " + clip.string() + " >/dev/null", &code);
    ASSERT_EQ(code, 0) << "xclip could not take the clipboard";
    tool.ClickAt(kEditX, kEditY);
    tool.Key("ctrl+v");
    std::this_thread::sleep_for(500ms);
    tool.ClickAt(kGenerateX, kGenerateY);

    std::vector<fs::path> saved;
    WaitUntil(15s, [&] {
        saved.clear();
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".jpg") && entry.path() != logo && !name.starts_with('.')) {
                saved.push_back(entry.path());
            }
        }
        return !saved.empty();
    });
    ASSERT_EQ(saved.size(), 1u) << ReadText(tool.ErrorLog());

    const std::vector<std::uint8_t> file = ReadWholeFile(saved[0]);
    const auto bmp = ReadBmp24(file);
    ASSERT_TRUE(bmp.has_value());
    int logoPixels = 0;
    for (int y = kBoxTop; y < kBoxTop + kBoxHeight; ++y) {
        for (int x = kBoxLeft; x < kBoxLeft + kBoxWidth; ++x)
            logoPixels += IsLogoColour(bmp->At(x, y));
    }
    EXPECT_GT(logoPixels, kBoxWidth * kBoxHeight * 9 / 10) << "the photograph covers the box";
    const Readings read = ReadBmp(ByteSet::FromBytes(std::span<const std::uint8_t>(file)));
    EXPECT_EQ(read.zxing, text);
    EXPECT_EQ(read.zbar, text);

    fs::remove_all(folder);
}

}  // namespace
}  // namespace qrlogo::test
