#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "service/failure.h"
#include "service/limits.h"
#include "service/listen_address.h"
#include "service/render_cache.h"

struct MHD_Daemon;

namespace qrlogo::service {

struct ServerOptions {
    // One line per answered request on standard error.
    bool accessLog = true;
    // Worker threads; 0 means one per core.
    unsigned threads = 0;
    // Seconds a connection may stay silent before it is closed.
    unsigned idleTimeoutSeconds = kIdleTimeoutSeconds;
    // A listening socket handed over by the service manager; when set, the address is not
    // bound, and the socket is left listening when the server stops.
    int listenSocket = -1;
};

// Open connections and the moment their count last changed, kept by the workers.
struct ConnectionActivity {
    std::atomic<int> open{0};
    std::atomic<std::int64_t> lastChange{
        std::chrono::steady_clock::now().time_since_epoch().count()};
};

// The HTTP/1.0 and 1.1 front of the service: listens, runs HandleRequest for every request on a
// pool of worker threads, and enforces the connection, time-out and size limits. Keeps its own
// cache of recently rendered pictures. Stops, closing every connection, when destroyed.
class HttpServer {
public:
    // A failure when the address cannot be listened on.
    static Outcome<std::unique_ptr<HttpServer>, StartFailure> Start(const ListenAddress& address,
                                                                    const ServerOptions& options);

    // Only Start can make the key, so servers come from Start alone.
    class Key {
        friend class HttpServer;
        explicit Key() = default;
    };
    HttpServer(Key, bool accessLog) : m_accessLog(accessLog), m_cache(kRenderCacheBytes) {}
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // The port actually listened on (the chosen one when asked for port 0).
    std::uint16_t Port() const { return m_port; }

    // How long no connection has been open; zero while one is.
    std::chrono::steady_clock::duration QuietFor() const;

private:
    // Read by the workers until the daemon has stopped, which the destructor waits for.
    bool m_accessLog;
    bool m_handedSocket = false;
    ConnectionActivity m_activity;
    RenderCache m_cache;
    MHD_Daemon* m_daemon = nullptr;
    std::uint16_t m_port = 0;
};

}  // namespace qrlogo::service
