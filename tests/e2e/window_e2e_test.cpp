// The real program under Xvfb: where its window stands, its caption, how it ends, and the
// folder it works in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "tests/support/scoped_temp_dir.h"
#include "tests/support/tool_session.h"
#include "tests/support/whole_file.h"

namespace qrlogo::test {
namespace {

TEST(WindowEndToEnd, CentredCaptionedAndEscEndsWithZeroAfterTheExitRoutine) {
    const ScopedTempDir scratch("qrlogo-exit");
    const auto marker = scratch / "marker";
    ToolSession tool({.program = QRLOGO_HOOKED_PROGRAM,
                      .environment = {"QRLOGO_EXIT_MARKER=" + marker.string()},
                      .startIn = "/tmp"});
    ASSERT_TRUE(tool.Display().Ok());
    ASSERT_TRUE(tool.WaitForWindow()) << ReadWholeFile<std::string>(tool.ErrorLog());

    // The first mapped frame already carries the caption: the window is found by it.
    EXPECT_EQ(tool.WindowTitle(), "二维码制作工具 BY Dorvo\n");
    const auto geometry = tool.WindowGeometry();
    ASSERT_TRUE(geometry);
    EXPECT_EQ((*geometry)[0], 322);
    EXPECT_EQ((*geometry)[1], 259);
    EXPECT_EQ((*geometry)[2], 380);
    EXPECT_EQ((*geometry)[3], 250);

    // Started from /tmp, it works in its own folder.
    EXPECT_EQ(
        std::filesystem::read_symlink("/proc/" + std::to_string(tool.Process().Pid()) + "/cwd"),
        tool.Folder());

    // Esc while typing in the edit box, which has the focus from the start.
    tool.ClickAt(280, 60);
    tool.Type("abc");
    tool.Key("Escape");
    EXPECT_EQ(tool.Process().Wait(std::chrono::seconds(10)), 0)
        << ReadWholeFile<std::string>(tool.ErrorLog());
    EXPECT_EQ(ReadWholeFile<std::string>(marker), "OnProgramExit\n")
        << "the exit routine runs exactly once";
}

// The toolkit's own options would set the caption, the place, the platform or the display;
// none of them may act, nor anything else given on the command line.
TEST(WindowEndToEnd, ArgumentsHaveNoEffect) {
    ToolSession tool(
        {.program = QRLOGO_HOOKED_PROGRAM,
         .arguments = {"-qwindowtitle", "HELLO", "-qwindowgeometry", "200x100+10+10", "-platform",
                       "offscreen", "-display", ":31999", "-reverse", "--help", "logo.bmp"}});
    ASSERT_TRUE(tool.Display().Ok());
    ASSERT_TRUE(tool.WaitForWindow()) << ReadWholeFile<std::string>(tool.ErrorLog());
    EXPECT_EQ(tool.WindowTitle(), "二维码制作工具 BY Dorvo\n");
    const auto geometry = tool.WindowGeometry();
    ASSERT_TRUE(geometry);
    EXPECT_EQ(*geometry, (std::array<int, 4>{322, 259, 380, 250}));
    EXPECT_TRUE(tool.Process().Running());
}

TEST(WindowEndToEnd, WithoutADisplayItEndsWithMinusOneAndOneLineNamingTheCause) {
    struct Case {
        const char* name;
        std::string environment;  // changes for `env`
    };
    const Case cases[] = {
        {"no display at all", "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"},
        {"a display nobody serves", "-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:31999"},
    };
    const ScopedTempDir scratch("qrlogo-no-display");
    const auto marker = scratch / "marker";
    const auto errors = scratch / "stderr";
    for (const Case& c : cases) {
        std::filesystem::remove(marker);
        int code = -1;
        RunCommand("env " + c.environment + " QRLOGO_EXIT_MARKER='" + marker.string() + "' '" +
                       QRLOGO_HOOKED_PROGRAM + "' 2>'" + errors.string() + "'",
                   &code);
        const std::string stderrText = ReadWholeFile<std::string>(errors);
        EXPECT_EQ(code, 255) << "case: " << c.name << "\n" << stderrText;
        EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), 1)
            << "case: " << c.name << "\n"
            << stderrText;
        EXPECT_NE(stderrText.find("the main window cannot be created: no display"),
                  std::string::npos)
            << "case: " << c.name << "\n"
            << stderrText;
        EXPECT_FALSE(std::filesystem::exists(marker)) << "case: " << c.name << ": exit routine ran";
    }
}

}  // namespace
}  // namespace qrlogo::test
