#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qrlogo::platform {

// Bounds of one fetch, so that no answer can hold the program or its memory without end.
struct FetchOptions {
    // Name lookup and connecting, together.
    std::chrono::milliseconds connectTimeout{10'000};
    // The whole fetch, redirects included.
    std::chrono::milliseconds transferTimeout{30'000};
    // A longer body is dropped as a whole rather than read into memory.
    std::size_t largestBody = std::size_t{64} << 20;
};

// Fetches an http or https URL with one HTTP/1.0 GET and returns the response body, whatever
// the status: an error page's body comes back like any other. The URL is taken as it stands:
// no escape in it is decoded and none is added, except that bytes from 0x80 up in the path
// travel as escapes of the same bytes, as a request line cannot carry them raw. Spaces and
// control bytes are refused. The request target ends before the first "#". A URL that does not
// parse, or whose host (255 bytes), user name or password (127 bytes each) or path with query (2047
// bytes, each "%" escape counting as the one byte it stands for, so that escaping never moves
// the limit) is longer than allowed, sends nothing.
//
// Redirects are followed and cookies are kept in memory for the rest of the run. Proxies come
// from the usual environment variables (http_proxy, https_proxy, all_proxy, no_proxy), except
// that loopback hosts are always reached directly.
//
// The result is empty when nothing could be fetched, the time-outs ran out before any byte of
// the body arrived, or the body is longer than options.largestBody. A transfer that breaks
// off part-way gives the bytes received until then. Runs on the calling thread, which it
// blocks for the whole fetch; calls must come from one thread at a time.
class HttpClient;
std::vector<std::uint8_t> FetchUrlBody(HttpClient& client, std::string_view url,
                                       const FetchOptions& options = {});

// The state every fetch through one client shares: libcurl's global state, the cookies and
// the name cache. Opened by the first fetch, so that libcurl is loaded only when it is used.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Releases the shared state; a later fetch opens a new one.
    void Close();

private:
    friend std::vector<std::uint8_t> FetchUrlBody(HttpClient&, std::string_view,
                                                  const FetchOptions&);
    class State;
    std::unique_ptr<State> m_state;
};

}  // namespace qrlogo::platform
