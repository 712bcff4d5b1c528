#pragma once

// For platform code only: the toolkit objects behind the program's windows.

#include <cstdint>

class QWidget;

namespace qrlogo::platform {
class QtTopWindow;
}

namespace qrlogo::platform {

// The main window's widget, for parenting dialogs; null when there is none.
QWidget* MainWindowWidget();

// Puts a widget into the window registry and returns its handle.
std::uintptr_t RegisterWindow(QWidget* widget);
// The main window, asked whether it has been closed: its widgets' handles stop being windows
// then. Null when there is none.
void SetMainWindow(QtTopWindow* window);

}  // namespace qrlogo::platform
