#pragma once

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

class Acceptor;
class ConnectionWatch;

struct ServerOptions {
    // One line per answered request on standard error.
    bool accessLog = true;
    // Worker threads; 0 means one per core.
    unsigned threads = 0;
    // Seconds a connection may stay silent before it is closed.
    unsigned idleTimeoutSeconds = kIdleTimeoutSeconds;
    // Seconds a request may take to arrive whole.
    unsigned requestDeadlineSeconds = kRequestDeadlineSeconds;
    // Connections served at once.
    unsigned maxConnections = kMaxConnections;
    // A listening socket handed over by the service manager; when set, the address is not
    // bound, and the socket is left listening when the server stops.
    int listenSocket = -1;
};

// The HTTP/1.0 and 1.1 front of the service: listens, runs HandleRequest for every request on a
// pool of worker threads, and enforces the connection, time-out and size limits. Keeps its own
// cache of recently rendered pictures. Stop ends it gracefully; destroyed without that, it stops
// closing every connection.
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
    HttpServer(Key, bool accessLog);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // The port actually listened on (the chosen one when asked for port 0).
    std::uint16_t Port() const { return m_port; }

    // How long no connection has been open; zero while one is.
    std::chrono::steady_clock::duration QuietFor() const;

    // Stops accepting (connections the kernel has already queued are still taken, unless the
    // socket was handed over: they wait there for the next start), lets the requests under way
    // be answered within `grace`, closes what is left and stops.
    void Stop(std::chrono::steady_clock::duration grace);

private:
    // Read by the workers until the daemon has stopped, which Stop and the destructor wait for.
    bool m_accessLog;
    bool m_handedSocket = false;
    std::unique_ptr<ConnectionWatch> m_watch;
    RenderCache m_cache;
    MHD_Daemon* m_daemon = nullptr;
    std::unique_ptr<Acceptor> m_acceptor;
    std::uint16_t m_port = 0;
};

}  // namespace qrlogo::service
