// The file-open dialog component driven through the real (Qt) dialog on the offscreen platform.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "logo/common_dlg.h"
#include "platform/codepage.h"
#include "platform/file_bytes.h"
#include "tests/logo/dialog_script.h"
#include "tests/support/qt_app.h"
#include "tests/support/scoped_env.h"

namespace qrlogo {
namespace {

namespace fs = std::filesystem;

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartPlatformOnce();
        m_startDirectory = fs::current_path();
        m_folder = fs::temp_directory_path() / ("qrlogo-dialog-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "标志");
        m_logo = m_folder / "标志" / "徽标.jpg";
        std::ofstream(m_logo) << "logo";
    }
    void TearDown() override {
        fs::current_path(m_startDirectory);
        fs::remove_all(m_folder);
    }

    fs::path m_startDirectory;
    fs::path m_folder;
    fs::path m_logo;
};

std::string CodePage(const fs::path& path) { return platform::Utf8ToCodePage(path.string()); }

// A logo chosen in a folder the user may not write (system icons, a read-only share): the
// working directory, where captures are saved, becomes the pictures folder instead. Root may
// write anywhere, so the choice is made by an ordinary user (nobody, when the test runs as
// root) in a child process, which starts the toolkit itself; this test comes first, so the
// process it forks from has not started it.
TEST(FileDialogFolder, AChoiceInAFolderTheUserMayNotWriteMovesToThePicturesFolder) {
    std::string pattern = (fs::temp_directory_path() / "qrlogo-read-only-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const fs::path icons = root / "icons";
    const fs::path home = root / "home";
    fs::create_directories(icons);
    fs::create_directories(home);
    std::ofstream(icons / "logo.bmp") << "BM";
    const auto readOnly = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(root, readOnly);
    fs::permissions(icons, readOnly & ~fs::perms::owner_write);
    constexpr uid_t kNobody = 65534;
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
    }

    const pid_t child = ::fork();
    if (child == 0) {
        if (asRoot && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) std::_Exit(2);
        if (::access(icons.c_str(), W_OK) == 0) std::_Exit(3);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        test::StartPlatformOnce();
        CommonDlg dialog;
        test::WhenFileDialogOpens(
            [&](QFileDialog& d) { test::EnterPath(d, (icons / "logo.bmp").string()); });
        if (!ShowFileOpenDialog(dialog)) std::_Exit(4);
        if (fs::current_path() != home / "Pictures") std::_Exit(5);
        const std::uint8_t capture[] = {'B', 'M'};
        if (!platform::WriteFileBytes("capture.jpg", {capture})) std::_Exit(6);
        std::_Exit(fs::exists(home / "Pictures" / "capture.jpg") ? 0 : 7);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    fs::remove_all(root);
}

TEST_F(FileDialogTest, AChoiceSetsTheFullPathAndMovesTheWorkingDirectory) {
    CommonDlg dialog;
    QString title = QStringLiteral("unset");
    test::WhenFileDialogOpens([&](QFileDialog& d) {
        title = d.windowTitle();
        EXPECT_TRUE(d.isModal());
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
        test::EnterPath(d, m_logo.string());
    });
    EXPECT_TRUE(ShowFileOpenDialog(dialog));
    EXPECT_FALSE(title.isEmpty()) << "the dialog's own title for an open dialog";
    // The path comes back in the code page, folder and name.
    EXPECT_EQ(dialog.FileName().View(), CodePage(m_logo));
    EXPECT_EQ(fs::current_path(), m_folder / "标志");
}

TEST_F(FileDialogTest, ACancelKeepsTheFileNameAndTheSecondOpeningPreFillsIt) {
    CommonDlg dialog;
    test::WhenFileDialogOpens([](QFileDialog& d) { test::PressEscape(d); });
    EXPECT_FALSE(ShowFileOpenDialog(dialog));
    EXPECT_TRUE(dialog.FileName().IsAbsent());
    EXPECT_EQ(fs::current_path(), m_startDirectory);

    test::WhenFileDialogOpens([&](QFileDialog& d) { test::EnterPath(d, m_logo.string()); });
    ASSERT_TRUE(ShowFileOpenDialog(dialog));

    QStringList preFilled;
    QString folder;
    test::WhenFileDialogOpens([&](QFileDialog& d) {
        preFilled = d.selectedFiles();
        folder = d.directory().absolutePath();
        test::PressEscape(d);
    });
    EXPECT_FALSE(ShowFileOpenDialog(dialog));
    EXPECT_EQ(preFilled, QStringList{QString::fromStdString(m_logo.string())});
    EXPECT_EQ(folder, QString::fromStdString((m_folder / "标志").string()));
    EXPECT_EQ(dialog.FileName().View(), CodePage(m_logo));
}

TEST_F(FileDialogTest, APathLongerThanTheNameBufferCountsAsACancel) {
    // Five folders of 50 bytes and a name: well over 259 bytes.
    fs::path deep = m_folder;
    for (int i = 0; i < 5; ++i) deep /= std::string(50, static_cast<char>('a' + i));
    fs::create_directories(deep);
    const fs::path file = deep / "logo.bmp";
    std::ofstream(file) << "logo";
    ASSERT_GT(file.string().size(), platform::kMaxDialogPathBytes);

    CommonDlg dialog;
    test::WhenFileDialogOpens([&](QFileDialog& d) { test::EnterPath(d, file.string()); });
    EXPECT_FALSE(ShowFileOpenDialog(dialog));
    EXPECT_TRUE(dialog.FileName().IsAbsent());
    EXPECT_EQ(fs::current_path(), m_startDirectory);
}

TEST_F(FileDialogTest, WithoutTheStoredFolderTheDialogStartsOnTheDesktopOrAtHome) {
    // The desktop folder is looked up under HOME; a config folder of its own could name another.
    const test::ScopedEnv home("HOME", m_folder.string());
    const test::ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
    struct Case {
        const char* name;
        bool withDesktop;
        fs::path expected;
    };
    const Case cases[] = {{"home without a desktop folder", false, m_folder},
                          {"desktop folder", true, m_folder / "Desktop"}};
    for (const Case& c : cases) {
        if (c.withDesktop) fs::create_directories(m_folder / "Desktop");
        CommonDlg dialog;  // its stored folder is a Windows path, which does not exist here
        QString folder;
        test::WhenFileDialogOpens([&](QFileDialog& d) {
            folder = d.directory().absolutePath();
            test::PressEscape(d);
        });
        ShowFileOpenDialog(dialog);
        EXPECT_EQ(folder, QString::fromStdString(c.expected.string())) << "case: " << c.name;
    }
}

}  // namespace
}  // namespace qrlogo
