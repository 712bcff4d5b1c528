// The real program and the project's QR service under Xvfb: a JPEG logo chosen through the
// file-open dialog by typing its path, then 按钮2: the saved capture carries the stretched logo
// over the middle of the code, lands in the logo's folder, and the code still reads, also for a
// long Chinese text pasted from the clipboard.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/layout_facts.h"
#include "config/service_address.h"
#include "tests/scan/scan_chain.h"
#include "tests/support/qr_decode.h"
#include "tests/support/qr_service.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/tool_session.h"
#include "tests/support/whole_file.h"

namespace qrlogo::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Points of the main window's client area.
constexpr int kAddLogoX = layout::kAddLogoClick.x, kAddLogoY = layout::kAddLogoClick.y;
constexpr int kGenerateX = layout::kGenerateClick.x, kGenerateY = layout::kGenerateClick.y;
constexpr int kEditX = layout::kTextClick.x, kEditY = layout::kTextClick.y;
// The logo box inside the QR display area, and so inside the capture.
// The logo box in the area's coordinates.
constexpr int kBoxLeft = layout::kLogoInArea.left, kBoxTop = layout::kLogoInArea.top;
constexpr int kBoxWidth = layout::kLogoInArea.width, kBoxHeight = layout::kLogoInArea.height;

// A 100 x 100 JPEG: green on the left half, blue on the right.
bool WriteGreenBlueJpeg(const fs::path& path) {
    constexpr int kSide = 100;
    std::vector<std::uint8_t> rgb(kSide * kSide * 3);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* p = rgb.data() + (y * kSide + x) * 3;
            p[0] = 0;
            p[1] = x < kSide / 2 ? 200 : 0;
            p[2] = x < kSide / 2 ? 0 : 220;
        }
    }
    return stbi_write_jpg(path.c_str(), kSide, kSide, 3, rgb.data(), 95) != 0;
}

bool Greenish(std::uint32_t p) {
    return (p >> 8 & 0xFF) > 150 && (p >> 16 & 0xFF) < 60 && (p & 0xFF) < 60;
}
bool Bluish(std::uint32_t p) {
    return (p & 0xFF) > 170 && (p >> 16 & 0xFF) < 60 && (p >> 8 & 0xFF) < 60;
}

// The program's visible windows other than the main window.
std::vector<std::string> OtherWindows(const ToolSession& tool) {
    std::istringstream ids(tool.Display().Run("xdotool search --onlyvisible --class qrlogo"));
    std::vector<std::string> others;
    for (std::string id; std::getline(ids, id);) {
        if (!id.empty() && id != tool.WindowId()) others.push_back(id);
    }
    return others;
}

// 按钮1, then the path typed into the dialog, which opens with the keyboard focus in its
// file-name field. Typing waits until the dialog's window has the X input focus (on a busy
// machine that can take seconds, and keys sent before it would go elsewhere), and the test goes
// on once the dialog has closed. False when either does not happen.
bool ChooseLogo(ToolSession& tool, const fs::path& logo) {
    tool.ClickAt(kAddLogoX, kAddLogoY);
    const bool dialogFocused = WaitUntil(10s, [&] {
        const std::vector<std::string> others = OtherWindows(tool);
        return std::find(others.begin(), others.end(), tool.FocusedWindow()) != others.end();
    });
    if (!dialogFocused) return false;
    tool.Type(logo.string());
    tool.Key("Return");
    return WaitUntil(10s, [&] { return OtherWindows(tool).empty(); });
}

// The captures the tool saved in the logo's folder: every file but the logo, once one is there.
// A name starting with a dot is a capture still being written.
std::vector<fs::path> WaitForCaptures(const fs::path& folder, const fs::path& logo) {
    std::vector<fs::path> saved;
    WaitUntil(15s, [&] {
        saved.clear();
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.path() != logo && !name.starts_with('.')) saved.push_back(entry.path());
        }
        return !saved.empty();
    });
    return saved;
}

