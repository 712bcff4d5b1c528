// Orca, the desktop's screen reader, reading the window out as Tab goes round it. It runs
// headless with speech and braille off and logs what it would say (tests/e2e/orca_headless.py).
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "tests/e2e/desktop_fixture.h"

namespace qrlogo::test {
namespace {

using namespace std::chrono_literals;

// What Orca would have said so far, one utterance a line.
std::vector<std::string> Spoken(const std::filesystem::path& debugLog) {
    static const std::regex speech("SPEECH OUTPUT: '([^']*)'");
    std::vector<std::string> spoken;
    std::ifstream in(debugLog);
    for (std::string line; std::getline(in, line);) {
        std::smatch said;
        if (std::regex_search(line, said, speech)) spoken.push_back(said[1]);
    }
    return spoken;
}

bool EndsWith(const std::vector<std::string>& spoken, const std::string& last) {
    return !spoken.empty() && spoken.back() == last;
}

using ScreenReaderEndToEnd = DesktopEndToEnd;

TEST_F(ScreenReaderEndToEnd, OrcaSaysEachFocusStopsNameAsTabGoesRound) {
    const auto log = m_session.Folder() / "orca.debug";
    // With speech on and no sound server the speech daemon would stall Orca, and keys would
    // then reach the program late.
    const std::string orca =
        std::string(std::getenv("QRLOGO_SOURCE_DIR")) + "/tests/e2e/orca_headless.py";
    m_session.StartDaemon(
        {"/usr/bin/python3", orca, "-d", "speech", "-d", "braille", "--debug-file=" + log.string()},
        (m_session.Folder() / "orca.stderr").string());
    ASSERT_TRUE(WaitUntil(30s, [&] {
        return ReadText(log).find("ORCA: Starting registry") != std::string::npos;
    })) << ReadText(m_session.Folder() / "orca.stderr");

    ASSERT_TRUE(StartTool("zh_CN.UTF-8")) << ToolErrors();
    // The window, then the edit box where the focus starts.
    ASSERT_TRUE(WaitUntil(20s, [&] { return EndsWith(Spoken(log), "文本内容 text."); }))
        << ::testing::PrintToString(Spoken(log));
    const std::vector<std::string> before = Spoken(log);
    EXPECT_NE(std::find(before.begin(), before.end(), "二维码制作工具 BY Dorvo frame."),
              before.end())
        << ::testing::PrintToString(before);

    // Each stop is awaited before the next key, so the log shows the keys' own order.
    const char* stops[] = {"生成并保存二维码 push button.", "二维码 image.",
                           "添加LOGO push button.", "文本内容 text."};
    for (const char* stop : stops) {
        Tool().Key("Tab");
        EXPECT_TRUE(WaitUntil(10s, [&] { return EndsWith(Spoken(log), stop); }))
            << "case: " << stop << "\n"
            << ::testing::PrintToString(Spoken(log));
    }
}

}  // namespace
}  // namespace qrlogo::test
