/*
 * Opens a TCP connection to the loopback address so a test can send a request in pieces and then
 * wait, within a deadline, for the server to close. The constructor connects at once and records
 * whether it worked; Send writes without raising SIGPIPE; ReadUntilClosed polls and reads until
 * recv reports an end or an error, and gives nothing if the deadline passes first. The object owns
 * the descriptor and its destructor closes it, so copying is deleted.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qrlogo::test {

// A client connection to 127.0.0.1:port, for requests sent piece by piece; closed when the
// object goes.
class OpenSocket {
public:
    explicit OpenSocket(int port) : m_fd(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // connect is not tried when socket() failed, and m_connected stays false.
        m_connected =
            m_fd >= 0 && connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~OpenSocket() {
        if (m_fd >= 0) close(m_fd);
    }
    OpenSocket(const OpenSocket&) = delete;
    OpenSocket& operator=(const OpenSocket&) = delete;

    bool Connected() const { return m_connected; }
    // MSG_NOSIGNAL turns a write to a closed peer into an error return rather than a SIGPIPE that
    // would end the test process.
    void Send(std::string_view bytes) { send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // What the peer sent until it closed the connection (or reset it), when it did so within
    // the time given.
    std::optional<std::string> ReadUntilClosed(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::string received;
        char buffer[4096];
        for (;;) {
            // The time left is worked out again before each poll, so all the reads together stay
            // within the single limit.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd waiting{m_fd, POLLIN, 0};
            // A timeout or a poll error both give nullopt: the peer did not close in time.
            if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            const ssize_t got = recv(m_fd, buffer, sizeof buffer, 0);
            // recv returns 0 on an orderly close and a negative value on a reset; both end the
            // read with what has come so far.
            if (got <= 0) return received;
            received.append(buffer, static_cast<std::size_t>(got));
        }
    }
    bool ClosedWithin(std::chrono::milliseconds limit) {
        return ReadUntilClosed(limit).has_value();
    }

private:
    int m_fd;
    bool m_connected = false;
};

}  // namespace qrlogo::test
