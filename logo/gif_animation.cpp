/*
 * Plays a GIF's images in order onto a white canvas of its logical screen. GifComposer draws one
 * image per DrawNext call. It first puts back the area saved for a restoring disposal, and it
 * records changed rectangles for the painter. PlayAnimation waits each image's delay, polling a
 * stop flag, and draws under a shared mutex. GifAnimation owns the composer, mutex, flag and
 * thread. Start draws the first image on the caller's thread and then launches the loop. Stop,
 * also run by the destructor, sets the flag and joins.
 */
#include "logo/gif_animation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace qrlogo {
namespace {

// The canvas starts white, so areas no image has drawn and skipped transparent pixels show white.
constexpr std::uint32_t kWhite = Argb(0xFF, 0xFF, 0xFF);
// How often the waiting animation looks at the clock and at a stop request.
constexpr int kPollMs = 10;
// Used both for images whose delay is 0 and when the file has no images.
constexpr int kZeroDelayMs = 50;
// Changed parts are kept apart up to this many, as images far apart would otherwise make one
// large part; past it they become one.
constexpr std::size_t kMostChangedParts = 16;

// Does no bounds checks, so both areas must lie inside their buffers.
void CopyArea(const PixelBuffer& from, int fromLeft, int fromTop, PixelBuffer& to, int toLeft,
              int toTop, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* in = from.Row(fromTop + y) + fromLeft;
        std::copy(in, in + width, to.Row(toTop + y) + toLeft);
    }
}

bool Restores(int disposal) { return disposal == 2 || disposal == 3; }

// An empty side is ignored, so merging into an empty Rect does not pull the result to the origin;
// e.g. {0,0,10,10} and {20,5,5,5} give {0,0,25,10}.
Rect Union(const Rect& a, const Rect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    const int left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    return Rect{left, top, std::max(a.Right(), b.Right()) - left,
                std::max(a.Bottom(), b.Bottom()) - top};
}

}  // namespace

// Changes start as the whole screen, so the first TakeChanged reports everything.
GifComposer::GifComposer(const GifFile& gif)
    : m_gif(gif),
      m_canvas(gif.screenWidth, gif.screenHeight, kWhite),
      m_changed{Rect{0, 0, gif.screenWidth, gif.screenHeight}} {}

std::vector<Rect> GifComposer::TakeChanged() { return std::exchange(m_changed, {}); }

// The list holds at most 16 parts: a 17th folds all of them, the new one included, into one
// bounding rectangle.
void GifComposer::AddChanged(const Rect& area) {
    if (m_changed.size() < kMostChangedParts) {
        m_changed.push_back(area);
        return;
    }
    Rect all = area;
    for (const Rect& part : m_changed) all = Union(all, part);
    m_changed = {all};
}

std::size_t GifComposer::DrawNext() {
    // The area saved under the previous image is put back before the next image is chosen, so the
    // restore applies to the image drawn just before.
    if (!m_savedArea.IsEmpty()) {
        CopyArea(m_saved, 0, 0, m_canvas, m_savedArea.left, m_savedArea.top, m_savedArea.width,
                 m_savedArea.height);
        AddChanged(m_savedArea);
        m_savedArea = Rect{};
    }
    if (m_gif.images.empty()) return m_current;

    // Indices wrap; with 3 images they go 0, 1, 2, 0, ...
    m_current = m_next;
    m_next = (m_next + 1) % m_gif.images.size();
    const GifImage& image = m_gif.images[m_current];
    const Rect area = GifImageOnCanvas(image, m_canvas.width, m_canvas.height);
    // Such an image is skipped but still becomes current, so its delay is still waited.
    if (area.IsEmpty() ||
        image.indices.size() < static_cast<std::size_t>(image.width) * image.height) {
        return m_current;
    }
    // Saved before drawing, so m_saved holds what lay under the image.
    if (Restores(image.disposal)) {
        m_saved = PixelBuffer(area.width, area.height);
        CopyArea(m_canvas, area.left, area.top, m_saved, 0, 0, area.width, area.height);
        m_savedArea = area;
    }

    AddChanged(area);
    // Transparency is tested by colour: every index whose colour equals the transparent
    // index's colour is left out, not only that index.
    const std::array<std::uint32_t, 256> colours = GifImageColours(image);
    const bool transparent = image.transparentIndex >= 0;
    const std::uint32_t transparentColour =
        transparent ? colours[static_cast<std::uint8_t>(image.transparentIndex)] : 0;
    for (int y = area.top; y < area.Bottom(); ++y) {
        const std::uint8_t* row =
            image.indices.data() + static_cast<std::size_t>(y - image.top) * image.width;
        std::uint32_t* out = m_canvas.Row(y);
        for (int x = area.left; x < area.Right(); ++x) {
            // x - image.left turns a canvas column into a column of the image.
            const std::uint32_t colour = colours[row[x - image.left]];
            if (transparent && colour == transparentColour) continue;
            out[x] = colour;
        }
    }
    return m_current;
}

