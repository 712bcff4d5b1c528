#pragma once

#include <curl/curl.h>

#include <optional>

namespace qrlogo::platform {

// The libcurl functions the HTTP client calls, found in the library once it is loaded. The
// program does not link libcurl: with its TLS, Kerberos, LDAP and SSH libraries it would be
// loaded, and their constructors run, before the window exists, although nothing is fetched
// until the user asks.
struct CurlFunctions {
    decltype(&curl_global_init) globalInit;
    decltype(&curl_global_cleanup) globalCleanup;
    decltype(&curl_share_init) shareInit;
    decltype(&curl_share_setopt) shareSetOption;
    decltype(&curl_share_cleanup) shareCleanup;
    decltype(&curl_url) urlNew;
    decltype(&curl_url_set) urlSet;
    decltype(&curl_url_get) urlGet;
    decltype(&curl_url_cleanup) urlCleanup;
    decltype(&curl_free) freeMemory;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetOption;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_slist_append) listAppend;
    decltype(&curl_slist_free_all) listFreeAll;
};

// The library the package depends on (libcurl4).
inline constexpr const char* kCurlSoname = "libcurl.so.4";

// Loads the library of that name and finds every function; none when the library cannot be
// loaded or lacks one of them. A library once loaded stays for the rest of the run.
std::optional<CurlFunctions> LoadCurlLibrary(const char* soname);

// libcurl for this process, loaded at the first call; none when it is missing, and a later
// call does not try again.
const CurlFunctions* Curl();

}  // namespace qrlogo::platform
