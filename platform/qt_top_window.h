/*
 * Declares the Qt main window that builds its child components from a WindowLayout and hands them
 * out by their index in the layout. The constructor runs BuildComponents (MakeComponent and
 * PlaceWidget for each control, then StackAndShow), then SetTabOrder and NameComponents, which
 * index m_components by the same positions as layout.controls, so they must come after it.
 * closeEvent sets m_closed and runs the closed handler at most once, and eventFilter turns a plain
 * Esc into close. showEvent and KeepOuterSize shrink the client area so that the framed window
 * keeps the layout's outer size.
 */
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/widgets.h"

namespace qrlogo::platform {

class QtCustomControl;

// The main window. Closing it hides it and marks it closed; its widgets stay alive, hidden,
// so that a handler still running when the window closes never touches freed objects.
class QtTopWindow final : public QWidget, public TopWindow {
public:
    explicit QtTopWindow(const WindowLayout& layout);
    ~QtTopWindow() override;

    void SetCaption(std::string_view codePageBytes) override;
    void SetClosedHandler(std::function<void()> handler) override;
    bool IsClosed() const override { return m_closed; }
    void ShowAndActivate() override;

    PushButton& ButtonAt(std::size_t index) override;
    EditBox& EditBoxAt(std::size_t index) override;
    CustomControl& CustomControlAt(std::size_t index) override;
    WindowHandle HandleAt(std::size_t index) const override;
    void SetDescription(std::size_t index, std::string_view codePageBytes) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Component;
    void BuildComponents(const WindowLayout& layout);
    std::unique_ptr<Component> MakeComponent(const ControlLayout& control);
    static void PlaceWidget(QWidget& widget, const ControlLayout& control);
    void StackAndShow(const WindowLayout& layout);
    void SetTabOrder(const WindowLayout& layout);
    void NameComponents(const WindowLayout& layout);
    void KeepOuterSize();

    // The outer size includes the frame; KeepOuterSize subtracts the frame measured after mapping
    // to get the fixed client size.
    int m_outerWidth;
    int m_outerHeight;
    // Set by closeEvent and never cleared; the buttons' click handlers and the Esc filter check
    // it.
    bool m_closed = false;
    QWidget* m_firstTabStop = nullptr;
    std::function<void()> m_closedHandler;
    // One entry per layout control at the same index, with a null widget for CommonDlg; the
    // accessors use at(), so an index past the end throws std::out_of_range.
    std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace qrlogo::platform
