/*
 * Keeps the display area's objects in a vector ordered by layer, which is also the painting order,
 * and paints them into a canvas through the control's painter callback. Each change marks the
 * object's on-screen rectangle for repaint and starts a short timer. The timer forces the pending
 * repaint out once more than kForcedUpdateMs has passed since the last forced one. Pictures keep
 * their encoded bytes, and SettlePictures trims or re-decodes their pixels when the list, a
 * picture or the client size changes. Paint refits the buffers, rebuilds the extents when needed
 * and composes only the dirty rectangle.
 */
#include "qr/cartoon_box.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "decode/area_picture.h"
#include "platform/process.h"
#include "qr/area_compose.h"

namespace qrlogo {
namespace {

constexpr int kTimerIntervalMs = 5;
// Pending repaints are carried out at once when this much has passed since the last time.
constexpr std::uint32_t kForcedUpdateMs = 100;

// A picture's size and bytes without its pixels.
std::shared_ptr<const ObjectPicture> WithoutPixels(const ObjectPicture& picture) {
    // Keeps width, height and the encoded bytes but no frames, so the object keeps its size and
    // can be decoded again when it comes back into view.
    ObjectPicture sizeOnly;
    sizeOnly.width = picture.width;
    sizeOnly.height = picture.height;
    sizeOnly.source = picture.source;
    return std::make_shared<const ObjectPicture>(std::move(sizeOnly));
}

}  // namespace

CartoonBox::CartoonBox(platform::CustomControl& control)
    : CartoonBox(control, platform::ButtonFaceColour(), &platform::TickCount) {}

CartoonBox::CartoonBox(platform::CustomControl& control, std::uint32_t backgroundColour,
                       TickSource tickCount)
    : m_control(control),
      m_backgroundColour(backgroundColour | 0xFF000000),
      m_tickCount(tickCount),
      m_lastForcedUpdate(tickCount()),
      m_self(std::make_shared<CartoonBox*>(this)) {
    // Sizes the background and canvas to the client before the control can call Paint.
    FitClientSize();
    m_control.SetPainter(this);
}

CartoonBox::~CartoonBox() {
    if (m_timerRunning) m_control.StopTimer();
    m_control.SetPainter(nullptr);
}

std::int32_t CartoonBox::AddPictureObject(const PictureObject* templateObject, std::int32_t left,
                                          std::int32_t top, bool visible, const Text& tag) {
    // The check comes before the increment, so the largest identifier ever handed out is one below
    // the int32 maximum.
    if (m_nextIdentifier == std::numeric_limits<std::int32_t>::max()) return -1;
    PictureObject object;
    if (templateObject) {
        object.layer = templateObject->layer;
        object.transparent = templateObject->transparent;
        object.picture = templateObject->picture;
        object.currentFrame = templateObject->currentFrame;
    }
    object.identifier = m_nextIdentifier++;
    object.left = left;
    object.top = top;
    object.visible = visible;
    object.tag = tag.Copy();
    // upper_bound places the object after every existing one of its layer: for layers [0, 0, 2], a
    // new layer-0 object goes to index 2, above both.
    const auto position = std::upper_bound(
        m_objects.begin(), m_objects.end(), object.layer,
        [](std::int32_t layer, const PictureObject& o) { return layer < o.layer; });
    const auto added = m_objects.insert(position, std::move(object));
    m_extentsValid = false;
    // A template's picture may keep only the part that showed where the template lies.
    if (added->picture) SettlePictures();
    if (added->visible) InvalidateObject(*added);
    return added->identifier;
}

void CartoonBox::SetObjectPicture(std::int32_t id, const ByteSet& bytes, std::int32_t transparent) {
    PictureObject* object = FindObjectForChange(id);
    if (!object) return;
    // The old picture's rectangle is marked before the reset so its pixels are repainted away; the
    // new one is marked after decoding.
    if (object->visible) InvalidateObject(*object);
    object->picture.reset();
    object->currentFrame = 0;
    object->transparent = transparent;
    m_extentsValid = false;
    // The bytes stay with the picture as its source, so SettlePictures can decode it again later.
    auto source = std::make_shared<const std::vector<std::uint8_t>>(bytes.Bytes().begin(),
                                                                    bytes.Bytes().end());
    if (auto picture = DecodeObjectPicture(*source, transparent, ShownPart(*object))) {
        picture->source = std::move(source);
        object->picture = std::make_shared<const ObjectPicture>(std::move(*picture));
        if (object->visible) InvalidateObject(*object);
    }
    SettlePictures();
}

Rect CartoonBox::ShownPart(const PictureObject& object) const {
    const Rect client = m_control.ClientRect();
    return Rect{client.left - WholePixels(object.left), client.top - WholePixels(object.top),
                client.width, client.height};
}

void CartoonBox::SettlePictures() {
    const Rect client = m_control.ClientRect();
    const auto contains = [](const Rect& outer, const Rect& inner) {
        return inner.Intersected(outer) == inner;
    };
    // On-screen rectangles filled by opaque pictures above the object at hand.
    std::vector<Rect> covers;
    // Walks top-down, so `covers` holds only pictures above the object at hand.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        PictureObject& object = *it;
        if (!object.picture) continue;
        const ObjectPicture& picture = *object.picture;
        const Rect placed = object.Placed();
        const Rect shown = placed.Intersected(client);
        // A cover counts only if it alone contains the shown part; an object spread across two
        // covers keeps its pixels.
        const bool covered = std::any_of(covers.begin(), covers.end(),
                                         [&](const Rect& c) { return contains(c, shown); });
        if (!object.visible || shown.IsEmpty() || covered) {
            if (!picture.frames.empty()) {
                object.picture = WithoutPixels(picture);
                m_extentsValid = false;
            }
            continue;
        }
        // This is where the current first frame lies on screen. A picture without frames keeps
        // nothing, so any visible part forces a new decode.
        const Rect kept =
            picture.frames.empty()
                ? Rect{}
                : Rect{placed.left + picture.frameLeft, placed.top + picture.frameTop,
                       picture.frames.front().pixels.width, picture.frames.front().pixels.height};
        if (!contains(kept, shown) && picture.source) {
            auto again =
                DecodeObjectPicture(*picture.source, object.transparent, ShownPart(object));
            if (again) {
                again->source = picture.source;
                object.picture = std::make_shared<const ObjectPicture>(std::move(*again));
            } else {
                object.picture = WithoutPixels(picture);
            }
            m_extentsValid = false;
        }
        const AreaFrame* frame = object.CurrentFrame();
        // Only an object that stayed visible and uncovered and holds an opaque current frame hides
        // those below it.
        if (frame && frame->opaque) covers.push_back(shown);
    }
}

