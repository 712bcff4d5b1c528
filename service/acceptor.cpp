/*
 * Opens listening sockets and runs the accepting thread. Run waits on the listening socket and an
 * eventfd, drains the accept queue through TakeQueued into the take callback, and leaves when Stop
 * writes the eventfd. Stop joins that thread before it may accept the rest itself and then closes
 * the socket, so only one thread accepts at a time.
 */
#include "service/acceptor.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace qrlogo::service {
namespace {

// How long accepting rests when it fails for another reason than an empty queue, most often
// for want of descriptors or memory: the socket stays readable, so retrying at once would spin.
constexpr int kShortageRestMilliseconds = 100;

}  // namespace

int ListenOn(const ListenAddress& address, int backlog, std::string& error) {
    const int listening =
        socket(address.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listening < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return -1;
    }
    const int on = 1;
    // A restarted service takes its port back at once, while the last run's connections linger.
    setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Keeps an IPv6 socket to IPv6 alone, so it does not also claim the port's IPv4 connections.
    if (address.ipv6) setsockopt(listening, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (bind(listening, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 ||
        listen(listening, backlog) != 0) {
        error = std::string("cannot listen on the address: ") + std::strerror(errno);
        close(listening);
        return -1;
    }
    return listening;
}

Acceptor::Acceptor(int listening, Take take)
    : m_listening(listening), m_wake(eventfd(0, EFD_CLOEXEC)), m_take(std::move(take)) {
    // TakeQueued accepts until the queue is empty and relies on that last accept failing with
    // EAGAIN; a blocking descriptor passed in would hang the thread there instead.
    fcntl(m_listening, F_SETFL, fcntl(m_listening, F_GETFL) | O_NONBLOCK);
    m_thread = std::thread([this] { Run(); });
}

Acceptor::~Acceptor() {
    Stop(false);
    close(m_wake);
}

void Acceptor::Stop(bool takeQueued) {
    if (!m_thread.joinable()) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
    m_thread.join();
    if (takeQueued) TakeQueued();
    close(m_listening);
}

void Acceptor::Run() {
    pollfd watched[] = {{m_listening, POLLIN, 0}, {m_wake, POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0 && errno != EINTR) return;
        if (watched[1].revents != 0) return;
        if (watched[0].revents != 0 && !TakeQueued()) {
            pollfd wake{m_wake, POLLIN, 0};
            // A rest that ends early through the eventfd means Stop was called.
            if (poll(&wake, 1, kShortageRestMilliseconds) > 0) return;
        }
    }
}

bool Acceptor::TakeQueued() {
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int client = accept4(m_listening, reinterpret_cast<sockaddr*>(&address), &length,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0) {
            m_take(client, reinterpret_cast<const sockaddr*>(&address), length);
            continue;
        }
        // ECONNABORTED is a client that gave up before being accepted; the next one may still be
        // queued.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

}  // namespace qrlogo::service
