#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/pixel_buffer.h"
#include "platform/custom_control.h"
#include "platform/window_capture.h"

namespace qrlogo::platform {

// The kinds of component a window layout holds. The file-open dialog component has no
// window of its own: the platform makes nothing for it.
enum class ControlKind { Button, PicBox, Label, CartoonBox, CommonDlg, EditBox };

// One component of a window layout. Texts are code-page bytes.
struct ControlLayout {
    std::string_view name;  // the component's name, for the native window's object name
    ControlKind kind;
    Rect rect;  // outer rectangle in the main window's client coordinates
    bool visibleAtStart;
    bool tabStop;
    int tabOrderKey;
    std::string_view text;  // button or label text
};

// What assistive technology (a screen reader) calls a component that shows no text of its own,
// by the components' indexes in the layout: a label of the layout names it, or a name given
// in code-page bytes does.
struct LabelledControl {
    std::size_t label;
    std::size_t control;
};
struct NamedControl {
    std::size_t control;
    std::string_view name;
};

struct WindowLayout {
    int outerWidth;
    int outerHeight;
    std::string_view caption;
    // The program's icon, built in as the resources icons/<size>/<icon>.png; or empty.
    std::string_view icon;
    std::span<const ControlLayout> controls;  // in stacking order, top first
    std::span<const LabelledControl> labelledControls;
    std::span<const NamedControl> namedControls;
};

class PushButton {
public:
    virtual ~PushButton() = default;
    // The handler runs on a click (mouse released over the button, or the space bar while it
    // has the focus) unless event delivery is suspended.
    virtual void SetClickedHandler(std::function<void()> handler) = 0;
};

class EditBox {
public:
    virtual ~EditBox() = default;
    // Code-page bytes; a line break is CR LF.
    virtual std::string Content() const = 0;
    virtual void SetContent(std::string_view codePageBytes) = 0;
};

// The main window: a fixed-size top-level window with its child controls.
class TopWindow {
public:
    virtual ~TopWindow() = default;

    virtual void SetCaption(std::string_view codePageBytes) = 0;
    // Runs once when the window is closed (close button, system menu, Alt+F4 or Esc). The
    // window then no longer exists for the program; its native objects live on, hidden, until
    // the TopWindow is destroyed.
    virtual void SetClosedHandler(std::function<void()> handler) = 0;
    virtual bool IsClosed() const = 0;
    // Shows the window normally and activates it; the focus goes to the first tab stop.
    virtual void ShowAndActivate() = 0;

    // The components by their index in the layout; asking for a component of another kind
    // is a programming error.
    virtual PushButton& ButtonAt(std::size_t index) = 0;
    virtual EditBox& EditBoxAt(std::size_t index) = 0;
    virtual CustomControl& CustomControlAt(std::size_t index) = 0;
    virtual WindowHandle HandleAt(std::size_t index) const = 0;
    // Says in words what a component shows, for those who cannot see it: a screen reader reads
    // it as the component's description. Code-page bytes, a line break CR LF; empty while the
    // component shows nothing. Nothing on the screen changes.
    virtual void SetDescription(std::size_t index, std::string_view codePageBytes) = 0;
};

// Creates the window hidden, centred on the primary screen, with every component as the
// layout says (created hidden, stacked, then shown where the layout says so). None when the
// toolkit cannot make it.
std::unique_ptr<TopWindow> CreateTopWindow(const WindowLayout& layout);

}  // namespace qrlogo::platform