TEST(LogoEndToEnd, AChosenJpegIsStretchedOverTheCodeAndSavedInItsFolder) {
    // The test runs in a network namespace of its own: the program's port is free for ours.
    const QrServiceProcess service(kServicePort);
    ASSERT_TRUE(service.Running()) << service.Error();
    ASSERT_TRUE(ServiceAnswers(kServicePort));

    const ScopedTempDir logoFolder("qrlogo-e2e-logo");
    const fs::path logo = logoFolder / "logo.jpg";
    ASSERT_TRUE(WriteGreenBlueJpeg(logo));

    ToolSession tool(
        ToolSession::Options{.program = QRLOGO_PROGRAM, .environment = {}, .startIn = {}});
    ASSERT_TRUE(tool.WaitForWindow()) << ReadWholeFile<std::string>(tool.ErrorLog());
    tool.ClickAt(kEditX, kEditY);
    tool.Type("logo e2e");

    ASSERT_TRUE(ChooseLogo(tool, logo)) << "the dialog did not take the path";

    tool.ClickAt(kGenerateX, kGenerateY);
    const std::vector<fs::path> saved = WaitForCaptures(logoFolder.Path(), logo);
    ASSERT_EQ(saved.size(), 1u) << "the capture goes into the logo's folder\n"
                                << ReadWholeFile<std::string>(tool.ErrorLog());
    EXPECT_TRUE(tool.SavedFiles().empty()) << "nothing in the program's folder";

    const auto bmp = ReadBmp24(ReadWholeFile(saved[0]));
    ASSERT_TRUE(bmp.has_value());
    ASSERT_EQ(bmp->width, 208);
    ASSERT_EQ(bmp->height, 200);
    // The logo fills the box, squeezed from 100 x 100 to 72 x 32: green left, blue right.
    for (int y = kBoxTop + 2; y < kBoxTop + kBoxHeight - 2; y += 4) {
        EXPECT_TRUE(Greenish(bmp->At(kBoxLeft + 2, y))) << y;
        EXPECT_TRUE(Greenish(bmp->At(kBoxLeft + kBoxWidth / 2 - 4, y))) << y;
        EXPECT_TRUE(Bluish(bmp->At(kBoxLeft + kBoxWidth / 2 + 4, y))) << y;
        EXPECT_TRUE(Bluish(bmp->At(kBoxLeft + kBoxWidth - 3, y))) << y;
    }
    EXPECT_FALSE(Greenish(bmp->At(kBoxLeft - 1, kBoxTop + 10)));
    EXPECT_FALSE(Bluish(bmp->At(kBoxLeft + kBoxWidth, kBoxTop + 10)));
    EXPECT_EQ(DecodeQrFromArgb(bmp->pixels, bmp->width, bmp->height), "logo e2e");
}

// Neither the white background nor the dark red modules of the code.
bool IsLogoColour(std::uint32_t p) {
    const int red = p >> 16 & 0xFF, green = p >> 8 & 0xFF, blue = p & 0xFF;
    const bool white = red > 240 && green > 240 && blue > 240;
    const bool darkRed = red > 180 && green < 40 && blue < 40;
    return !white && !darkRed;
}

TEST(LogoEndToEnd, ALongPastedChineseTextScansWithAPhotographOverIt) {
    std::unique_ptr<QrServiceProcess> service;
    if (!ServiceAnswers(kServicePort)) service = std::make_unique<QrServiceProcess>(kServicePort);
    ASSERT_TRUE(ServiceAnswers(kServicePort));

    const ScopedTempDir scratch("qrlogo-e2e-paste");
    const fs::path logoFolder = scratch / "logo";
    fs::create_directories(logoFolder);
    const fs::path logo = logoFolder / "photo.jpg";
    fs::copy_file(fs::path(std::getenv("QRLOGO_SOURCE_DIR")) / "tests/data/jpeg/photo_logo.jpg",
                  logo);
    // 600 characters: 1200 bytes as the tool sends them, 1800 in UTF-8.
    std::string text;
    for (int i = 0; i < 100; ++i) text += "二维码制作工具";
    text.resize(600 * 3);
    const fs::path clipboard = scratch / "clipboard.txt";
    std::ofstream(clipboard) << text;

    ToolSession tool(
        ToolSession::Options{.program = QRLOGO_PROGRAM, .environment = {}, .startIn = {}});
    ASSERT_TRUE(tool.WaitForWindow()) << ReadWholeFile<std::string>(tool.ErrorLog());
    ASSERT_TRUE(ChooseLogo(tool, logo)) << "the dialog did not take the path";
    // xclip holds the clipboard until the display ends; then a real paste into the edit box.
    int code = -1;
    tool.Display().Run(
        "xclip -selection clipboard -t UTF8_STRING -i " + clipboard.string() + " >/dev/null",
        &code);
    ASSERT_EQ(code, 0) << "xclip could not take the clipboard";
    tool.ClickAt(kEditX, kEditY);
    tool.Key("ctrl+v");
    std::this_thread::sleep_for(500ms);
    tool.ClickAt(kGenerateX, kGenerateY);

    const std::vector<fs::path> saved = WaitForCaptures(logoFolder, logo);
    ASSERT_EQ(saved.size(), 1u) << ReadWholeFile<std::string>(tool.ErrorLog());
    const std::vector<std::uint8_t> file = ReadWholeFile(saved[0]);
    const auto bmp = ReadBmp24(file);
    ASSERT_TRUE(bmp.has_value());
    int logoPixels = 0;
    for (int y = kBoxTop; y < kBoxTop + kBoxHeight; ++y) {
        for (int x = kBoxLeft; x < kBoxLeft + kBoxWidth; ++x) {
            logoPixels += IsLogoColour(bmp->At(x, y));
        }
    }
    EXPECT_GT(logoPixels, kBoxWidth * kBoxHeight * 9 / 10) << "the photograph covers the box";
    const Readings read = ReadBmp(ByteSet::FromBytes(std::span<const std::uint8_t>(file)));
    EXPECT_EQ(read.zxing, text);
    EXPECT_EQ(read.zbar, text);
}

}  // namespace
}  // namespace qrlogo::test
