#include "tests/support/qt_app.h"

#include "platform/process.h"

namespace qrlogo::test {

platform::Platform& StartPlatformOnce() {
    // Never destroyed: releasing the toolkit from a static destructor would run after the
    // toolkit's own statics are gone.
    static platform::Platform* const started = [] {
        auto* platform = new platform::Platform();
        platform->Start();
        return platform;
    }();
    return *started;
}

}  // namespace qrlogo::test
