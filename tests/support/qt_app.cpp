#include "tests/support/qt_app.h"

#include <cstdlib>

#include "platform/process.h"

namespace qrlogo::test {

void StartPlatformOnce() {
    static const bool started = platform::StartPlatform();
    if (!started) std::abort();
}

}  // namespace qrlogo::test
