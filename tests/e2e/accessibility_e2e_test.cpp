// The real program as a screen reader meets it on a Chinese-speaking user's desktop, read
// through AT-SPI: every component's role, name and relations, the area's description once a
// code is shown, the tab cycle as focus events, and the toolkit's own texts in the user's
// language.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "tests/e2e/desktop_fixture.h"

namespace qrlogo::test {
namespace {

using namespace std::chrono_literals;

const AccessibleLine* Find(const std::vector<AccessibleLine>& tree, const std::string& role,
                           const std::string& name) {
    const auto found = std::find_if(tree.begin(), tree.end(), [&](const AccessibleLine& a) {
        return a.role == role && a.name == name;
    });
    return found == tree.end() ? nullptr : &*found;
}

using AccessibilityEndToEnd = DesktopEndToEnd;

TEST_F(AccessibilityEndToEnd, EveryComponentHasARoleANameAndItsRelations) {
    ASSERT_TRUE(StartTool("zh_CN.UTF-8")) << ToolErrors();
    const auto tree = Tree();
    const struct Case {
        const char* role;
        const char* name;
        const char* relations;
        const char* states;
    } cases[] = {
        {"frame", "二维码制作工具 BY Dorvo", "", "showing"},
        {"text", "文本内容", "labelled by:文本内容", "focusable showing"},
        {"label", "文本内容", "label for:文本内容", "showing"},
        {"push button", "添加LOGO", "", "focusable showing"},
        {"push button", "生成并保存二维码", "", "focusable showing"},
        {"image", "二维码", "", "focusable showing"},
        // Hidden until a generate click finds a logo chosen.
        {"image", "LOGO", "", ""},
    };
    for (const Case& c : cases) {
        const AccessibleLine* found = Find(tree, c.role, c.name);
        ASSERT_NE(found, nullptr) << "case: " << c.role << " " << c.name << "\n" << Describe(tree);
        EXPECT_EQ(found->relations, c.relations) << "case: " << c.name;
        EXPECT_EQ(found->states, c.states) << "case: " << c.name;
        EXPECT_EQ(found->description, "") << "case: " << c.name;
    }
    // Nothing a user reaches is left an unnamed filler.
    for (const AccessibleLine& a : tree) {
        if (a.states.find("focusable") == std::string::npos) continue;
        EXPECT_NE(a.role, "filler") << a.name;
        EXPECT_NE(a.name, "") << a.role;
    }
}

TEST_F(AccessibilityEndToEnd, AfterAGenerateClickTheAreaIsDescribedByTheTypedText) {
    ASSERT_TRUE(StartTool("zh_CN.UTF-8")) << ToolErrors();
    Tool().ClickAt(kEditX, kEditY);
    Tool().Type("你好 qrlogo");
    Tool().ClickAt(kGenerateX, kGenerateY);
    std::vector<AccessibleLine> tree;
    const bool described = WaitUntil(10s, [&] {
        tree = Tree();
        const AccessibleLine* area = Find(tree, "image", "二维码");
        return area != nullptr && area->description == "你好 qrlogo";
    });
    EXPECT_TRUE(described) << Describe(tree) << ToolErrors();
}

TEST_F(AccessibilityEndToEnd, TabAndShiftTabGoRoundTheFourStopsAsFocusEvents) {
    ASSERT_TRUE(StartTool("zh_CN.UTF-8")) << ToolErrors();
    const std::string pid = std::to_string(Tool().Process().Pid());
    // The edit box has the focus from the start.
    EXPECT_EQ(ProbeLines("focus " + pid + " Tab 4"),
              (std::vector<std::string>{"push button\t生成并保存二维码", "image\t二维码",
                                        "push button\t添加LOGO", "text\t文本内容"}));
    EXPECT_EQ(ProbeLines("focus " + pid + " shift+Tab 4"),
              (std::vector<std::string>{"push button\t添加LOGO", "image\t二维码",
                                        "push button\t生成并保存二维码", "text\t文本内容"}));
}

// The file dialog's buttons and the edit box's context menu, as a screen reader reads them
// out: in the user's language, and as before under C. A context menu is no window of the
// program to AT-SPI: its items are read as they take the focus.
TEST_F(AccessibilityEndToEnd, TheToolkitsOwnTextsFollowTheLocale) {
    const struct Case {
        const char* language;
        const char* open;
        const char* cancel;
        const char* undo;  // with its shortcut, as the probe prints a tab
    } cases[] = {
        {"zh_CN.UTF-8", "打开(O)", "取消", "撤消(U)\\tCtrl+Z"},
        {"zh_TW.UTF-8", "開啟(O)", "取消", "復原(U)\\tCtrl+Z"},
        {"C.UTF-8", "Open", "Cancel", "Undo\\tCtrl+Z"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(StartTool(c.language)) << "case: " << c.language << "\n" << ToolErrors();
        Tool().Type("abc");
        Tool().Display().Run("xdotool mousemove --window " + Tool().WindowId() + " " +
                             std::to_string(kEditX) + " " + std::to_string(kEditY) + " click 3");
        EXPECT_EQ(ProbeLines("focus " + std::to_string(Tool().Process().Pid()) + " Down 1"),
                  std::vector<std::string>{std::string("menu item\t") + c.undo})
            << "case: " << c.language;
        Tool().Key("Escape");

        Tool().ClickAt(kAddLogoX, kAddLogoY);
        std::vector<AccessibleLine> tree;
        const bool dialogShown = WaitUntil(10s, [&] {
            tree = Tree();
            return Find(tree, "push button", c.cancel) != nullptr;
        });
        EXPECT_TRUE(dialogShown) << "case: " << c.language << "\n" << Describe(tree);
        EXPECT_NE(Find(tree, "push button", c.open), nullptr) << "case: " << c.language << "\n"
                                                              << Describe(tree);
    }
}

}  // namespace
}  // namespace qrlogo::test
