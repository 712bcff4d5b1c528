/*
 * Tests CartoonBox against a fake control that records what the box asks of the platform. Repaint
 * rectangles collect in pending until Flush, or a forced UpdateNow, asks the box's Paint for each
 * one and copies those pixels onto a simulated screen. The timer callback is kept so that tests
 * can fire it by hand. The box reads its clock from the global g_now through Now, so timer tests
 * move time themselves with RunTimer. Together the tests check layer order and identifiers, when
 * pictures reach the screen, how many decoded pixels objects keep, colour keying, and when the
 * repaint timer runs and forces updates.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "qr/cartoon_box.h"
#include "tests/qr/png_builder.h"

namespace qrlogo {
namespace {

// An opaque background colour; tests compare against it to tell unpainted area from picture.
constexpr std::uint32_t kFace = 0xFFD4D0C8;

// The platform's side, recorded: what was marked for repainting and when repaints were forced.
class FakeControl : public platform::CustomControl {
public:
    // The tests check that this is set when the box is constructed and cleared when it is
    // destroyed; Flush paints through it.
    void SetPainter(platform::ControlPainter* p) override { painter = p; }
    // The area is 208 x 200, and the picture sizes in the tests are chosen against it: a 200-wide
    // picture leaves an 8-pixel background column on the right.
    Rect ClientRect() const override { return Rect{0, 0, 208, 200}; }
    // Only records the rectangle; nothing is painted until Flush, which is how the tests see that
    // setting a picture alone leaves the screen unchanged.
    void Invalidate(const Rect& dirty) override { pending.push_back(dirty); }
    // A forced update is counted and carried out at once, so timer tests can read both the count
    // and the screen right after a tick.
    void UpdateNow() override {
        ++forcedUpdates;
        Flush();
    }
    // Keeps the interval and the callback instead of scheduling anything; RunTimer fires the
    // callback while timerRunning is true.
    void StartTimer(int ms, std::function<void()> t) override {
        intervalMs = ms;
        tick = std::move(t);
        timerRunning = true;
    }
    void StopTimer() override { timerRunning = false; }
    void RequestRepaintFromAnyThread() override {}
    void SetVisible(bool) override {}
    bool IsVisible() const override { return true; }
    int DisplayBitsPerPixel() const override { return 32; }

    // Carries out the pending repaints onto `screen`, as the platform does when events are
    // handled.
    void Flush() {
        // Paint returns a buffer of the whole area indexed by area coordinates, so only the dirty
        // rectangle's pixels are copied and the rest of screen keeps what it had.
        for (const Rect& r : pending) {
            const PixelBuffer& pixels = painter->Paint(r);
            for (int y = r.top; y < r.Bottom(); ++y) {
                for (int x = r.left; x < r.Right(); ++x) screen.At(x, y) = pixels.At(x, y);
            }
        }
        // Once flushed, the rectangles are gone, so a second Flush repaints nothing.
        pending.clear();
    }

    platform::ControlPainter* painter = nullptr;
    std::vector<Rect> pending;
    int forcedUpdates = 0;
    int intervalMs = 0;
    std::function<void()> tick;
    bool timerRunning = false;
    // Starts as zero pixels rather than the background; a test that compares untouched pixels with
    // kFace first fills it from a full Paint.
    PixelBuffer screen{208, 200, 0};
};

// Shared by every test in this file and moved only by the tests and RunTimer, so timer tests set
// it before they rely on it.
std::uint32_t g_now = 0;
std::uint32_t Now() { return g_now; }

ByteSet Bytes(const std::vector<std::uint8_t>& bytes) {
    return ByteSet::FromBytes(std::span(bytes));
}
ByteSet SolidPng(std::uint32_t w, std::uint32_t h, std::uint32_t rgb) {
    return Bytes(test::SolidRgbPng(w, h, rgb));
}

TEST(CartoonBox, StartsAsItsControlsPainterWithBackgroundAndNoTimer) {
    FakeControl control;
    CartoonBox box(control, kFace, &Now);
    EXPECT_EQ(control.painter, &box);
    EXPECT_FALSE(control.timerRunning) << "an idle area has no timer running";
    // Even with no objects, Paint returns a buffer of the full client size filled with the
    // background.
    const PixelBuffer& pixels = box.Paint(Rect{0, 0, 208, 200});
    EXPECT_EQ(pixels.width, 208);
    EXPECT_EQ(pixels.height, 200);
    EXPECT_EQ(pixels.At(0, 0), kFace);
    EXPECT_EQ(pixels.At(207, 199), kFace);
}

TEST(CartoonBox, AddsObjectsInLayerOrderWithCountedIdentifiers) {
    FakeControl control;
    CartoonBox box(control, kFace, &Now);
    PictureObject high;
    high.layer = 1;
    PictureObject low;
    low.layer = -1;
    // Identifiers count up from 1 per box whatever the layer. Objects() is ordered by layer, with
    // ties kept in the order they were added: low (-1) comes first, the two objects without a
    // template sort between, and high (1) comes last. The template supplies the layer, while
    // position, visibility and tag come from the arguments.
    EXPECT_EQ(box.AddPictureObject(nullptr, 0, 0, true), 1);
    EXPECT_EQ(box.AddPictureObject(&high, 5, 6, false, Text::FromBytes("tag")), 2);
    EXPECT_EQ(box.AddPictureObject(0, 0), 3);
    EXPECT_EQ(box.AddPictureObject(&low, 0, 0), 4);
    std::vector<std::int32_t> order;
    for (const PictureObject& o : box.Objects()) order.push_back(o.identifier);
    EXPECT_EQ(order, (std::vector<std::int32_t>{4, 1, 3, 2}));
    const PictureObject* two = box.FindObject(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->left, 5.0);
    EXPECT_EQ(two->top, 6.0);
    EXPECT_FALSE(two->visible);
    EXPECT_EQ(two->tag.View(), "tag");
    // A template without a picture gives the new object none.
    EXPECT_FALSE(two->picture);
    EXPECT_TRUE(control.pending.empty()) << "objects without a picture have no rectangle";
}

TEST(CartoonBox, ShowsAPictureOnlyOnceItsRepaintIsCarriedOut) {
    FakeControl control;
    CartoonBox box(control, kFace, &Now);
    // Fills the simulated screen with the box's current output, so that a later match with kFace
    // means unchanged rather than never painted.
    control.screen = box.Paint(Rect{0, 0, 208, 200});
    const std::int32_t id = box.AddPictureObject(nullptr, 0, 0, true);
    box.SetObjectPicture(id, SolidPng(200, 200, 0x0000CC));
    EXPECT_EQ(control.screen.At(10, 10), kFace) << "nothing reaches the screen before the repaint";
    // The dirty rectangle is the picture's own placement, 200 x 200 at (0, 0), not the whole 208 x
    // 200 area.
    EXPECT_EQ(control.pending, (std::vector<Rect>{{0, 0, 200, 200}}));
    control.Flush();
    EXPECT_EQ(control.screen.At(10, 10), 0xFF0000CCu);
    // (204, 10) lies in the 8 columns to the right of the picture, so it keeps the background.
    EXPECT_EQ(control.screen.At(204, 10), kFace);
}

TEST(CartoonBox, IgnoresUnknownIdentifiers) {
    FakeControl control;
    CartoonBox box(control, kFace, &Now);
    const std::int32_t id = box.AddPictureObject(nullptr, 0, 0, true);
    box.SetObjectPicture(id, SolidPng(4, 4, 0x112233));
    control.pending.clear();
    // 0, -1 and the next unused identifier must each leave pending empty, add no object and keep
    // the 4-pixel-wide picture.
    for (std::int32_t unknown : {0, -1, id + 1}) {
        box.SetObjectPicture(unknown, SolidPng(8, 8, 0x445566));
        EXPECT_TRUE(control.pending.empty()) << "id " << unknown;
        EXPECT_EQ(box.Objects().size(), 1u) << "id " << unknown;
        EXPECT_EQ(box.FindObject(id)->picture->width, 4) << "id " << unknown;
    }
}

TEST(CartoonBox, FailedDecodeLeavesNoPictureAndOlderObjectsShowThrough) {
    FakeControl control;
    CartoonBox box(control, kFace, &Now);
    const std::int32_t first = box.AddPictureObject(nullptr, 0, 0, true);
    box.SetObjectPicture(first, SolidPng(200, 200, 0x00AA00));
    const std::int32_t second = box.AddPictureObject(nullptr, 0, 0, true);
    box.SetObjectPicture(second, SolidPng(100, 100, 0xAA0000));
    control.Flush();
    // An empty ByteSet fails to decode. The object loses its picture, and its former 100 x 100
    // rectangle is marked, so the green first picture shows again at (50, 50).
    box.SetObjectPicture(second, ByteSet());
    EXPECT_FALSE(box.FindObject(second)->picture) << "the old picture is dropped";
    EXPECT_EQ(control.pending, (std::vector<Rect>{{0, 0, 100, 100}}))
        << "its old rectangle is repainted";
    control.Flush();
    EXPECT_EQ(control.screen.At(50, 50), 0xFF00AA00u);
    // A failed decode on the first object removes its picture too, leaving the background at the
    // same point.
    box.SetObjectPicture(first, ByteSet::FromBytes(std::string_view("not a picture")));
    control.Flush();
    EXPECT_EQ(control.screen.At(50, 50), kFace);
}

// Each click leaves an object for the rest of the run; only the pixels the area can show stay
// with it, and an object buried under a newer opaque picture gets them back when that
// picture goes.
TEST(CartoonBox, ObjectsKeepOnlyThePixelsTheAreaCanShow) {
    FakeControl control;
    CartoonBox box(control, kFace, &Now);
    // The decoded pixels an object holds in its first frame, or 0 when it has no frames; the
    // picture's width still records its full size.
    const auto keptPixels = [&](std::int32_t id) {
        const ObjectPicture& picture = *box.FindObject(id)->picture;
        return picture.frames.empty() ? 0 : picture.frames.front().pixels.pixels.size();
    };
    const std::int32_t large = box.AddPictureObject(nullptr, 0, 0, true);
    box.SetObjectPicture(large, SolidPng(600, 600, 0x00AA00));
    EXPECT_EQ(box.FindObject(large)->picture->width, 600) << "the picture keeps its size";
    // A 600 x 600 picture at (0, 0) is cut to the 208 x 200 the area shows: 41,600 pixels.
    EXPECT_EQ(keptPixels(large), std::size_t{208} * 200) << "but only the pixels in the area";
    const std::int32_t small = box.AddPictureObject(nullptr, 0, 0, true);
    box.SetObjectPicture(small, SolidPng(100, 100, 0xAA0000));
    EXPECT_EQ(keptPixels(large), std::size_t{208} * 200) << "partly covered, still seen";
    const std::int32_t cover = box.AddPictureObject(nullptr, 0, 0, true);
    // An opaque picture exactly the area's size hides everything below it, so both older objects
    // drop their pixels but keep their sizes.
    box.SetObjectPicture(cover, SolidPng(208, 200, 0x0000AA));
    EXPECT_EQ(keptPixels(large), 0u) << "wholly covered";
    EXPECT_EQ(keptPixels(small), 0u) << "wholly covered";
    EXPECT_EQ(box.FindObject(small)->picture->width, 100);
    control.Flush();
    EXPECT_EQ(control.screen.At(50, 50), 0xFF0000AAu);

    // Removing the cover decodes the buried pictures again: the red small one is on top at (50,
    // 50), and the green large one shows at (150, 150), outside the small one.
    box.SetObjectPicture(cover, ByteSet());
    control.Flush();
    EXPECT_EQ(control.screen.At(50, 50), 0xFFAA0000u) << "uncovered again, decoded again";
    EXPECT_EQ(control.screen.At(150, 150), 0xFF00AA00u);
    EXPECT_EQ(keptPixels(large), std::size_t{208} * 200);

    // Neither a hidden object nor one placed at x = 300, beyond the 208-wide area, keeps any
    // pixels.
    const std::int32_t hidden = box.AddPictureObject(nullptr, 0, 0, false);
    box.SetObjectPicture(hidden, SolidPng(20, 20, 0x123456));
    const std::int32_t outside = box.AddPictureObject(nullptr, 300, 0, true);
    box.SetObjectPicture(outside, SolidPng(20, 20, 0x123456));
    EXPECT_EQ(keptPixels(hidden), 0u) << "hidden";
    EXPECT_EQ(keptPixels(outside), 0u) << "outside the area";
}

// A picture cut to what its first place shows, lent by a template to an object elsewhere,
// shows there in full.
TEST(CartoonBox, ATemplatesPictureShowsWhereTheNewObjectLies) {
    FakeControl control;
    CartoonBox box(control, kFace, &Now);
    // At (150, 150) only the picture's top-left 58 x 50 lies inside the area.
    const std::int32_t first = box.AddPictureObject(nullptr, 150, 150, true);
    test::PngLayout layout;
    layout.width = layout.height = 100;
    // Each pixel holds its own coordinates, red as x and green as y, so any screen pixel tells
    // which picture pixel reached it.
    for (int y = 0; y < 100; ++y) {
        layout.rows.emplace_back();
        for (int x = 0; x < 100; ++x) {
            layout.rows.back().insert(layout.rows.back().end(), {static_cast<std::uint8_t>(x),
                                                                 static_cast<std::uint8_t>(y), 0});
        }
    }
    box.SetObjectPicture(first, Bytes(test::BuildPng(layout)));
    // The new object takes the first object's picture as a template and sits at (0, 0), where all
    // 100 x 100 pixels are seen.
    box.AddPictureObject(box.FindObject(first), 0, 0, true);
    control.Flush();
    // (10, 20) in the new object is picture pixel (10, 20): red 0x0A, green 0x14. (160, 170) is
    // the same pixel of the first object, offset by 150, and lies outside the new object.
    EXPECT_EQ(control.screen.At(10, 20), 0xFF0A1400u);
    EXPECT_EQ(control.screen.At(160, 170), 0xFF0A1400u);
}

TEST(CartoonBox, EqualLayersPutTheNewestOnTop) {
    FakeControl control;
    CartoonBox box(control, kFace, &Now);
    // All three share the default layer and cover the same 200 x 200, so only the last one added,
    // blue 0x33, shows in the middle.
    for (std::uint32_t colour : {0x110000u, 0x002200u, 0x000033u}) {
        box.SetObjectPicture(box.AddPictureObject(nullptr, 0, 0, true), SolidPng(200, 200, colour));
    }
    control.Flush();
    EXPECT_EQ(control.screen.At(100, 100), 0xFF000033u);
}

TEST(CartoonBox, HiddenObjectsAreNeitherMarkedNorPainted) {
    FakeControl control;
    CartoonBox box(control, kFace, &Now);
    const std::int32_t id = box.AddPictureObject(nullptr, 0, 0, false);
    box.SetObjectPicture(id, SolidPng(50, 50, 0x123456));
    // Setting a picture on a hidden object marks no rectangle, and a full Paint leaves the
    // background where it lies.
    EXPECT_TRUE(control.pending.empty());
    EXPECT_EQ(box.Paint(Rect{0, 0, 208, 200}).At(10, 10), kFace);
}

TEST(CartoonBox, ColourKeyOfTheTopLeftPixelShowsWhatIsBelow) {
    FakeControl control;
    CartoonBox box(control, kFace, &Now);
    test::PngLayout layout;
    layout.width = 2;
    layout.rows = {{9, 9, 9, 200, 100, 50}};  // a keyed grey pixel, then an orange one
    const std::int32_t id = box.AddPictureObject(nullptr, 0, 0, true);
    // The extra argument -2 is stored on the object as transparent; the test expects the top-left
    // colour (9, 9, 9) to let the background through at (0, 0).
    box.SetObjectPicture(id, Bytes(test::BuildPng(layout)), -2);
    const PixelBuffer& pixels = box.Paint(Rect{0, 0, 208, 200});
    EXPECT_EQ(pixels.At(0, 0), kFace);
    EXPECT_EQ(pixels.At(1, 0), Argb(200, 100, 50));
    EXPECT_EQ(box.FindObject(id)->transparent, -2);
}

// Ticks the timer every 5 ms of the clock while it runs, as the platform does, up to `until`;
// returns how many ticks there were.
int RunTimer(FakeControl& control, std::uint32_t until) {
    int ticks = 0;
    // Time moves before each tick, so the first tick after a picture set at t lands at t +
    // interval; the loop also ends as soon as the box stops its timer.
    while (control.timerRunning && g_now < until) {
        g_now += static_cast<std::uint32_t>(control.intervalMs);
        control.tick();
        ++ticks;
    }
    return ticks;
}

TEST(CartoonBox, TimerRunsOnlyWhileARepaintIsPendingAndForcesItAfterMoreThan100Ms) {
    g_now = 1000;
    FakeControl control;
    CartoonBox box(control, kFace, &Now);
    const std::int32_t id = box.AddPictureObject(nullptr, 0, 0, true);
    EXPECT_FALSE(control.timerRunning) << "an object without a picture marks nothing";

    // Set more than 100 ms after the last forced update: forced at the first tick.
    g_now = 2000;
    box.SetObjectPicture(id, SolidPng(200, 200, 0x0000CC));
    ASSERT_TRUE(control.timerRunning);
    EXPECT_EQ(control.intervalMs, 5);
    // Exactly one tick: at 2005 the update is forced, and the timer stops because nothing is
    // pending afterwards.
    EXPECT_EQ(RunTimer(control, 3000), 1);
    EXPECT_EQ(g_now, 2005u);
    EXPECT_EQ(control.forcedUpdates, 1);
    EXPECT_EQ(control.screen.At(10, 10), 0xFF0000CCu) << "the pending repaint was carried out";
    EXPECT_FALSE(control.timerRunning) << "nothing is pending any more";

    // Set 45 ms after it: forced once more than 100 ms have passed since that one.
    g_now = 2050;
    box.SetObjectPicture(id, SolidPng(200, 200, 0x00CC00));
    // Ticks land at 2055, 2060 and so on. At 2105 only 100 ms have passed since 2005, which is not
    // more than 100, so the update is forced at 2110, on the 12th tick.
    RunTimer(control, 3000);
    EXPECT_EQ(g_now, 2110u);
    EXPECT_EQ(control.forcedUpdates, 2);
    EXPECT_EQ(control.screen.At(10, 10), 0xFF00CC00u);
    EXPECT_FALSE(control.timerRunning);

    // An idle second: no tick at all.
    EXPECT_EQ(RunTimer(control, g_now + 1000), 0);
    EXPECT_EQ(control.forcedUpdates, 2);
}

TEST(CartoonBox, TicksAfterDestructionDoNothing) {
    FakeControl control;
    std::function<void()> tick;
    {
        CartoonBox box(control, kFace, &Now);
        box.SetObjectPicture(box.AddPictureObject(0, 0), SolidPng(4, 4, 0x112233));
        // The callback is copied out while the box lives, so it can be fired after the box is
        // gone.
        tick = control.tick;
        // With pending empty, a stray forced update has no rectangle to paint through the painter
        // that will then be null; forcedUpdates alone shows whether one happened.
        control.pending.clear();
    }
    EXPECT_EQ(control.painter, nullptr);
    EXPECT_FALSE(control.timerRunning) << "the timer stops with the area";
    g_now += 1000;
    tick();
    EXPECT_EQ(control.forcedUpdates, 0);
}

}  // namespace
}  // namespace qrlogo
