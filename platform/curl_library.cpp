/*
 * Opens libcurl at run time with dlopen and resolves, by name, each entry point the HTTP client
 * calls into a CurlFunctions table. Curl keeps the result of one such attempt in a function-local
 * static and hands out a pointer into it. A library that lacks any of the names is closed again
 * and treated like no library at all.
 */
#include "platform/curl_library.h"

#include <dlfcn.h>

namespace qrlogo::platform {
namespace {

// Finds one function and gives it the type of its declaration; false when it is missing.
template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    // dlsym's void* is cast to the declared pointer type, as POSIX allows for function addresses;
    // a null result marks the name as missing.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace

std::optional<CurlFunctions> LoadCurlLibrary(const char* soname) {
    // Never closed: OpenSSL, which libcurl loads, registers exit handlers in its own code.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    CurlFunctions f{};
    // The && chain stops at the first missing name and leaves the later members null, but the
    // table is then discarded.
    const bool found =
        Find(library, "curl_global_init", f.globalInit) &&
        Find(library, "curl_global_cleanup", f.globalCleanup) &&
        Find(library, "curl_share_init", f.shareInit) &&
        Find(library, "curl_share_setopt", f.shareSetOption) &&
        Find(library, "curl_share_cleanup", f.shareCleanup) &&
        Find(library, "curl_url", f.urlNew) && Find(library, "curl_url_set", f.urlSet) &&
        Find(library, "curl_url_get", f.urlGet) &&
        Find(library, "curl_url_cleanup", f.urlCleanup) &&
        Find(library, "curl_free", f.freeMemory) && Find(library, "curl_easy_init", f.easyInit) &&
        Find(library, "curl_easy_setopt", f.easySetOption) &&
        Find(library, "curl_easy_perform", f.easyPerform) &&
        Find(library, "curl_easy_cleanup", f.easyCleanup) &&
        Find(library, "curl_slist_append", f.listAppend) &&
        Find(library, "curl_slist_free_all", f.listFreeAll);
    if (!found) {
        dlclose(library);
        return std::nullopt;
    }
    return f;
}

const CurlFunctions* Curl() {
    // C++ initialises this static once, even when first calls race, and the pointer stays valid
    // for the rest of the run.
    static const std::optional<CurlFunctions> functions = LoadCurlLibrary(kCurlSoname);
    return functions ? &*functions : nullptr;
}

}  // namespace qrlogo::platform
