#pragma once

// For platform code only: how assistive technology (a screen reader) sees the program's own
// widgets.

namespace qrlogo::platform {

// Makes the main window a frame and each control the program draws a picture, where the
// toolkit would offer both as unnamed fillers. Safe to call more than once.
void InstallAccessibleFactory();

}  // namespace qrlogo::platform
