// What assistive technology (a screen reader) learns of the main window, in-process on the
// offscreen platform: every component's role and name, the edit box labelled by its label, and
// the two pictures described by what they show. Nothing of it may change what is on the screen.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/logo_path.h"
#include "app/main_window.h"
#include "config/service_address.h"
#include "platform/qt_window.h"
#include "platform/widgets.h"
#include "tests/logo/dialog_script.h"
#include "tests/logo/picture_fixtures.h"
#include "tests/support/qr_service.h"
#include "tests/support/qt_app.h"

namespace qrlogo {
namespace {

namespace fs = std::filesystem;

QWidget* Component(const char* name) {
    return platform::MainWindowWidget()->findChild<QWidget*>(QString::fromUtf8(name));
}

QAccessibleInterface* Accessible(const char* name) {
    return QAccessible::queryAccessibleInterface(Component(name));
}

QString Description(const char* name) { return Accessible(name)->text(QAccessible::Description); }

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Platform& platform = test::StartPlatformOnce();
        // The test runs in a network namespace of its own: the program's port is free for ours.
        m_service = std::make_unique<test::QrServiceProcess>(kServicePort);
        ASSERT_TRUE(m_service->Running()) << m_service->Error();
        // The captures of a generate click land in the working directory.
        m_startDirectory = fs::current_path();
        m_folder = fs::temp_directory_path() / ("qrlogo-accessible-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        fs::current_path(m_folder);
        LogoPath = Text();
        OpenMainWindow(platform);
        QApplication::processEvents();
    }
    void TearDown() override {
        CloseMainWindowForGood();
        LogoPath = Text();
        fs::current_path(m_startDirectory);
        fs::remove_all(m_folder);
    }

    static void ClickGenerate(std::string_view codePageText) {
        编辑框1().SetContent(codePageText);
        QTest::mouseClick(qobject_cast<QPushButton*>(Component("按钮2")), Qt::LeftButton);
    }

    std::unique_ptr<test::QrServiceProcess> m_service;
    fs::path m_startDirectory;
    fs::path m_folder;
};

TEST_F(AccessibilityTest, EveryComponentHasARoleAndAName) {
    const struct Case {
        const char* name;
        QAccessible::Role role;
        QString accessibleName;
    } cases[] = {
        {"按钮1", QAccessible::Button, QStringLiteral("添加LOGO")},
        {"图片框1", QAccessible::Graphic, QStringLiteral("LOGO")},
        {"标签2", QAccessible::StaticText, QStringLiteral("文本内容")},
        {"动画框1", QAccessible::Graphic, QStringLiteral("二维码")},
        {"按钮2", QAccessible::Button, QStringLiteral("生成并保存二维码")},
        {"编辑框1", QAccessible::EditableText, QStringLiteral("文本内容")},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* accessible = Accessible(c.name);
        ASSERT_NE(accessible, nullptr) << "case: " << c.name;
        EXPECT_EQ(accessible->role(), c.role) << "case: " << c.name;
        EXPECT_EQ(accessible->text(QAccessible::Name), c.accessibleName) << "case: " << c.name;
        // The pictures show nothing yet.
        EXPECT_EQ(accessible->text(QAccessible::Description), QString()) << "case: " << c.name;
    }

    EXPECT_EQ(QAccessible::queryAccessibleInterface(platform::MainWindowWidget())->role(),
              QAccessible::Window);

    // The edit box is labelled by 标签2, and the label is the label of the edit box.
    const auto labels = Accessible("编辑框1")->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->object(), Component("标签2"));
    const auto labelled = Accessible("标签2")->relations(QAccessible::Labelled);
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled.front().first->object(), Component("编辑框1"));
    // A label with a buddy would underline a mnemonic: its text has none, so it reads as before.
    EXPECT_EQ(Accessible("标签2")->text(QAccessible::Name), QStringLiteral("文本内容"));
}

TEST_F(AccessibilityTest, TheAreaIsDescribedByTheTextOfItsNewestCode) {
    ClickGenerate("\xC4\xE3\xBA\xC3\r\nworld");  // "你好", a line break, "world"
    EXPECT_EQ(Description("动画框1"), QStringLiteral("你好\nworld"));
    ClickGenerate("second");
    EXPECT_EQ(Description("动画框1"), QStringLiteral("second"));

    // Without the service no new code arrives: the area still shows, and tells, the last one.
    m_service.reset();
    ClickGenerate("never drawn");
    EXPECT_EQ(Description("动画框1"), QStringLiteral("second"));
}

TEST_F(AccessibilityTest, TheLogoBoxIsDescribedByTheChosenFilesName) {
    const fs::path logo = m_folder / "标志.bmp";
    const auto bytes = test::RedBlueBmp();
    std::ofstream(logo, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    test::WhenFileDialogOpens([&](QFileDialog& dialog) { test::EnterPath(dialog, logo.string()); });
    QTest::mouseClick(qobject_cast<QPushButton*>(Component("按钮1")), Qt::LeftButton);
    EXPECT_EQ(Description("图片框1"), QStringLiteral("标志.bmp"));
}

}  // namespace
}  // namespace qrlogo
