#include "service/http_server.h"

#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "service/acceptor.h"
#include "service/access_log.h"
#include "service/connection_watch.h"
#include "service/limits.h"
#include "service/routes.h"

namespace qrlogo::service {
namespace {

// One per request: created when the request line arrives, ended when the request completes.
struct RequestRecord {
    ConnectionWatch* watch = nullptr;
    ConnectionWatch::Connection* connection = nullptr;
    std::string target;
    std::string method;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    unsigned status = 0;
    std::size_t bodyBytes = 0;
};

// Keeps the raw target: the library hands the access handler the path alone, already decoded,
// and the query split up by its own rules.
//
// Then hides the query from the library, which is called before it splits the query: it would
// keep every parameter in the connection's memory, and when they do not fit (a few hundred
// "&") it answers nothing at all. The query is read from the kept target instead, and the
// request line lies in the connection's own read buffer, so ending the text after the "?" is
// all it takes.
void* OnRequestLine(void* cls, const char* uri, MHD_Connection* connection) {
    auto record = std::make_unique<RequestRecord>();
    record->watch = static_cast<ConnectionWatch*>(cls);
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    record->connection = static_cast<ConnectionWatch::Connection*>(info->socket_context);
    record->target = uri;
    if (char* question = std::strchr(const_cast<char*>(uri), '?')) question[1] = '\0';
    return record.release();
}

void OnRequestCompleted(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    std::unique_ptr<RequestRecord> record(static_cast<RequestRecord*>(*context));
    *context = nullptr;
    if (!record) return;
    record->watch->Answered(record->connection);
    const bool accessLog = *static_cast<const bool*>(cls);
    if (!accessLog || record->status == 0) return;
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - record->started;
    const std::string line = FormatAccessLogLine(record->method, record->target, record->status,
                                                 record->bodyBytes, elapsed.count());
    // One write per line keeps lines from different workers whole.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
}

// True when the client announced a request body. No route reads one.
bool HasBody(MHD_Connection* connection) {
    const char* length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const char* encoding =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    return encoding || (length && std::string_view(length) != "0");
}

MHD_Result Answer(MHD_Connection* connection, RequestRecord& record, RenderCache& cache) {
    const Response answer = HandleRequest(Request{record.method, record.target}, cache);
    MHD_Response* response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
    if (!answer.allow.empty()) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, answer.allow.c_str());
    }
    const MHD_Result queued = MHD_queue_response(connection, answer.status, response);
    MHD_destroy_response(response);
    record.status = answer.status;
    record.bodyBytes = answer.body.size();
    return queued;
}

void OnConnectionChange(void* cls, MHD_Connection* connection, void** socketContext,
                        MHD_ConnectionNotificationCode code) {
    auto& watch = *static_cast<ConnectionWatch*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        *socketContext = watch.Opened(info->connect_fd);
    } else {
        watch.Closed(static_cast<ConnectionWatch::Connection*>(*socketContext));
    }
}

// The library calls this once when the headers are in and again when the whole request is.
// Answering on the second call keeps the connection open for the next request; a request
// with a body is answered on the first, so the body is never read and the connection closes.
MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char*, const char* method,
                     const char*, const char*, std::size_t*, void** context) {
    auto* record = static_cast<RequestRecord*>(*context);
    if (!record || record->status != 0) return MHD_NO;
    if (record->method.empty()) {
        record->watch->RequestArrived(record->connection);
        record->method = method;
        if (!HasBody(connection)) return MHD_YES;
    }
    return Answer(connection, *record, *static_cast<RenderCache*>(cls));
}

}  // namespace

Outcome<std::unique_ptr<HttpServer>, StartFailure> HttpServer::Start(const ListenAddress& address,
                                                                     const ServerOptions& options) {
    unsigned threads = options.threads;
    if (threads == 0) threads = std::thread::hardware_concurrency();
    threads = std::clamp(threads, kMinThreads, kMaxThreads);
    auto server = std::make_unique<HttpServer>(Key{}, options.accessLog);
    server->m_handedSocket = options.listenSocket >= 0;
    std::string error;
    const int listening = server->m_handedSocket
                              ? options.listenSocket
                              : ListenOn(address, static_cast<int>(kListenBacklog), error);
    if (listening < 0) return StartFailure{std::move(error)};
    server->m_watch = std::make_unique<ConnectionWatch>(
        std::chrono::seconds(options.requestDeadlineSeconds), options.maxConnections);
    ConnectionWatch* watch = server->m_watch.get();

    // Our acceptor hands the connections over, which wakes a worker through the library's
    // inter-thread channel.
    const unsigned flags =
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC | MHD_USE_NO_LISTEN_SOCKET;
    // One option and its arguments a line, each of the type the library reads.
    // clang-format off
    MHD_Daemon* daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, OnRequest, &server->m_cache,
        MHD_OPTION_THREAD_POOL_SIZE, threads,
        MHD_OPTION_CONNECTION_LIMIT, options.maxConnections + kConnectionHeadroom,
        MHD_OPTION_CONNECTION_TIMEOUT, options.idleTimeoutSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemoryBytes,
        MHD_OPTION_URI_LOG_CALLBACK, OnRequestLine, watch,
        MHD_OPTION_NOTIFY_COMPLETED, OnRequestCompleted, &server->m_accessLog,
        MHD_OPTION_NOTIFY_CONNECTION, OnConnectionChange, watch,
        MHD_OPTION_END);
    // clang-format on
    if (!daemon) {
        close(listening);
        return StartFailure{"the HTTP library did not start"};
    }
    server->m_daemon = daemon;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (getsockname(listening, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
        server->m_port = ntohs(bound.ss_family == AF_INET6
                                   ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                                   : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
    }
    // A connection the library cannot take (at its own limit, or out of memory) it closes.
    server->m_acceptor = std::make_unique<Acceptor>(
        listening, [daemon, watch](int socket, const sockaddr* client, socklen_t clientLength) {
            watch->Announced(socket);
            if (MHD_add_connection(daemon, socket, client, clientLength) != MHD_YES) {
                watch->Withdrawn(socket);
            }
        });
    return server;
}

HttpServer::HttpServer(Key, bool accessLog) : m_accessLog(accessLog), m_cache(kRenderCacheBytes) {}

std::chrono::steady_clock::duration HttpServer::QuietFor() const { return m_watch->QuietFor(); }

void HttpServer::Stop(std::chrono::steady_clock::duration grace) {
    if (!m_daemon) return;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    // Connections made to a handed-over socket wait there for the next start, so only our
    // own socket's are taken before it closes.
    m_acceptor->Stop(!m_handedSocket);
    m_watch->Drain();
    m_watch->WaitUntilNoneOpen(deadline);
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
}

// Closing a handed-over socket closes our descriptor only: the service manager keeps
// listening on its own.
HttpServer::~HttpServer() {
    if (!m_daemon) return;
    m_acceptor->Stop(false);
    MHD_stop_daemon(m_daemon);
}

}  // namespace qrlogo::service
