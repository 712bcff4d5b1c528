/*
 * Shows a picture, decoded from bytes, in a custom control that it paints. Multi-image GIFs get a
 * GifAnimation that is started on the first Paint. Every other picture is rendered once and
 * flattened onto the box's background. Paint stretches to the client size, smoothly or by nearest
 * pixel depending on display depth, and caches the result in m_frame. For animations it
 * re-stretches only the rectangles changed since the last paint.
 */
#include "logo/pic_box.h"

#include <new>
#include <utility>

#include "decode/decode_picture.h"
#include "logo/stretch.h"

namespace qrlogo {
namespace {

// Up to this depth the display cannot show a smooth stretch's in-between colours, so whole
// pixels are dropped or repeated instead.
constexpr int kSmoothStretchAboveBitsPerPixel = 16;

}  // namespace

PicBox::PicBox(platform::CustomControl& control, AnimationClock clock)
    : m_control(control), m_clock(std::move(clock)), m_background(platform::ButtonFaceColour()) {
    m_control.SetPainter(this);
}

// The animation is stopped first, so its thread no longer asks the control to repaint once the
// painter is cleared.
PicBox::~PicBox() {
    StopAnimation();
    m_control.SetPainter(nullptr);
}

void PicBox::StopAnimation() {
    if (m_animation) m_animation->Stop();
    m_animation.reset();
    m_animationPending = false;
}

void PicBox::SetPicture(const ByteSet& bytes) { SetPicture(bytes.Copy()); }

void PicBox::SetPicture(ByteSet&& bytes) {
    m_bytes = std::move(bytes);
    // Must come before m_picture.reset: the composer keeps a reference to the GIF held in
    // m_picture.
    StopAnimation();
    m_stillFrameReady = false;
    m_animationFrameReady = false;
    m_picture.reset();
    m_still = PixelBuffer();

    // Everything a picture needs is taken here; a picture that cannot get its memory leaves
    // the box without one.
    try {
        std::optional<Picture> picture = DecodePicture(m_bytes.Bytes());
        // Only GIFs not marked still animate; every other decoded picture becomes a still image.
        if (picture && picture->kind == PictureKind::Gif && !picture->gif.still) {
            m_picture = std::move(picture);
            m_animation = std::make_unique<GifAnimation>(
                m_picture->gif, [&control = m_control] { control.RequestRepaintFromAnyThread(); },
                m_clock);
            // Not started here; Paint starts it, so drawing begins when the box is first painted.
            m_animationPending = true;
        } else if (picture) {
            m_still = FlattenOnto(RenderPicture(*picture), m_background);
        }
    } catch (const std::bad_alloc&) {
        StopAnimation();
        m_picture.reset();
        m_still = PixelBuffer();
    }
    // The bytes are kept only while a picture came from them.
    if (!HasPicture()) m_bytes = ByteSet();
    m_control.Invalidate(m_control.ClientRect());
}

void PicBox::SetVisible(bool visible) {
    m_visible = visible;
    m_control.SetVisible(visible);
}

std::optional<std::size_t> PicBox::AnimationImage() const {
    // Before the first Paint the animation has drawn nothing, so there is no image index yet.
    if (!m_animation || m_animationPending) return std::nullopt;
    std::size_t image = 0;
    m_animation->ReadCanvas([&image](const PixelBuffer&, std::size_t index) { image = index; });
    return image;
}

// The damaged area is ignored; the whole client-sized frame is returned.
const PixelBuffer& PicBox::Paint(const Rect&) {
    const Rect client = m_control.ClientRect();
    if (m_animationPending) {
        m_animationPending = false;
        m_animation->Start();
    }

    // For example, 16 bits gives nearest-pixel stretching and 24 or 32 bits gives smooth
    // stretching.
    const bool smooth = m_control.DisplayBitsPerPixel() > kSmoothStretchAboveBitsPerPixel;
    const auto stretch = [&](const PixelBuffer& source) {
        return smooth ? StretchSmooth(source, client.width, client.height)
                      : StretchNearest(source, client.width, client.height);
    };
    try {
        if (m_animation) {
            m_animation->ReadChanges(
                [&](const PixelBuffer& canvas, const std::vector<Rect>& changed) {
                    // A full stretch is needed the first time, after a change of stretch mode or
                    // after a resize; otherwise only changed parts are redone. The changes taken
                    // here are consumed either way, which a full stretch already covers.
                    if (!m_animationFrameReady || m_animationFrameSmooth != smooth ||
                        m_frame.width != client.width || m_frame.height != client.height) {
                        m_frame = stretch(canvas);
                        m_animationFrameReady = true;
                        m_animationFrameSmooth = smooth;
                    } else {
                        for (const Rect& part : changed) {
                            if (smooth) {
                                RestretchSmooth(canvas, part, m_frame);
                            } else {
                                RestretchNearest(canvas, part, m_frame);
                            }
                        }
                    }
                });
        } else if (!m_stillFrameReady || m_stillFrameSmooth != smooth) {
            // With no picture the frame is plain background at client size.
            m_frame = m_still.IsEmpty() ? PixelBuffer(client.width, client.height, m_background)
                                        : stretch(m_still);
            m_stillFrameReady = true;
            m_stillFrameSmooth = smooth;
        }
    } catch (const std::bad_alloc&) {
        // The smooth stretch works through rows of the picture's height; without memory for
        // them the box shows its background this time, and stretches whole the next.
        m_frame = PixelBuffer(client.width, client.height, m_background);
        m_animationFrameReady = false;
    }
    return m_frame;
}

}  // namespace qrlogo
