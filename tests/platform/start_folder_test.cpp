/*
 * Tests EnterStartFolder, which is given candidate folders (the program's folder, a pictures
 * folder and home) and makes the first usable one the working directory. It returns that folder,
 * or an empty path when none works and the directory stays where it was. A missing pictures folder
 * is created, and a program folder the user may not write is passed over.
 * StartFolderChoicesOfThisProcess must fill the candidates from the running executable and HOME.
 * Permission cases fork a child that becomes an ordinary user when the test runs as root.
 */
#include "platform/start_folder.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/scoped_temp_dir.h"

namespace qrlogo::platform {
namespace {

namespace fs = std::filesystem;
using test::ScopedTempDir;

TEST(StartFolder, TheFirstUsableChoiceBecomesTheWorkingDirectory) {
    const ScopedTempDir scratch("qrlogo-start");
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path& root = scratch.Path();
    const fs::path program = root / "bin";
    const fs::path home = root / "home";
    const fs::path aFile = root / "file";
    fs::create_directories(program);
    fs::create_directories(home);
    // A plain file, so aFile / "Pictures" can never be made as a folder.
    std::ofstream(aFile) << "not a folder";
    const fs::path started = root / "started";
    fs::create_directories(started);
    const fs::path previous = fs::current_path();

    struct Case {
        const char* name;
        StartFolderChoices choices;
        fs::path expected;  // empty: the working directory stays where it was
    };
    const Case cases[] = {
        {"the program's folder", {program, home / "Pictures", home}, program},
        {"a removed program folder: the pictures folder, made",
         {root / "gone", home / "Bilder", home},
         home / "Bilder"},
        {"no pictures folder can be made: home", {root / "gone", aFile / "Pictures", home}, home},
        {"nothing usable: stays", {root / "gone", aFile / "Pictures", root / "no-home"}, {}},
        {"nothing known: stays", {{}, {}, {}}, {}},
    };
    for (const Case& c : cases) {
        // Every case starts from the same known directory, so a case that must leave the directory
        // alone can be told apart from one that entered a folder.
        fs::current_path(started);
        EXPECT_EQ(EnterStartFolder(c.choices), c.expected) << "case: " << c.name;
        EXPECT_EQ(fs::current_path(), c.expected.empty() ? started : c.expected)
            << "case: " << c.name;
    }
    // Goes back to the runner's directory, which the cases changed.
    fs::current_path(previous);
}

// An installed program's folder: the user may read it but not write it.
TEST(StartFolder, AProgramFolderTheUserMayNotWriteIsPassedOver) {
    const ScopedTempDir scratch("qrlogo-start");
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path& root = scratch.Path();
    const fs::path program = root / "bin";
    const fs::path home = root / "home";
    fs::create_directories(program);
    fs::create_directories(home);
    // The root is readable and searchable by all users, so an ordinary user in the child can reach
    // the folders below it.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    // Removes every write bit on the program folder, leaving it readable but not writable.
    fs::permissions(program,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Root may write anywhere, so the choice is made by an ordinary user: nobody, when the test
    // runs as root.
    constexpr uid_t kNobody = 65534;
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        // Home is given to kNobody so the child, after it becomes that user, can create Pictures
        // there.
        ASSERT_EQ(chown(home.c_str(), kNobody, kNobody), 0);
    }

    // The choice runs in a forked child because it changes the working directory and, as root, the
    // user id; neither may leak into the test process, and the exit code carries the result.
    const pid_t child = fork();
    if (child == 0) {
        if (asRoot && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
        const fs::path chosen = EnterStartFolder({program, home / "Pictures", home});
        _exit(chosen == home / "Pictures" && fs::current_path() == chosen ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // The child made the pictures folder on disk, so the parent can still see it after the child
    // is gone.
    EXPECT_TRUE(fs::is_directory(home / "Pictures"));
}

TEST(StartFolder, ThisProcessStartsBesideItsProgramAndKnowsTheUsersFolders) {
    struct Case {
        const char* name;
        const char* home;  // null: unset
        fs::path pictures;
        fs::path expectedHome;
    };
    const Case cases[] = {
        {"HOME set", "/home/somebody", "/home/somebody/Pictures", "/home/somebody"},
        {"HOME empty: no home", "", {}, {}},
        {"HOME unset: no home, not /", nullptr, {}, {}},
    };
    // Points XDG_CONFIG_HOME at a path that does not exist, so the expected pictures folder
    // follows from HOME alone.
    const test::ScopedEnv config("XDG_CONFIG_HOME", "/nonexistent");
    for (const Case& c : cases) {
        const test::ScopedEnv home("HOME",
                                   c.home ? std::optional<std::string>(c.home) : std::nullopt);
        const StartFolderChoices choices = StartFolderChoicesOfThisProcess();
        EXPECT_EQ(choices.program, fs::canonical("/proc/self/exe").parent_path())
            << "case: " << c.name;
        EXPECT_EQ(choices.pictures, c.pictures) << "case: " << c.name;
        EXPECT_EQ(choices.home, c.expectedHome) << "case: " << c.name;
    }
}

}  // namespace
}  // namespace qrlogo::platform
