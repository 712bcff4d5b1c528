// The qrlogo-service program as a process: command line, start-up, slow clients and stop on
// SIGTERM.
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/service/open_socket.h"
#include "tests/support/child_process.h"
#include "tests/support/qr_decode.h"
#include "tests/support/qr_service.h"

namespace qrlogo::test {
namespace {

// Far above the milliseconds expected: these check that the service answers, not how fast.
constexpr auto kAnswerBound = std::chrono::seconds(2);

// QRLOGO_BIN_DIR, when set, gives the directory of the built program; otherwise the bare name is
// run.
std::string ServiceProgram() {
    const char* binDir = std::getenv("QRLOGO_BIN_DIR");
    return binDir ? std::string(binDir) + "/qrlogo-service" : std::string("qrlogo-service");
}

// One request first proves the service answers; then 32 clients each send an unfinished request,
// SIGTERM arrives, and every client must still get a 200 before the connection closes, with the
// process then exiting 0.
TEST(ServiceProgram, AnswersTheRequestsUnderWayOnSigtermAndEndsCleanly) {
    QrServiceProcess service;
    ASSERT_TRUE(service.Running()) << service.Error();
    const std::optional<HttpReply> reply = HttpGet(service.Port(), "/api.php?text=qrlogo");
    ASSERT_TRUE(reply);
    EXPECT_EQ(DecodeQrFromPng(reply->body), "qrlogo");

    std::vector<std::unique_ptr<OpenSocket>> underWay;
    for (int i = 0; i < 32; ++i) {
        underWay.push_back(std::make_unique<OpenSocket>(service.Port()));
        ASSERT_TRUE(underWay.back()->Connected()) << "client " << i;
        // No blank line follows the request line, so each request is still being read when the
        // signal arrives.
        underWay.back()->Send("GET /api.php?text=client-" + std::to_string(i) + " HTTP/1.0\r\n");
    }
    kill(service.Pid(), SIGTERM);
    for (std::size_t i = 0; i < underWay.size(); ++i) {
        // The blank line sent after SIGTERM completes the request; the graceful stop must still
        // read it and answer.
        underWay[i]->Send("\r\n");
        const std::optional<std::string> answer = underWay[i]->ReadUntilClosed(kAnswerBound);
        ASSERT_TRUE(answer) << "client " << i;
        EXPECT_TRUE(answer->starts_with("HTTP/1.1 200")) << "client " << i << ": " << *answer;
    }

    // Stop gives the wait status, or nothing when the process did not end within its time.
    const std::optional<int> status = service.Stop();
    ASSERT_TRUE(status) << "did not end within the time";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// Slow clients holding every connection they can get: the service closes the one waiting
// longest for each new one, so a request sent at once is still answered at once.
TEST(ServiceProgram, HealthzAnswersBesideThousandsOfSlowClients) {
    constexpr int kSlowClients = 4200;
    // One descriptor is needed per slow client plus 256 to spare, so the soft limit is raised to
    // that; the test is skipped only when a finite hard limit is lower.
    rlimit descriptors{};
    getrlimit(RLIMIT_NOFILE, &descriptors);
    const rlim_t wanted = kSlowClients + 256;
    if (descriptors.rlim_cur < wanted) {
        if (descriptors.rlim_max != RLIM_INFINITY && descriptors.rlim_max < wanted) {
            GTEST_SKIP() << "needs " << wanted << " descriptors, the hard limit is "
                         << descriptors.rlim_max;
        }
        descriptors.rlim_cur = wanted;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &descriptors), 0);
    }
    QrServiceProcess service;
    ASSERT_TRUE(service.Running()) << service.Error();
    std::vector<std::unique_ptr<OpenSocket>> slow;
    for (int i = 0; i < kSlowClients; ++i) {
        slow.push_back(std::make_unique<OpenSocket>(service.Port()));
        ASSERT_TRUE(slow.back()->Connected()) << "client " << i;
        // One byte makes each connection a request begun but never finished.
        slow.back()->Send("G");
    }
    const auto start = std::chrono::steady_clock::now();
    // The time includes connecting, so a service that stopped accepting beside the slow clients
    // would fail here within kAnswerBound.
    const std::optional<HttpReply> reply = HttpGet(service.Port(), "/healthz", kAnswerBound);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    std::cout << "healthz beside " << kSlowClients << " slow clients: " << elapsed.count()
              << " ms\n";
    // RecordProperty stores the time as a property in the test's XML report.
    RecordProperty("healthz_ms_with_4200_slow", std::to_string(elapsed.count()));
}

TEST(ServiceProgram, CommandLine) {
    struct Case {
        std::string arguments;
        int exitCode;
        std::string outputHas;
    };
    // The holder occupies a port, so asking the program to listen there must fail with exit code
    // 1.
    QrServiceProcess holder;  // keeps a port busy
    ASSERT_TRUE(holder.Running()) << holder.Error();
    // Usage errors exit with 2, a failure to listen with 1, and --help and --version with 0.
    const Case cases[] = {
        {"--help", 0, "usage: qrlogo-service"},
        {"--version", 0, "qrlogo-service " QRLOGO_VERSION "\n"},
        {"--idle-exit 0", 2, "bad --idle-exit"},
        {"--idle-exit 86401", 2, "bad --idle-exit"},
        {"--idle-exit 5s", 2, "bad --idle-exit"},
        {"--idle-exit", 2, "unknown argument"},
        {"--verbose", 2, "unknown argument"},
        {"--listen", 2, "unknown argument"},
        {"--listen 127.0.0.1", 2, "bad --listen"},
        {"--listen 127.0.0.1:65536", 2, "bad --listen"},
        {"--listen example.org:80", 2, "bad --listen"},
        {"--listen 127.0.0.1:" + std::to_string(holder.Port()), 1, "cannot listen"},
    };
    for (const Case& c : cases) {
        int code = -1;
        const std::string output =
            RunCommand(ServiceProgram() + " " + c.arguments + " 2>&1", &code);
        EXPECT_EQ(code, c.exitCode) << "case: " << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.outputHas), std::string::npos) << "case: " << c.arguments;
    }
}

}  // namespace
}  // namespace qrlogo::test