const PixelBuffer& CartoonBox::Paint(const Rect& dirty) {
    // A resized client gets new buffers and settled pictures before composing.
    FitClientSize();
    if (!m_extentsValid) {
        m_extents = ObjectExtents(m_objects);
        m_extentsValid = true;
    }
    ComposeArea(m_canvas, m_background, dirty, m_objects, m_extents);
    return m_canvas;
}

const PictureObject* CartoonBox::FindObject(std::int32_t id) const {
    if (id <= 0) return nullptr;
    const auto it = std::find_if(m_objects.begin(), m_objects.end(),
                                 [id](const PictureObject& o) { return o.identifier == id; });
    return it == m_objects.end() ? nullptr : &*it;
}

PictureObject* CartoonBox::FindObjectForChange(std::int32_t id) {
    return const_cast<PictureObject*>(std::as_const(*this).FindObject(id));
}

void CartoonBox::InvalidateObject(const PictureObject& object) {
    const Rect onScreen = object.Bounds().Intersected(m_control.ClientRect());
    // An object wholly off-screen marks nothing and does not start the timer.
    if (onScreen.IsEmpty()) return;
    m_control.Invalidate(onScreen);
    RunTimerUntilForcedUpdate();
}

void CartoonBox::FitClientSize() {
    const Rect client = m_control.ClientRect();
    const int width = std::max(client.width, 0), height = std::max(client.height, 0);
    // An unchanged size keeps the canvas. A new size resets the canvas to the plain background and
    // resettles the pictures, since what the client can show has changed.
    if (m_background.width == width && m_background.height == height) return;
    m_background = PixelBuffer(width, height, m_backgroundColour);
    m_canvas = m_background;
    SettlePictures();
}

// Objects of this system never expire and never play, so the timer's only work is to force
// pending repaints out: it runs from the moment one is marked until that is done, and an idle
// area does not wake the processor at all.
void CartoonBox::RunTimerUntilForcedUpdate() {
    if (m_timerRunning) return;
    m_timerRunning = true;
    m_control.StartTimer(kTimerIntervalMs, [self = std::weak_ptr<CartoonBox*>(m_self)] {
        if (const auto box = self.lock()) (*box)->OnTimer();
    });
}

// Runs every kTimerIntervalMs, and only the first tick more than kForcedUpdateMs after the last
// forced update repaints. With the last at 1000, a tick at 1101 updates and stops the timer, while
// one at 1100 does not.
void CartoonBox::OnTimer() {
    const std::uint32_t now = m_tickCount();
    if (now - m_lastForcedUpdate > kForcedUpdateMs) {  // modulo 2^32: wrap-round is harmless
        m_lastForcedUpdate = now;
        m_control.StopTimer();
        m_timerRunning = false;
        m_control.UpdateNow();
    }
}

}  // namespace qrlogo