int GifComposer::DelayMs() const {
    return m_gif.images.empty() ? kZeroDelayMs : ImageDelayMs(m_gif.images[m_current]);
}

int ImageDelayMs(const GifImage& image) {
    // For example, 7 hundredths gives 70 ms and 0 gives 50 ms.
    return image.delayCentiseconds == 0 ? kZeroDelayMs : image.delayCentiseconds * 10;
}

AnimationClock SteadyClock() {
    return AnimationClock{[] {
                              // steady_clock is monotonic, so changes to the wall clock do not
                              // stretch or cut delays.
                              return std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
                          },
                          [](int milliseconds) {
                              std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
                          }};
}

void PlayAnimation(GifComposer& composer, std::mutex& canvasLock,
                   const std::atomic<bool>& stopRequested, const AnimationClock& clock,
                   std::int64_t drawnAtMs, const std::function<void()>& imageDrawn) {
    std::int64_t startedAt = drawnAtMs;
    for (;;) {
        const int delay = composer.DelayMs();
        for (;;) {
            if (stopRequested) return;
            const std::int64_t elapsed = clock.nowMs() - startedAt;
            if (elapsed >= delay) break;
            // For example, with a delay of 100 and 95 elapsed it sleeps 5 ms, otherwise at most
            // 10.
            clock.sleep(static_cast<int>(std::min<std::int64_t>(kPollMs, delay - elapsed)));
        }
        // Taken before drawing, so the drawing time counts toward the next image's delay.
        startedAt = clock.nowMs();
        {
            const std::lock_guard lock(canvasLock);
            composer.DrawNext();
        }
        // Called after the lock is released, so a callback reading the canvas does not wait on
        // this thread.
        imageDrawn();
    }
}

GifAnimation::GifAnimation(const GifFile& gif, std::function<void()> imageDrawn,
                           AnimationClock clock)
    : m_composer(gif), m_imageDrawn(std::move(imageDrawn)), m_clock(std::move(clock)) {}

GifAnimation::~GifAnimation() { Stop(); }

void GifAnimation::Start() {
    // Starting while running does nothing. After Stop, Start continues from the composer's current
    // image.
    if (m_thread.joinable()) return;
    const std::int64_t drawnAt = m_clock.nowMs();
    {
        const std::lock_guard lock(m_canvasLock);
        m_composer.DrawNext();
    }
    // Cleared before launch; a true flag left by an earlier Stop would end the new thread at once.
    m_stopRequested = false;
    // The thread uses this object's members, so it must be joined before they are destroyed, which
    // the destructor does through Stop.
    m_thread = std::thread([this, drawnAt] {
        PlayAnimation(m_composer, m_canvasLock, m_stopRequested, m_clock, drawnAt, m_imageDrawn);
    });
}

void GifAnimation::Stop() {
    if (!m_thread.joinable()) return;
    m_stopRequested = true;
    m_thread.join();
}

}  // namespace qrlogo
