// The real program and the project's QR service under Xvfb: typing a text and pressing
// 按钮2 saves the code a second later, named from the clock, in the program's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

#include "config/layout_facts.h"
#include "config/service_address.h"
#include "tests/support/qr_decode.h"
#include "tests/support/qr_service.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/tool_session.h"
#include "tests/support/whole_file.h"

namespace qrlogo::test {
namespace {

using namespace std::chrono_literals;

// Points of the main window's client area.
constexpr int kGenerateX = layout::kGenerateClick.x, kGenerateY = layout::kGenerateClick.y;
constexpr int kEditX = layout::kTextClick.x, kEditY = layout::kTextClick.y;

// Our own service on the program's port; the test runs in a network namespace of its own, so
// the port is free for it.
class ServiceOnProgramPort {
public:
    ServiceOnProgramPort() : m_service(std::make_unique<QrServiceProcess>(kServicePort)) {}
    bool Ok() const { return m_service->Running() && ServiceAnswers(kServicePort); }

private:
    std::unique_ptr<QrServiceProcess> m_service;
};

// What ZXing reads from a saved file, after checking it is the area's 24-bit BMP.
std::optional<std::string> CodeInSavedFile(const std::filesystem::path& file) {
    const auto bytes = ReadWholeFile(file);
    const auto bmp = ReadBmp24(bytes);
    if (!bmp || bmp->width != 208 || bmp->height != 200) return std::nullopt;
    return DecodeQrFromArgb(bmp->pixels, bmp->width, bmp->height);
}

// Today's local date as the file name starts: 2026年12月11日.
std::string TodayPrefix() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900) + "年" + std::to_string(local.tm_mon + 1) + "月" +
           std::to_string(local.tm_mday) + "日";
}

// When the program wrote its files is measured as the test sees them appear, on the clock the
// program's wait reads (steady_clock): a moment seen is never earlier than the write. A file's
// own time stamp cannot serve, because the file system takes it from the kernel's coarse
// clock, which runs a tick or more behind the fine clocks; a file written 1000 ms after a
// click can carry a time 999.99 ms after it.
using SeenClock = std::chrono::steady_clock;

std::vector<std::filesystem::path> WaitForFiles(const ToolSession& tool, std::size_t count,
                                                std::chrono::milliseconds limit) {
    std::vector<std::filesystem::path> files;
    WaitUntil(limit, [&] {
        files = tool.SavedFiles();
        return files.size() >= count;
    });
    return files;
}

// Watches the program's folder for `span` and returns when a file last appeared or was
// replaced, as the test saw it; the watch's start when nothing changed.
SeenClock::time_point LastChangeSeen(const ToolSession& tool, std::chrono::milliseconds span) {
    using Listing = std::vector<std::pair<std::filesystem::path, std::filesystem::file_time_type>>;
    Listing last;
    auto changed = SeenClock::now();
    WaitUntil(span, [&] {
        Listing now;
        // A file replaced between the listing and this look is seen on the next look.
        std::error_code error;
        for (const auto& file : tool.SavedFiles())
            now.emplace_back(file, std::filesystem::last_write_time(file, error));
        std::sort(now.begin(), now.end());
        if (now != last) {
            last = std::move(now);
            changed = SeenClock::now();
        }
        return false;
    });
    return changed;
}

class GenerateEndToEnd : public ::testing::Test {
protected:
    ToolSession& StartTool() {
        m_tool = std::make_unique<ToolSession>(
            ToolSession::Options{.program = QRLOGO_PROGRAM, .environment = {}, .startIn = {}});
        EXPECT_TRUE(m_tool->WaitForWindow()) << ReadWholeFile<std::string>(m_tool->ErrorLog());
        return *m_tool;
    }
    std::unique_ptr<ToolSession> m_tool;
};

