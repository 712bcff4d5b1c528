/*
 * Waits for the window to paint, then copies its on-screen pixels into a BMP file image and writes
 * that to disk.
 */
#include "capture/capture_and_save.h"

#include "capture/snapshot_bitmap.h"
#include "platform/file_bytes.h"
#include "platform/process.h"

namespace qrlogo {

void WaitForPaint() { platform::WaitProcessingEvents(1000); }

void CaptureAndSave(platform::WindowHandle window, const Text& fileName) {
    const ByteSet snapshot = CaptureWindowBitmap(window);
    // A failed capture leaves any file already under that name as it was.
    if (snapshot.IsEmpty()) return;
    platform::WriteFileBytes(fileName.View(), {snapshot.Bytes()});
}

}  // namespace qrlogo
