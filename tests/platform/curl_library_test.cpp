#include "platform/curl_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/fetch_url_body.h"

namespace qrlogo::platform {
namespace {

bool CurlIsLoaded() {
    void* library = dlopen(kCurlSoname, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return false;
    dlclose(library);
    return true;
}

TEST(CurlLibrary, LoadsOnlyALibraryWithEveryFunction) {
    EXPECT_FALSE(LoadCurlLibrary("libqrlogo-no-such-library.so.1")) << "a missing library";
    EXPECT_FALSE(LoadCurlLibrary("libm.so.6")) << "a library without libcurl's functions";
    const auto curl = LoadCurlLibrary(kCurlSoname);
    ASSERT_TRUE(curl);
    EXPECT_NE(curl->easyPerform, nullptr);
    EXPECT_NE(curl->listFreeAll, nullptr);
}

// Run in a fresh copy of the test program, where no earlier test has fetched anything yet: the
// program starts without libcurl and loads it at its first fetch.
TEST(CurlLibrary, IsLoadedAtTheFirstFetch) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool loadedAtStart = CurlIsLoaded();
            // Port 1 on loopback refuses the connection: nothing is fetched, but it is tried.
            FetchUrlBody("http://127.0.0.1:1/");
            std::exit(!loadedAtStart && CurlIsLoaded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qrlogo::platform
