// The real program started from a folder that has gone by the time it starts, for a user
// without a usable home: it goes on in the directory it was started in.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/xvfb.h"

namespace qrlogo::test {
namespace {

namespace fs = std::filesystem;

TEST(StartFolderEndToEnd, ARemovedProgramFolderAndNoHomeLeaveTheStartDirectory) {
    const ScopedTempDir programFolder("qrlogo-removed");
    const ScopedTempDir startedIn("qrlogo-started");
    ASSERT_FALSE(programFolder.Path().empty() || startedIn.Path().empty());
    fs::copy_file(QRLOGO_PROGRAM, programFolder / "qrlogo");
    // Run through a descriptor of the file whose folder is gone: the kernel then names the
    // program "<folder>/qrlogo (deleted)", and that folder cannot be entered.
    const int program = open((programFolder / "qrlogo").c_str(), O_RDONLY);
    ASSERT_GE(program, 0);
    fs::remove_all(programFolder.Path());

    XvfbDisplay display;
    ASSERT_TRUE(display.Ok());
    const std::string noHome = "/proc/qrlogo-no-home";
    ChildProcess tool({.arguments = {"/proc/self/fd/" + std::to_string(program)},
                       .environment = {"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb",
                                       "HOME=" + noHome, "XDG_CONFIG_HOME=" + noHome + "/.config"},
                       .workingDirectory = startedIn.Path().string()});
    close(program);

    const bool shown = WaitUntil(std::chrono::seconds(20), [&] {
        return !display.Run("xdotool search --onlyvisible --name 二维码制作工具").empty();
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(tool.Running());
    const std::string proc = "/proc/" + std::to_string(tool.Pid());
    EXPECT_TRUE(fs::read_symlink(proc + "/exe").string().ends_with(" (deleted)"));
    EXPECT_EQ(fs::read_symlink(proc + "/cwd"), startedIn.Path());
    EXPECT_TRUE(tool.Stop(std::chrono::seconds(5)));
}

}  // namespace
}  // namespace qrlogo::test
