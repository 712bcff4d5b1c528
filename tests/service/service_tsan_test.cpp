// The server's workers, its deadline thread and a stopping thread all at once, for
// ThreadSanitizer: clients answered on kept-alive connections, silent ones closed to make room
// and at their deadline, and a stop while requests are under way.
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/service/in_process_service.h"
#include "tests/service/open_socket.h"

namespace qrlogo::test {
namespace {

using namespace std::chrono_literals;

constexpr int kLimit = 8;
constexpr int kClients = 4;
constexpr int kRounds = 20;

// Two requests on one kept-alive connection; true when both were answered.
bool TwoRequests(int port) {
    OpenSocket client(port);
    if (!client.Connected()) return false;
    client.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    client.Send("GET /api.php?text=tsan HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::optional<std::string> replies = client.ReadUntilClosed(5s);
    return replies && replies->find("HTTP/1.1 200") != replies->rfind("HTTP/1.1 200");
}

TEST(ServiceThreads, ClientsSilentConnectionsDeadlinesAndAStopTogether) {
    InProcessService service({.threads = 2, .requestDeadlineSeconds = 1, .maxConnections = kLimit});
    ASSERT_TRUE(service.Running()) << service.Error();

    std::vector<std::future<int>> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.push_back(std::async(std::launch::async, [&] {
            int answered = 0;
            for (int round = 0; round < kRounds; ++round) answered += TwoRequests(service.Port());
            return answered;
        }));
    }
    std::vector<std::unique_ptr<OpenSocket>> silent;
    for (int i = 0; i < 2 * kLimit; ++i) {
        silent.push_back(std::make_unique<OpenSocket>(service.Port()));
        std::this_thread::sleep_for(10ms);
    }
    for (auto& client : clients) EXPECT_GT(client.get(), 0);
    // The newest silent connections outlived the evictions; their deadline closes them.
    EXPECT_TRUE(silent.back()->ClosedWithin(3s));

    OpenSocket underWay(service.Port());
    ASSERT_TRUE(underWay.Connected());
    underWay.Send("GET /healthz HTTP/1.0\r\n");
    auto stopped = std::async(std::launch::async, [&] { service.Stop(10s); });
    underWay.Send("\r\n");
    const std::optional<std::string> reply = underWay.ReadUntilClosed(5s);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->starts_with("HTTP/1.1 200")) << *reply;
    EXPECT_EQ(stopped.wait_for(5s), std::future_status::ready);
}

}  // namespace
}  // namespace qrlogo::test
