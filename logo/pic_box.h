#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "base/pixel_buffer.h"
#include "base/text.h"
#include "decode/picture.h"
#include "logo/gif_animation.h"
#include "platform/custom_control.h"

namespace qrlogo {

// 图片框1, the logo picture box: takes the bytes of a picture file, decodes them once, and
// draws the picture stretched over its whole client area on the button-face colour. A GIF of
// several images plays on a thread of its own from the first paint after it was written.
class PicBox final : public platform::ControlPainter {
public:
    // An animation keeps time by `clock`.
    explicit PicBox(platform::CustomControl& control, AnimationClock clock = SteadyClock());
    // Stops a running animation before anything it draws from is released.
    ~PicBox() override;
    PicBox(const PicBox&) = delete;
    PicBox& operator=(const PicBox&) = delete;

    // Keeps a copy of the bytes, stops the animation, decodes the bytes and asks for a repaint
    // without erasing. Bytes that hold no picture leave the box showing its background, and
    // are not kept: a file of any length may hold none.
    void SetPicture(const ByteSet& bytes);
    // The same, keeping the bytes themselves instead of a copy.
    void SetPicture(ByteSet&& bytes);
    const ByteSet& PictureBytes() const { return m_bytes; }

    void SetVisible(bool visible);
    bool IsVisible() const { return m_visible; }

    const PixelBuffer& Paint(const Rect& dirty) override;

    // For tests: whether the last bytes gave a picture, and the animation's state.
    bool HasPicture() const { return m_picture.has_value() || !m_still.IsEmpty(); }
    bool IsAnimating() const { return m_animation != nullptr && m_animation->IsRunning(); }
    // The image of an animation the canvas shows; none when no animation has started.
    std::optional<std::size_t> AnimationImage() const;

private:
    void StopAnimation();

    platform::CustomControl& m_control;
    const AnimationClock m_clock;
    const std::uint32_t m_background;
    bool m_visible = false;
    ByteSet m_bytes;
    // A multi-image GIF, which its animation draws from.
    std::optional<Picture> m_picture;
    // A still picture at its own size, flattened onto the background; its decoded pixels are
    // not kept.
    PixelBuffer m_still;
    // Set when a multi-image GIF was written: its animation, made then, starts at the next paint.
    bool m_animationPending = false;
    std::unique_ptr<GifAnimation> m_animation;
    PixelBuffer m_frame;
    // A still picture is stretched once, at its first paint, then again only when the
    // display's depth asks for the other kind of stretch. An animation's frame is stretched
    // whole at its first paint, then only where the canvas changed.
    bool m_stillFrameReady = false;
    bool m_stillFrameSmooth = false;
    bool m_animationFrameReady = false;
    bool m_animationFrameSmooth = false;
};

}  // namespace qrlogo
