#pragma once

namespace qrlogo::platform {
class Platform;
}

namespace qrlogo::test {

// The test program's platform object, started (toolkit included) at the first call as the
// program's entry routine starts its own. Safe to call from every test.
platform::Platform& StartPlatformOnce();

}  // namespace qrlogo::test
