// Chinese typed as a Chinese-speaking user types it: pinyin through a real input method (ibus
// with libpinyin, fcitx5 with its pinyin), not characters bound to keys. The text arrives in
// 编辑框1, and the saved code holds it as UTF-8.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>

#include "tests/e2e/desktop_fixture.h"
#include "tests/support/qr_decode.h"
#include "tests/support/whole_file.h"

namespace qrlogo::test {
namespace {

using namespace std::chrono_literals;

class InputMethodEndToEnd : public DesktopEndToEnd {
protected:
    // Types the pinyin and a space, which takes the first candidate; true once the edit box
    // holds `expected`.
    bool TypeAndWaitFor(const char* pinyin, const std::string& expected) {
        Tool().Type(pinyin);
        Tool().Key("space");
        return WaitUntil(5s, [&] {
            const std::vector<AccessibleLine> tree = Tree();
            return tree.size() > 1 && tree[1].role == "text" && tree[1].text == expected;
        });
    }

    // The edit box has the focus from the start; once the input method types pinyin there, a
    // space takes the first candidate.
    void TypePinyinAndSave(const std::string& imModule, const std::function<bool()>& inPinyin) {
        ASSERT_TRUE(StartTool("zh_CN.UTF-8", {"QT_IM_MODULE=" + imModule})) << ToolErrors();
        ASSERT_TRUE(WaitUntil(20s, inPinyin));
        // The input method may report pinyin a moment before it takes the field's first key
        // (under load, "nihao" arrived as "i好"): until the first word arrives whole, the box is
        // emptied and the word typed again.
        for (int attempt = 0; attempt < 3 && !TypeAndWaitFor("nihao", "你好"); ++attempt) {
            Tool().Key("ctrl+a");
            Tool().Key("BackSpace");
        }
        EXPECT_TRUE(TypeAndWaitFor("zhongguo", "你好中国")) << Describe(Tree()) << ToolErrors();

        Tool().ClickAt(kGenerateX, kGenerateY);
        std::vector<std::filesystem::path> files;
        ASSERT_TRUE(WaitUntil(10s, [&] {
            files = Tool().SavedFiles();
            return !files.empty();
        })) << ToolErrors();
        const auto bmp = ReadBmp24(ReadWholeFile(files[0]));
        ASSERT_TRUE(bmp);
        EXPECT_EQ(DecodeQrFromArgb(bmp->pixels, bmp->width, bmp->height), "你好中国");
    }
};

TEST_F(InputMethodEndToEnd, PinyinTypedThroughIbusArrivesAndIsSaved) {
    m_session.StartDaemon({"/usr/bin/ibus-daemon", "--panel=disable", "--emoji-extension=disable"},
                          (m_session.Folder() / "ibus.stderr").string());
    ASSERT_TRUE(m_session.WaitForBusName("org.freedesktop.IBus", 20s));
    // The engines are listed once the daemon has loaded its components.
    ASSERT_TRUE(WaitUntil(20s, [&] {
        return m_session.Run("ibus list-engine").find("libpinyin") != std::string::npos;
    })) << m_session.Run("ibus list-engine");
    // `ibus engine NAME` can end with 1 when it worked: ask which engine is on instead.
    m_session.Run("ibus engine libpinyin");
    ASSERT_EQ(m_session.Run("ibus engine"), "libpinyin\n");
    TypePinyinAndSave("ibus", [] { return true; });
}

TEST_F(InputMethodEndToEnd, PinyinTypedThroughFcitx5ArrivesAndIsSaved) {
    // The keyboard and pinyin in one group, and every new input field starting in pinyin.
    const auto config = m_session.Folder() / "home/.config/fcitx5";
    std::filesystem::create_directories(config);
    std::ofstream(config / "profile") << "[Groups/0]\nName=Default\nDefault Layout=us\n"
                                         "DefaultIM=pinyin\n\n"
                                         "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                                         "[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n"
                                         "[GroupOrder]\n0=Default\n";
    std::ofstream(config / "config") << "[Behavior]\nActiveByDefault=True\n";
    m_session.StartDaemon({"/usr/bin/fcitx5"}, (m_session.Folder() / "fcitx5.stderr").string());
    ASSERT_TRUE(m_session.WaitForBusName("org.fcitx.Fcitx5", 20s));
    // Keys typed before the program's input field has switched to pinyin arrive as Latin.
    TypePinyinAndSave("fcitx", [&] {
        return m_session.Run("fcitx5-remote -n") == "pinyin\n" &&
               m_session.Run("fcitx5-remote") == "2\n";
    });
}

}  // namespace
}  // namespace qrlogo::test
