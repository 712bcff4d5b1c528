#pragma once

#include "base/text.h"
#include "platform/window_capture.h"

namespace qrlogo {

// Lets the window paint for one second while handling every event, so that a new picture,
// and the logo box, are painted before they are copied. A click during the wait runs its
// handler now: a second generate click runs a whole nested generate.
void WaitForPaint();

// Copies what the screen shows over `window` and writes it as a BMP file image under
// `fileName` (created anew or replaced; no folder part means the working directory).
// Nothing is reported. A snapshot that could not be made writes no file, rather than an
// empty one.
void CaptureAndSave(platform::WindowHandle window, const Text& fileName);

}  // namespace qrlogo
