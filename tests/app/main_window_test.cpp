// The main window in-process on the offscreen platform: layout, stacking, caption, focus
// and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "app/handlers.h"
#include "app/layout.h"
#include "app/main_window.h"
#include "logo/pic_box.h"
#include "platform/process.h"
#include "platform/qt_window.h"
#include "platform/widgets.h"
#include "tests/support/main_window_fixture.h"

namespace qrlogo {
namespace {

// Each test starts from the main window that the fixture provides. The helpers below look up its
// child widgets by object name.
class MainWindowTest : public test::MainWindowFixture {
protected:
    // findChild searches all descendants and returns null when no widget has that name. The layout
    // test checks for null before using the result.
    static QWidget* Component(const char* name) {
        return platform::MainWindowWidget()->findChild<QWidget*>(QString::fromUtf8(name));
    }
    // This is application-wide focus, so it is null when no widget of the application has focus.
    static QWidget* Focused() { return QApplication::focusWidget(); }
};

// Geometries are in the main window's coordinates. The picture box is the only component expected
// to start hidden.
TEST_F(MainWindowTest, ComponentsStandWhereTheLayoutPutsThem) {
    struct Case {
        const char* name;
        QRect geometry;
        bool visible;
    } cases[] = {
        {"按钮1", {208, 128, 152, 32}, true}, {"图片框1", {64, 96, 72, 32}, false},
        {"标签2", {208, 0, 80, 24}, true},    {"动画框1", {0, 8, 208, 200}, true},
        {"按钮2", {208, 176, 152, 32}, true}, {"编辑框1", {208, 24, 160, 88}, true},
    };
    for (const auto& c : cases) {
        QWidget* widget = Component(c.name);
        ASSERT_NE(widget, nullptr) << "case: " << c.name;
        EXPECT_EQ(widget->geometry(), c.geometry) << "case: " << c.name;
        EXPECT_EQ(widget->isVisible(), c.visible) << "case: " << c.name;
    }
    EXPECT_EQ(qobject_cast<QPushButton*>(Component("按钮1"))->text(), QStringLiteral("添加LOGO"));
    EXPECT_EQ(qobject_cast<QPushButton*>(Component("按钮2"))->text(),
              QStringLiteral("生成并保存二维码"));
}

// The icon is the project's SVG drawing: dark red code modules, the blue logo in the middle.
TEST_F(MainWindowTest, WindowCarriesTheProgramsIconAtEverySize) {
    const QIcon icon = platform::MainWindowWidget()->windowIcon();
    ASSERT_FALSE(icon.isNull()) << "the SVG icon did not load (is Qt's SVG support installed?)";
    // The icon is checked at three sizes. At each size one code module is side/16 pixels: the
    // point module + module/2 lies inside the second module, e.g. (6,6) at 64 pixels where that
    // module spans pixels 4 to 7. The centre pixel must show the blue logo.
    for (const int side : {16, 32, 64}) {
        const QImage image = icon.pixmap(side, side).toImage();
        ASSERT_EQ(image.size(), QSize(side, side)) << "case: " << side;
        const int module = side / 16;
        EXPECT_EQ(image.pixelColor(module + module / 2, module + module / 2), QColor(0xCC, 0, 0))
            << "case: " << side;
        EXPECT_EQ(image.pixelColor(side / 2, side / 2), QColor(0x20, 0x60, 0xC0))
            << "case: " << side;
    }
}

TEST_F(MainWindowTest, WindowIsCentredWithItsOuterSizeAndCaption) {
    QWidget* window = platform::MainWindowWidget();
    // The frame is the outer size, caption included. The top-left corner is found with integer
    // division, so an 800 x 600 screen gives (210, 175).
    EXPECT_EQ(window->frameGeometry().size(), QSize(380, 250));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window->frameGeometry().topLeft(),
              QPoint((screen.width() - 380) / 2, (screen.height() - 250) / 2));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("二维码制作工具 BY Dorvo"));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the frame is fixed";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(MainWindowTest, SiblingsStackInLayoutOrder) {
    // children() lists siblings from the bottom of the stack to the top.
    QStringList order;
    // Prepending reverses children(), so the list runs from the topmost sibling down. Only widget
    // children count, not other QObjects.
    for (QObject* child : platform::MainWindowWidget()->children()) {
        if (child->isWidgetType()) order.prepend(child->objectName());
    }
    EXPECT_EQ(order, QStringList({"按钮1", "图片框1", "标签2", "动画框1", "按钮2", "编辑框1"}));
}

