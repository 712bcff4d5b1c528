// 动画框1 in the real main window on the offscreen platform: what reaches the screen (the
// window's backing store, read back through the screen) and when.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "app/main_window.h"
#include "logo/pic_box.h"
#include "platform/custom_control.h"
#include "platform/process.h"
#include "platform/qt_window.h"
#include "qr/cartoon_box.h"
#include "tests/qr/png_builder.h"
#include "tests/support/qt_app.h"

namespace qrlogo {
namespace {

constexpr QRgb kQrRed = 0xFFCC0000;

// Counts the timer events that reach an object or anything it owns: its wake-ups.
class TimerEventCounter : public QObject {
public:
    explicit TimerEventCounter(QObject* watched) : m_watched(watched) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TimerEventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::Timer) return false;
        for (QObject* o = receiver; o != nullptr; o = o->parent()) {
            if (o == m_watched) {
                ++m_count;
                break;
            }
        }
        return false;
    }

private:
    QObject* m_watched;
    int m_count = 0;
};

class AreaWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Platform& platform = test::StartPlatformOnce();
        OpenMainWindow(platform);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::MainWindowWidget()));
        platform::WaitProcessingEvents(150);
    }
    void TearDown() override { CloseMainWindowForGood(); }

    static QWidget* Component(const char* name) {
        return platform::MainWindowWidget()->findChild<QWidget*>(QString::fromUtf8(name));
    }

    // The area's rectangle as the screen shows it now; a grab on this platform reads the
    // window's backing store and paints nothing itself.
    static QImage AreaOnScreen() {
        QWidget* top = platform::MainWindowWidget();
        QWidget* area = Component("动画框1");
        const QPoint at = area->mapTo(top, QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(top->winId(), at.x(), at.y(), area->width(), area->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(AreaWindowTest, APictureShowsOnlyOnceEventsAreHandledAndNeverOverTheLogoBox) {
    图片框1().SetVisible(true);
    platform::WaitProcessingEvents(150);
    const QRgb face = platform::ButtonFaceColour();
    ASSERT_EQ(AreaOnScreen().pixel(10, 10), face);

    const std::int32_t id = 动画框1().AddPictureObject(nullptr, 0, 0, true);
    const std::vector<std::uint8_t> png = test::SolidRgbPng(200, 200, 0xCC0000);
    动画框1().SetObjectPicture(id, ByteSet::FromBytes(std::span(png)));
    EXPECT_EQ(AreaOnScreen().pixel(10, 10), face) << "nothing is painted while no event is handled";

    platform::WaitProcessingEvents(150);
    const QImage shown = AreaOnScreen();
    EXPECT_EQ(shown.pixel(10, 10), kQrRed);
    EXPECT_EQ(shown.pixel(199, 199), kQrRed);
    EXPECT_EQ(shown.pixel(200, 10), face) << "the 8-pixel column at the right stays background";
    EXPECT_EQ(shown.pixel(207, 199), face);

    // The logo box lies above the area at (64, 88) in its coordinates, 72 x 32.
    const QRect logoInArea =
        Component("图片框1")->geometry().translated(-Component("动画框1")->pos());
    ASSERT_EQ(logoInArea, QRect(64, 88, 72, 32));
    int red = 0;
    for (int y = logoInArea.top(); y <= logoInArea.bottom(); ++y) {
        for (int x = logoInArea.left(); x <= logoInArea.right(); ++x)
            red += shown.pixel(x, y) == kQrRed;
    }
    EXPECT_EQ(red, 0) << "the area painted over the logo box";
    EXPECT_EQ(shown.pixel(63, 100), kQrRed);
    EXPECT_EQ(shown.pixel(136, 100), kQrRed);
}

// The area's millisecond clock, moved by the test.
std::uint32_t g_ticks = 0;
std::uint32_t SteppedTicks() { return g_ticks; }

TEST_F(AreaWindowTest, TheAreaWakesOnlyWhileARepaintIsPendingUntilItIsForcedOut) {
    // An area on the window's own control whose clock stands still until the test moves it.
    auto* control = dynamic_cast<platform::CustomControl*>(Component("动画框1"));
    ASSERT_NE(control, nullptr);
    g_ticks = 0;
    CartoonBox box(*control, platform::ButtonFaceColour(), &SteppedTicks);
    const TimerEventCounter area(Component("动画框1"));
    // The timer ticks every 5 ms while it runs: 100 ms of handled events see it tick.
    constexpr int kWindowMs = 100;
    platform::WaitProcessingEvents(kWindowMs);
    EXPECT_EQ(area.Count(), 0) << "timer ticks of an idle area";

    const std::int32_t id = box.AddPictureObject(nullptr, 0, 0, true);
    const std::vector<std::uint8_t> png = test::SolidRgbPng(200, 200, 0xCC0000);
    box.SetObjectPicture(id, ByteSet::FromBytes(std::span(png)));
    g_ticks = 100;
    platform::WaitProcessingEvents(kWindowMs);
    const int beforeDue = area.Count();
    EXPECT_GE(beforeDue, 1) << "the timer runs while a repaint is pending";
    platform::WaitProcessingEvents(kWindowMs);
    EXPECT_GT(area.Count(), beforeDue) << "still running at 100 ms: the update is not due yet";

    g_ticks = 101;
    platform::WaitProcessingEvents(kWindowMs);
    const int forced = area.Count();
    platform::WaitProcessingEvents(kWindowMs);
    EXPECT_EQ(area.Count(), forced) << "timer ticks after the update was forced out";
    EXPECT_EQ(AreaOnScreen().pixel(10, 10), kQrRed);
}

}  // namespace
}  // namespace qrlogo