TEST_F(GenerateEndToEnd, SavesTheCodeOfTheTypedTextNamedFromTheClock) {
    ServiceOnProgramPort service;
    ASSERT_TRUE(service.Ok());
    ToolSession& tool = StartTool();
    const std::regex name(
        "^\\d{4}年\\d{1,2}月\\d{1,2}日(\\d{1,2}时(\\d{1,2}分(\\d{1,2}秒)?)?)?\\.jpg$");
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // typed with Return between them
        std::string payload;             // what the code holds, UTF-8
    } cases[] = {
        {"ascii", {"hello qrlogo"}, "hello qrlogo"},
        {"chinese", {"二维码测试"}, "二维码测试"},
        {"url with & = #", {"http://a.example/p?x=1&y=2#top"}, "http://a.example/p?x=1&y=2#top"},
        {"two lines", {"line one", "line two"}, "line one\r\nline two"},
    };
    for (const auto& c : cases) {
        tool.ClickAt(kEditX, kEditY);
        tool.Key("ctrl+a");
        tool.Key("BackSpace");
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            if (i > 0) tool.Key("Return");
            tool.Type(c.lines[i]);
        }
        const std::string dayClicked = TodayPrefix();
        const auto clicked = SeenClock::now();
        tool.ClickAt(kGenerateX, kGenerateY);
        const auto files = WaitForFiles(tool, 1, 10s);
        const auto seen = SeenClock::now();
        const std::string daySeen = TodayPrefix();
        ASSERT_EQ(files.size(), 1u) << "case: " << c.name << "\n"
                                    << ReadWholeFile<std::string>(tool.ErrorLog());
        const std::string fileName = files[0].filename().string();
        EXPECT_TRUE(std::regex_match(fileName, name)) << "case: " << c.name << ": " << fileName;
        // Named from the clock read between the click and the file (midnight may pass).
        EXPECT_TRUE(fileName.starts_with(dayClicked) || fileName.starts_with(daySeen))
            << "case: " << c.name << ": " << fileName;
        // The one-second wait comes before the file.
        EXPECT_GE(seen - clicked, 1000ms) << "case: " << c.name;
        const auto bytes = ReadWholeFile(files[0]);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "BM") << "case: " << c.name;
        EXPECT_EQ(CodeInSavedFile(files[0]), c.payload) << "case: " << c.name;
        std::filesystem::remove(files[0]);
    }
}

TEST_F(GenerateEndToEnd, ASecondClickDuringTheWaitRunsNestedAndBothFinish) {
    ServiceOnProgramPort service;
    ASSERT_TRUE(service.Ok());
    ToolSession& tool = StartTool();
    tool.ClickAt(kEditX, kEditY);
    tool.Type("nested");
    const auto clicked = SeenClock::now();
    tool.ClickAt(kGenerateX, kGenerateY);
    std::this_thread::sleep_for(400ms);
    tool.ClickAt(kGenerateX, kGenerateY);
    // The nested run saves first; the outer run captures only once the nested run has
    // returned, and usually replaces the nested file under the same name.
    const auto latest = LastChangeSeen(tool, 3500ms);
    const auto files = tool.SavedFiles();
    ASSERT_GE(files.size(), 1u) << ReadWholeFile<std::string>(tool.ErrorLog());
    ASSERT_LE(files.size(), 2u);
    for (const auto& file : files) EXPECT_EQ(CodeInSavedFile(file), "nested") << file;
    EXPECT_GE(latest - clicked, 1400ms) << "the outer capture waits for the nested run";
    EXPECT_TRUE(tool.Process().Running());
}

TEST_F(GenerateEndToEnd, ClosingDuringTheWaitEndsNormallyWithoutAFile) {
    ServiceOnProgramPort service;
    ASSERT_TRUE(service.Ok());
    const ScopedTempDir scratch("qrlogo-close");
    const auto marker = scratch / "marker";
    m_tool = std::make_unique<ToolSession>(
        ToolSession::Options{.program = QRLOGO_HOOKED_PROGRAM,
                             .environment = {"QRLOGO_EXIT_MARKER=" + marker.string()},
                             .startIn = {}});
    ASSERT_TRUE(m_tool->WaitForWindow());
    m_tool->Type("closing");
    m_tool->ClickAt(kGenerateX, kGenerateY);
    std::this_thread::sleep_for(300ms);
    m_tool->Key("Escape");
    EXPECT_EQ(m_tool->Process().Wait(10s), 0) << ReadWholeFile<std::string>(m_tool->ErrorLog());
    EXPECT_TRUE(m_tool->SavedFiles().empty());
    EXPECT_EQ(ReadWholeFile<std::string>(marker), "OnProgramExit\n");
}

TEST_F(GenerateEndToEnd, WithTheServiceStoppedAClickWritesNoFile) {
    ASSERT_FALSE(ServiceAnswers(kServicePort)) << "the test's own network has no service";
    ToolSession& tool = StartTool();
    tool.Type("nobody answers");
    tool.ClickAt(kGenerateX, kGenerateY);
    std::this_thread::sleep_for(2500ms);
    EXPECT_TRUE(tool.SavedFiles().empty());
    EXPECT_TRUE(tool.Process().Running());
}

}  // namespace
}  // namespace qrlogo::test
