// 按钮2 in the real main window on the offscreen platform, with the project's QR service on
// the port the program is built for: the fetched code becomes a new picture object of 动画框1,
// and the logo box follows the path of the chosen logo alone.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>

#include "app/logo_path.h"
#include "app/main_window.h"
#include "config/service_address.h"
#include "decode/area_picture.h"
#include "logo/pic_box.h"
#include "platform/qt_window.h"
#include "platform/widgets.h"
#include "qr/cartoon_box.h"
#include "tests/support/qr_decode.h"
#include "tests/support/qr_service.h"
#include "tests/support/qt_app.h"

namespace qrlogo {
namespace {

namespace fs = std::filesystem;

class GenerateClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Platform& platform = test::StartPlatformOnce();
        // The test runs in a network namespace of its own: the program's port is free for ours.
        m_service = std::make_unique<test::QrServiceProcess>(kServicePort);
        ASSERT_TRUE(m_service->Running()) << m_service->Error();
        ASSERT_TRUE(test::ServiceAnswers(kServicePort));
        // The captures land in the working directory: a folder of the test's own.
        m_startDirectory = fs::current_path();
        m_folder = fs::temp_directory_path() / ("qrlogo-generate-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        fs::current_path(m_folder);
        LogoPath = Text();
        OpenMainWindow(platform);
    }
    void TearDown() override {
        CloseMainWindowForGood();
        LogoPath = Text();
        fs::current_path(m_startDirectory);
        fs::remove_all(m_folder);
    }

    static void ClickGenerate(std::string_view text) {
        编辑框1().SetContent(text);
        auto* button = platform::MainWindowWidget()->findChild<QPushButton*>("按钮2");
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The text a reader shows for the code an object was given, converted to UTF-8 as its
    // designator says. An object buried under a newer picture keeps only the bytes.
    static std::optional<std::string> CodeOf(const PictureObject& object) {
        if (!object.picture || !object.picture->source) return std::nullopt;
        const auto picture = DecodeObjectPicture(*object.picture->source, -1);
        if (!picture) return std::nullopt;
        const TransparencyPixels& pixels = picture->frames.front().pixels;
        return test::DecodeQrFromArgb(pixels.pixels, pixels.width, pixels.height,
                                      test::QrPayload::Text);
    }

    std::unique_ptr<test::QrServiceProcess> m_service;
    fs::path m_startDirectory;
    fs::path m_folder;
};

TEST_F(GenerateClickTest, TheFetchedCodeBecomesANewObjectAndNoLogoKeepsTheBoxHidden) {
    ClickGenerate("hello \xD6\xD0\xCE\xC4");  // "hello 中文" in the code page
    const auto& objects = 动画框1().Objects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].identifier, 1);
    EXPECT_EQ(objects[0].left, 0);
    EXPECT_EQ(objects[0].top, 0);
    ASSERT_NE(objects[0].picture, nullptr);
    EXPECT_EQ(objects[0].picture->width, 200);
    EXPECT_EQ(CodeOf(objects[0]), "hello 中文");
    EXPECT_FALSE(图片框1().IsVisible());
}

TEST_F(GenerateClickTest, AChosenPathShowsTheBoxEvenWhenItsFileCannotBeRead) {
    LogoPath = Text::FromBytes("/no/such/logo.bmp");
    ClickGenerate("with a logo path");
    EXPECT_TRUE(图片框1().IsVisible());
    LogoPath = Text();
    ClickGenerate("without");
    EXPECT_FALSE(图片框1().IsVisible());
}

TEST_F(GenerateClickTest, TwoClicksGiveObjectsOneAndTwoWithTheNewerOnTop) {
    ClickGenerate("first");
    ClickGenerate("second");
    const auto& objects = 动画框1().Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].identifier, 1);
    EXPECT_EQ(objects[1].identifier, 2);
    EXPECT_EQ(CodeOf(objects[0]), "first");
    EXPECT_EQ(CodeOf(objects[1]), "second");
    EXPECT_TRUE(objects[0].picture->frames.empty()) << "buried under the newer code";
    // What the area shows is the newer code.
    const PixelBuffer& shown = 动画框1().Pixels();
    EXPECT_EQ(test::DecodeQrFromArgb(shown.pixels, shown.width, shown.height), "second");
}

TEST_F(GenerateClickTest, TextsOfUpTo2006BytesAreSentWhole) {
    std::string chinese;  // 600 characters, 1200 bytes in the code page, 1800 in UTF-8
    for (int i = 0; i < 300; ++i) chinese += "\xD6\xD0\xCE\xC4";  // "中文"
    std::string utf8Chinese;
    for (int i = 0; i < 300; ++i) utf8Chinese += "中文";
    // 1003 characters, 2006 bytes: the longest text, whose UTF-8 no code holds.
    std::string longest;
    std::string utf8Longest;
    for (int i = 0; i < 1003; ++i) {
        longest += "\xD6\xD0";
        utf8Longest += "中";
    }
    // Every byte of the punctuation is escaped, so the request is three times the text.
    const std::string punctuation = std::string(1003, '&') + std::string(1003, ' ');
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> code;  // what the new object's picture reads as
    };
    const Case cases[] = {
        {"600 Chinese characters", chinese, utf8Chinese},
        {"1003 Chinese characters", longest, utf8Longest},
        {"2006 bytes of punctuation", punctuation, punctuation},
        {"2007 bytes", punctuation + "a", std::nullopt},
    };
    for (const Case& c : cases) {
        ClickGenerate(c.text);
        const auto& objects = 动画框1().Objects();
        ASSERT_FALSE(objects.empty());
        EXPECT_EQ(CodeOf(objects.back()), c.code) << "case: " << c.name;
    }
}

}  // namespace
}  // namespace qrlogo
