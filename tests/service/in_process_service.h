#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "service/http_server.h"
#include "service/listen_address.h"

namespace qrlogo::test {

// The service's HTTP server in the test process, on 127.0.0.1 and a free port, with the given
// options but no access log; stopped when the object goes out of scope.
class InProcessService {
public:
    explicit InProcessService(service::ServerOptions options = {}) {
        options.accessLog = false;
        auto started =
            service::HttpServer::Start(*service::ParseListenAddress("127.0.0.1:0"), options);
        if (auto* failure = std::get_if<service::StartFailure>(&started)) {
            m_error = failure->reason;
        } else {
            m_server = std::move(std::get<0>(started));
            m_port = m_server->Port();
        }
    }
    bool Running() const { return m_server != nullptr; }
    const std::string& Error() const { return m_error; }
    int Port() const { return m_port; }

    // The graceful stop the program makes on SIGTERM; may run on another thread.
    void Stop(std::chrono::steady_clock::duration grace) { m_server->Stop(grace); }

private:
    std::string m_error;
    std::unique_ptr<service::HttpServer> m_server;
    int m_port = 0;
};

}  // namespace qrlogo::test
