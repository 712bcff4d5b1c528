// qrlogo-service: renders QR codes as PNG pictures for the qrlogo tool over loopback HTTP.
#include <pthread.h>
#include <sys/resource.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "config/service_address.h"
#include "service/handed_socket.h"
#include "service/http_server.h"
#include "service/limits.h"
#include "service/listen_address.h"

namespace {

constexpr std::string_view kUsage =
    "usage: qrlogo-service [--listen HOST:PORT] [--idle-exit SECONDS] [--quiet]\n"
    "Renders QR codes as PNG pictures: GET /api.php?text=...&w=200&bg=ffffff&fg=000000\n"
    "  [&el=L|M|Q|H] [&m=0..10] [&charset=gb18030|utf-8|raw] [&eci=0|1]; GET /healthz.\n"
    "  Without el=, the service chooses the level and version so the code still reads with a\n"
    "  logo over its middle (72x32 pixels of 200, scaled with w): the strongest of H, Q and M\n"
    "  in a version measured to read under such a logo, with modules of 3 or 4 pixels where\n"
    "  one holds the text (about 250 bytes), else 2 (about 600), else 1: a phone's camera needs\n"
    "  about three of its pixels a module, and photographs a picture at 1.5 to 3 camera pixels\n"
    "  a pixel; bigger modules break apart under a screen's moire. The code carries the text\n"
    "  as UTF-8; a text sent as GB18030 (the default charset) whose UTF-8 fits no such version\n"
    "  goes as its GB18030 bytes with their designator (ECI 29 for GB2312 text, else ECI 32),\n"
    "  which holds Chinese texts of up to 2006 bytes. Beyond all those, the symbol whose\n"
    "  modules the logo covers least against what its level corrects. eci=1 keeps UTF-8 with\n"
    "  its designator. el= given is obeyed, in UTF-8, in the smallest version that holds the\n"
    "  text.\n"
    "  --listen HOST:PORT  address to listen on (default " QRLOGO_SERVICE_ADDRESS
    "; port 0 picks one);\n"
    "                      a socket handed over by systemd is served instead\n"
    "  --idle-exit SECONDS end after that long without a connection (1 to 86400)\n"
    "  --quiet             no access log on standard error\n"
    "  --help              this text\n"
    "  --version           the version\n";

// Exit status for a bad command line, as most tools use.
constexpr int kUsageError = 2;

// A day: an idle service the socket brings back on demand has no reason to linger longer.
constexpr unsigned kMaxIdleExitSeconds = 86400;
// How often the idle time is looked at when --idle-exit is given.
constexpr long kIdleCheckNanoseconds = 250'000'000;

// Seconds for --idle-exit; nothing when the text is not a whole number in range.
std::optional<unsigned> ParseIdleSeconds(std::string_view text) {
    unsigned seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (seconds < 1 || seconds > kMaxIdleExitSeconds) return std::nullopt;
    return seconds;
}

// Returns on SIGINT or SIGTERM, or once no connection has been open for `idleSeconds` (never
// for 0).
void WaitForStop(const sigset_t& stopSignals, const qrlogo::service::HttpServer& server,
                 unsigned idleSeconds) {
    int received = 0;
    if (idleSeconds == 0) {
        sigwait(&stopSignals, &received);
        return;
    }
    const timespec check{0, kIdleCheckNanoseconds};
    while (sigtimedwait(&stopSignals, nullptr, &check) < 0) {
        if (server.QuietFor() >= std::chrono::seconds(idleSeconds)) return;
    }
}

// Blocked before the workers start, so they inherit the mask and the signals reach only the
// wait for the stop.
sigset_t BlockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

// Each connection is a descriptor: lift the soft limit so the connection limit, not the
// descriptor limit, is what turns clients away.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t wanted =
        qrlogo::service::kMaxConnections + qrlogo::service::kConnectionHeadroom + 64;
    if (limit.rlim_cur >= wanted) return;
    limit.rlim_cur =
        limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted ? wanted : limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// What the command line asks to serve.
struct Settings {
    std::string listen{qrlogo::service::kDefaultListenAddress};
    qrlogo::service::ServerOptions options;
    unsigned idleSeconds = 0;
};

// The settings, or the exit status to end with at once (after --help, --version or a mistake,
// which it prints).
std::variant<Settings, int> ReadCommandLine(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            std::fputs(kUsage.data(), stdout);
            return 0;
        }
        if (argument == "--version") {
            std::puts("qrlogo-service " QRLOGO_VERSION);
            return 0;
        }
        if (argument == "--quiet") {
            settings.options.accessLog = false;
        } else if (argument == "--listen" && i + 1 < argc) {
            settings.listen = argv[++i];
        } else if (argument == "--idle-exit" && i + 1 < argc) {
            const std::optional<unsigned> seconds = ParseIdleSeconds(argv[++i]);
            if (!seconds) {
                std::fprintf(stderr, "qrlogo-service: bad --idle-exit %s (want 1 to %u)\n", argv[i],
                             kMaxIdleExitSeconds);
                return kUsageError;
            }
            settings.idleSeconds = *seconds;
        } else {
            std::fprintf(stderr, "qrlogo-service: unknown argument %s\n%s", argv[i], kUsage.data());
            return kUsageError;
        }
    }
    return settings;
}

// Serves until stopped or idle for long enough: the exit status.
int Serve(Settings settings) {
    using namespace qrlogo::service;
    const std::optional<ListenAddress> address = ParseListenAddress(settings.listen);
    if (!address) {
        std::fprintf(stderr, "qrlogo-service: bad --listen address %s (want HOST:PORT)\n",
                     settings.listen.c_str());
        return kUsageError;
    }
    const Outcome<std::optional<int>, StartFailure> handed = TakeHandedSocket();
    if (const auto* failure = std::get_if<StartFailure>(&handed)) {
        std::fprintf(stderr, "qrlogo-service: %s\n", failure->reason.c_str());
        return 1;
    }
    if (const std::optional<int> socket = std::get<std::optional<int>>(handed)) {
        settings.options.listenSocket = *socket;
        settings.listen = "the handed-over socket";
    }

    const sigset_t stopSignals = BlockStopSignals();
    std::signal(SIGPIPE, SIG_IGN);
    RaiseDescriptorLimit();

    Outcome<std::unique_ptr<HttpServer>, StartFailure> started =
        HttpServer::Start(*address, settings.options);
    if (const auto* failure = std::get_if<StartFailure>(&started)) {
        std::fprintf(stderr, "qrlogo-service: %s: %s\n", settings.listen.c_str(),
                     failure->reason.c_str());
        return 1;
    }
    const std::unique_ptr<HttpServer> server = std::move(std::get<0>(started));
    if (settings.options.accessLog) {
        std::fprintf(stderr, "qrlogo-service: listening on %s, port %u\n", settings.listen.c_str(),
                     static_cast<unsigned>(server->Port()));
    }
    WaitForStop(stopSignals, *server, settings.idleSeconds);
    server->Stop(std::chrono::seconds(kStopGraceSeconds));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::variant<Settings, int> read = ReadCommandLine(argc, argv);
    if (const int* status = std::get_if<int>(&read)) return *status;
    return Serve(std::move(std::get<Settings>(read)));
}
