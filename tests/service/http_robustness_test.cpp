// Bad requests and hostile clients: each gets its answer (or is dropped) and the service goes on
// answering.
#include <chrono>
#include <future>
#include <iostream>
#include <vector>

#include <gtest/gtest.h>

#include "service/limits.h"
#include "tests/service/in_process_service.h"
#include "tests/service/open_socket.h"
#include "tests/support/child_process.h"
#include "tests/support/qr_decode.h"
#include "tests/support/qr_service.h"

namespace qrlogo::test {
namespace {

// Far above the expected few milliseconds: this checks that the service still answers, not
// how fast; the measured time is printed.
constexpr auto kAnswerBound = std::chrono::seconds(2);

// Times GET /healthz; nothing when it does not answer 200 within the bound.
std::optional<double> HealthzMilliseconds(int port) {
    // The time covers connecting and the whole reply. A missing reply or a status other than 200
    // gives nothing, however fast it came.
    const auto start = std::chrono::steady_clock::now();
    const std::optional<HttpReply> reply = HttpGet(port, "/healthz", kAnswerBound);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    if (!reply || reply->status != 200) return std::nullopt;
    return elapsed.count();
}

// For example, Repeated("&", 1000) gives a thousand empty query items.
std::string Repeated(std::string_view part, int times) {
    std::string whole;
    for (int i = 0; i < times; ++i) whole += part;
    return whole;
}

TEST(HttpRobustness, EveryBadRequestGetsItsStatusAndTheServiceGoesOn) {
    InProcessService service;
    ASSERT_TRUE(service.Running()) << service.Error();
    struct Case {
        const char* name;
        std::string request;
        int status;
        std::string reasonHas;  // a part of the text/plain reason, when it is ours
    };
    auto get = [](std::string target) {
        return "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    };
    // Each case is one raw request with the status it must get. The two longest requests and the
    // huge header are refused before our own handler can give a reason, so their reasonHas is
    // empty.
    const Case cases[] = {
        {"unknown path", get("/index.html"), 404, "not found"},
        {"path with a query", get("/api.php/x?text=a"), 404, "not found"},
        {"POST with a body", "POST /api.php HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc",
         405, "method"},
        {"DELETE", "DELETE /healthz HTTP/1.0\r\n\r\n", 405, "method"},
        {"width not a number", get("/api.php?text=a&w=abc"), 400, "parameter w"},
        {"width too small for the code", get("/api.php?text=a&w=24"), 400, "parameter w"},
        {"width above 2000", get("/api.php?text=a&w=2001"), 400, "parameter w"},
        {"colour of five digits", get("/api.php?text=a&bg=fffff"), 400, "parameter bg"},
        {"colour not hex", get("/api.php?text=a&fg=zzzzzz"), 400, "parameter fg"},
        {"unknown level", get("/api.php?text=a&el=Z"), 400, "parameter el"},
        {"quiet zone too wide", get("/api.php?text=a&m=11"), 400, "parameter m"},
        {"unknown charset", get("/api.php?text=a&charset=koi8"), 400, "parameter charset"},
        {"broken escape", get("/api.php?text=%4"), 400, "parameter text"},
        {"not GB18030", get("/api.php?text=%FF%FF"), 400, "parameter text"},
        {"not UTF-8", get("/api.php?charset=utf-8&text=%C3%28"), 400, "parameter text"},
        {"too long for level H", get("/api.php?el=H&text=" + std::string(1300, 'x')), 400,
         "does not fit"},
        {"too long for any level", get("/api.php?text=" + std::string(3000, 'x')), 400,
         "does not fit"},
        {"a thousand parameters", get("/api.php?" + Repeated("text=a&", 1000)), 400,
         "too many query parameters"},
        {"a thousand empty items", get("/api.php?" + Repeated("&", 1000) + "text=a"), 400,
         "too many query parameters"},
        {"target beyond our limit", get("/api.php?text=" + std::string(30000, 'x')), 414,
         "too long"},
        {"request line beyond the connection memory",
         get("/api.php?text=" + std::string(100000, 'x')), 414, ""},
        {"headers beyond the connection memory",
         "GET /healthz HTTP/1.0\r\nX-Big: " + std::string(100000, 'h') + "\r\n\r\n", 431, ""},
    };
    for (const Case& c : cases) {
        std::optional<HttpReply> reply = SendRawHttp(service.Port(), c.request);
        ASSERT_TRUE(reply) << "case: " << c.name;
        EXPECT_EQ(reply->status, c.status) << "case: " << c.name << ": " << reply->body;
        // find of an empty string returns 0, so an empty reasonHas always passes; only our own
        // reasons are checked for the text/plain type.
        EXPECT_NE(reply->body.find(c.reasonHas), std::string::npos)
            << "case: " << c.name << ": " << reply->body;
        if (!c.reasonHas.empty()) {
            EXPECT_EQ(reply->headers["content-type"], "text/plain; charset=utf-8")
                << "case: " << c.name;
        }
        // Each case is followed by a health check, so a request that stops the service or wedges
        // it is named in the failure.
        EXPECT_TRUE(ServiceAnswers(service.Port())) << "after case: " << c.name;
    }
}

TEST(HttpRobustness, GarbageBytesAreRefusedAndTheServiceGoesOn) {
    InProcessService service;
    ASSERT_TRUE(service.Running()) << service.Error();
    std::string garbage;
    std::uint32_t state = 12345;
    for (int i = 0; i < 64 * 1024; ++i) {
        // A linear congruential step that wraps modulo 2^32; the top byte of the state becomes the
        // next byte. The seed is fixed, so each run sends the same bytes.
        state = state * 1103515245 + 12345;  // any bytes, newlines and NULs included
        garbage.push_back(static_cast<char>(state >> 24));
    }
    // One byte, a hundred bytes and all 65536 bytes.
    for (const std::size_t size : {std::size_t{1}, std::size_t{100}, garbage.size()}) {
        OpenSocket client(service.Port());
        ASSERT_TRUE(client.Connected());
        client.Send(std::string_view(garbage).substr(0, size));
        // The blank line ends any header block, so the service cannot wait for more headers
        // instead of refusing.
        client.Send("\r\n\r\n");
        // Refusing means closing the connection within the bound; this size's health check
        // follows.
        EXPECT_TRUE(client.ClosedWithin(kAnswerBound)) << "case: " << size << " bytes";
        const std::optional<double> milliseconds = HealthzMilliseconds(service.Port());
        ASSERT_TRUE(milliseconds) << "case: " << size << " bytes";
        std::cout << "healthz after " << size << " garbage bytes: " << *milliseconds << " ms\n";
    }
}

TEST(HttpRobustness, ASlowClientIsDroppedAfterTheIdleTimeAndBlocksNobody) {
    // With a one-second idle time, a request without its line end must be dropped soon after.
    InProcessService service({.idleTimeoutSeconds = 1});
    ASSERT_TRUE(service.Running()) << service.Error();
    OpenSocket slow(service.Port());
    ASSERT_TRUE(slow.Connected());
    slow.Send("GET /api.php?text=never-fini");

    // Health is asked while the half-sent request is still open, so one stalled client must not
    // hold the service.
    const std::optional<double> milliseconds = HealthzMilliseconds(service.Port());
    ASSERT_TRUE(milliseconds);
    std::cout << "healthz beside a half-sent request: " << *milliseconds << " ms\n";
    // Four seconds leaves room beyond the one-second idle time.
    EXPECT_TRUE(slow.ClosedWithin(std::chrono::seconds(4)));
}

TEST(HttpRobustness, ARequestTricklingInIsClosedAtItsDeadline) {
    InProcessService service({.requestDeadlineSeconds = 1});
    ASSERT_TRUE(service.Running()) << service.Error();
    OpenSocket trickling(service.Port());
    ASSERT_TRUE(trickling.Connected());
    // A byte every 100 ms, far within the idle time, for up to 8 s.
    const std::string request = "GET /api.php?text=" + std::string(50, 'x') + " HTTP/1.0\r\n";
    bool closed = false;
    const auto started = std::chrono::steady_clock::now();
    // The loop stops at the first close. Each wait takes about 100 ms, so at a one-second deadline
    // about ten of the 79 bytes have been sent.
    for (std::size_t i = 0; i < request.size() && !closed; ++i) {
        trickling.Send(request.substr(i, 1));
        closed = trickling.ClosedWithin(std::chrono::milliseconds(100));
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(closed);
    // The close must come from the deadline, not at once; 0.9 s leaves 0.1 s of slack for timing.
    EXPECT_GE(elapsed.count(), 0.9);
    std::cout << "request trickling in closed after " << elapsed.count() << " s\n";
    EXPECT_TRUE(HealthzMilliseconds(service.Port()));
}

TEST(HttpRobustness, BeyondTheConnectionLimitTheLongestWaitingConnectionMakesRoom) {
    // Three times the limit, 48 connections, none of which ever sends a byte.
    constexpr int kLimit = 16;
    InProcessService service({.maxConnections = kLimit});
    ASSERT_TRUE(service.Running()) << service.Error();
    std::vector<std::unique_ptr<OpenSocket>> silent;
    for (int i = 0; i < 3 * kLimit; ++i) {
        silent.push_back(std::make_unique<OpenSocket>(service.Port()));
        ASSERT_TRUE(silent.back()->Connected()) << "connection " << i;
    }
    // The health request is a connection beyond those 48, so it needs a slot made for it.
    const std::optional<double> milliseconds = HealthzMilliseconds(service.Port());
    ASSERT_TRUE(milliseconds);
    std::cout << "healthz beside " << silent.size() << " silent connections, " << kLimit
              << " served at once: " << *milliseconds << " ms\n";
    // The oldest silent connection must be closed to make room, while the newest one must still be
    // open 100 ms later.
    EXPECT_TRUE(silent.front()->ClosedWithin(kAnswerBound));
    EXPECT_FALSE(silent.back()->ClosedWithin(std::chrono::milliseconds(100)));
}

TEST(HttpRobustness, AThousandIdleConnectionsBlockNobody) {
    InProcessService service;
    ASSERT_TRUE(service.Running()) << service.Error();
    std::vector<std::unique_ptr<OpenSocket>> idle;
    // The test process must be able to open a thousand sockets; none of them sends anything.
    for (int i = 0; i < 1000; ++i) {
        idle.push_back(std::make_unique<OpenSocket>(service.Port()));
        ASSERT_TRUE(idle.back()->Connected()) << "connection " << i;
    }
    const std::optional<double> milliseconds = HealthzMilliseconds(service.Port());
    ASSERT_TRUE(milliseconds);
    std::cout << "healthz beside 1000 idle connections: " << *milliseconds << " ms\n";
    // Records the time as a property in gtest's XML output.
    RecordProperty("healthz_ms_with_1000_idle", std::to_string(*milliseconds));
}

TEST(HttpRobustness, StoppingRefusesNewClientsAndAnswersTheRequestsUnderWay) {
    InProcessService service;
    ASSERT_TRUE(service.Running()) << service.Error();
    // A keep-alive client already answered, and clients whose requests have begun.
    OpenSocket answered(service.Port());
    ASSERT_TRUE(answered.Connected());
    answered.Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    // The HTTP/1.1 connection stays open after its answer, so it is idle in keep-alive when
    // stopping begins.
    ASSERT_FALSE(answered.ClosedWithin(std::chrono::milliseconds(200)));
    std::vector<std::unique_ptr<OpenSocket>> underWay;
    for (int i = 0; i < 32; ++i) {
        underWay.push_back(std::make_unique<OpenSocket>(service.Port()));
        ASSERT_TRUE(underWay.back()->Connected()) << "client " << i;
        // Each client sends its request line and Host header without the blank line, so its
        // request has begun but is not complete.
        underWay.back()->Send("GET /api.php?text=client-" + std::to_string(i) +
                              " HTTP/1.1\r\nHost: x\r\n");
    }

    const auto started = std::chrono::steady_clock::now();
    // Stop runs on another thread because it waits up to 30 s for requests under way; the thread
    // returns the moment Stop finished.
    auto stopped = std::async(std::launch::async, [&] {
        service.Stop(std::chrono::seconds(30));
        return std::chrono::steady_clock::now();
    });
    // New connections must be refused soon after stopping begins.
    EXPECT_TRUE(WaitUntil(kAnswerBound, [&] { return !OpenSocket(service.Port()).Connected(); }))
        << "still accepting";
    // The idle keep-alive connection must be closed promptly, not held open until the 30-second
    // limit.
    EXPECT_TRUE(answered.ClosedWithin(kAnswerBound)) << "an idle connection kept it waiting";
    for (std::size_t i = 0; i < underWay.size(); ++i) {
        // The blank line completes each request after stopping began. Each must still get a 200
        // whose PNG decodes to its own text.
        underWay[i]->Send("\r\n");
        const std::optional<std::string> reply = underWay[i]->ReadUntilClosed(kAnswerBound);
        ASSERT_TRUE(reply) << "client " << i;
        ASSERT_TRUE(reply->starts_with("HTTP/1.1 200")) << "client " << i << ": " << *reply;
        // The PNG body starts after the blank line that ends the headers.
        const std::size_t body = reply->find("\r\n\r\n");
        ASSERT_NE(body, std::string::npos) << "client " << i;
        EXPECT_EQ(DecodeQrFromPng(reply->substr(body + 4)), "client-" + std::to_string(i));
    }
    // Stop must have returned within the bound once the last request was answered.
    ASSERT_EQ(stopped.wait_for(kAnswerBound), std::future_status::ready);
    const std::chrono::duration<double> elapsed = stopped.get() - started;
    std::cout << "stopped " << elapsed.count() << " s after it began, every request answered\n";
}

}  // namespace
}  // namespace qrlogo::test
