// The service started by a connection on a socket it is handed (systemd socket activation):
// the test holds the listening socket as systemd's socket unit does, and each start goes
// through systemd-socket-activate, which passes the socket on.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/qr_decode.h"
#include "tests/support/qr_service.h"

namespace qrlogo::test {
namespace {

using namespace std::chrono_literals;

// Where the protocol puts the first handed-over socket.
constexpr int kFirstHandedDescriptor = 3;

// A listening socket on a free loopback port, closed when the object goes.
class LoopbackListener {
public:
    LoopbackListener() {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_fd, 16) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackListener() {
        if (m_fd >= 0) close(m_fd);
    }
    int Fd() const { return m_fd; }
    int Port() const { return m_port; }

    // True once a connection waits to be accepted.
    bool ConnectionWaits(std::chrono::milliseconds limit) const {
        pollfd waiting{m_fd, POLLIN, 0};
        return poll(&waiting, 1, static_cast<int>(limit.count())) == 1;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// systemd-socket-activate running the service, handed `listener` as descriptor 3 the way
// systemd hands over a socket unit's socket.
pid_t ActivateService(const LoopbackListener& listener, const std::string& idleSeconds) {
    const std::string service = std::string(std::getenv("QRLOGO_BIN_DIR")) + "/qrlogo-service";
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    // dup2 onto itself would keep the close-on-exec flag.
    const int handed = listener.Fd() == kFirstHandedDescriptor
                           ? fcntl(kFirstHandedDescriptor, F_SETFD, 0)
                           : dup2(listener.Fd(), kFirstHandedDescriptor);
    if (handed < 0) _exit(127);
    setenv("LISTEN_FDS", "1", 1);
    setenv("LISTEN_PID", std::to_string(getpid()).c_str(), 1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    execlp("systemd-socket-activate", "systemd-socket-activate", service.c_str(), "--quiet",
           "--idle-exit", idleSeconds.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

// The exit status (as waitpid gives it) once `pid` ended within `limit`.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
    int status = 0;
    if (WaitUntil(limit, [&] { return waitpid(pid, &status, WNOHANG) == pid; })) return status;
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
}

TEST(SocketActivation, ServesTheHandedSocketEndsWhenIdleAndTheSocketBringsItBack) {
    const LoopbackListener listener;
    ASSERT_GT(listener.Port(), 0);

    const pid_t first = ActivateService(listener, "1");
    // The service's quiet second starts when the connection closes, which is after the request
    // began; the moment the answer is read can come later than the close.
    const auto requested = std::chrono::steady_clock::now();
    const std::optional<HttpReply> firstReply = HttpGet(listener.Port(), "/api.php?text=first");
    ASSERT_TRUE(firstReply);
    EXPECT_EQ(DecodeQrFromPng(firstReply->body), "first");
    const std::optional<int> status = WaitForExit(first, 10s);
    ASSERT_TRUE(status) << "the service did not end after a quiet second";
    EXPECT_GE(std::chrono::steady_clock::now() - requested, 1000ms);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;

    // Nothing serves the socket now; a request waits on it until the next start.
    auto secondReply = std::async(
        std::launch::async, [&] { return HttpGet(listener.Port(), "/api.php?text=second", 10s); });
    ASSERT_TRUE(listener.ConnectionWaits(5s));
    const pid_t second = ActivateService(listener, "1");
    const std::optional<HttpReply> reply = secondReply.get();
    ASSERT_TRUE(reply);
    EXPECT_EQ(DecodeQrFromPng(reply->body), "second");
    EXPECT_TRUE(WaitForExit(second, 10s));
}

}  // namespace
}  // namespace qrlogo::test
