/*
 * Starts the platform on the first call only; later calls do nothing.
 */
#include "tests/support/qt_app.h"

#include "platform/process.h"

namespace qrlogo::test {

void StartPlatformOnce() {
    static const bool started = (platform::StartPlatform(), true);
    (void)started;
}

}  // namespace qrlogo::test