TEST_F(MainWindowTest, TabCyclesFromTheEditBoxAndBack) {
    // Focus starts in the edit box. The hidden picture box and the label 标签2 are not in the Tab
    // chain, and Shift+Tab walks the same chain backwards.
    EXPECT_EQ(Focused(), Component("编辑框1"));
    for (const char* next : {"按钮2", "动画框1", "按钮1", "编辑框1"}) {
        QTest::keyClick(Focused(), Qt::Key_Tab);
        EXPECT_EQ(Focused(), Component(next)) << "Tab to " << next;
    }
    for (const char* previous : {"按钮1", "动画框1", "按钮2", "编辑框1"}) {
        QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focused(), Component(previous)) << "Shift+Tab to " << previous;
    }
}

TEST_F(MainWindowTest, EnterBreaksLinesInTheEditBoxOnlyAndSpacePressesButtons) {
    int clicks = 0;
    MainWindow().ButtonAt(k按钮1).SetClickedHandler([&] { ++clicks; });
    QTest::keyClicks(Component("编辑框1"), "ab");
    QTest::keyClick(Component("编辑框1"), Qt::Key_Return);
    // A key event with key code 0 and only text delivers a character the way an input method does.
    // The edit box stores code-page bytes, so 中 arrives as two bytes and Return as "\r\n".
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("中"));
    QApplication::sendEvent(Component("编辑框1"), &chinese);
    EXPECT_EQ(编辑框1().Content(), "ab\r\n\xD6\xD0");

    Component("按钮1")->setFocus();
    // Both Return and the keypad Enter key are checked, since each reaches the button separately.
    QTest::keyClick(Component("按钮1"), Qt::Key_Return);
    QTest::keyClick(Component("按钮1"), Qt::Key_Enter);
    EXPECT_EQ(clicks, 0) << "Enter presses no button";
    QTest::keyClick(Component("按钮1"), Qt::Key_Space);
    EXPECT_EQ(clicks, 1) << "the space bar presses the focused button";
}

TEST_F(MainWindowTest, EscClosesTheWindowFromTheEditBox) {
    int clicks = 0;
    MainWindow().ButtonAt(k按钮2).SetClickedHandler([&] { ++clicks; });
    QTest::keyClicks(Component("编辑框1"), "typing");
    QTest::keyClick(Component("编辑框1"), Qt::Key_Escape);
    // After Escape the window object is gone and a quit is requested, yet the Qt widget can still
    // be found and is hidden, so Component keeps working below.
    EXPECT_FALSE(MainWindowExists());
    EXPECT_TRUE(test::StartPlatformOnce().IsQuitRequested());
    EXPECT_FALSE(platform::MainWindowWidget()->isVisible());
    // A click still queued when the window closed reaches no handler.
    qobject_cast<QPushButton*>(Component("按钮2"))->click();
    EXPECT_EQ(clicks, 0);
}

TEST_F(MainWindowTest, ThePictureBoxStaysHiddenUntilShown) {
    // The wrapper's state and the Qt widget's own visibility are checked separately, and both must
    // agree.
    EXPECT_FALSE(图片框1().IsVisible());
    EXPECT_FALSE(Component("图片框1")->isVisible());
}

}  // namespace
}  // namespace qrlogo
