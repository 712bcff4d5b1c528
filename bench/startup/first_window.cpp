// Times a program's start as its user sees it: from starting it to the first top-level window
// the X server maps, and the program's resident memory at that moment.
//
//   startup-watch [--keep] PROGRAM [ARGUMENTS...]
//
// Prints "<milliseconds> <resident KiB> <process id> <window id>". The program is then ended,
// or with --keep left running for the caller to drive and end.
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr auto kLongestStart = std::chrono::seconds(30);

long ResidentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool keep = argc > 1 && std::strcmp(argv[1], "--keep") == 0;
    if (keep) ++first;
    if (first >= argc) {
        std::fprintf(stderr, "usage: startup-watch [--keep] PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "startup-watch: cannot open the X display %s\n", name ? name : "");
        return 1;
    }
    // Watching before the program starts, so its first map cannot be missed.
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(display));
        execv(argv[first], argv + first);
        _exit(127);
    }
    const auto deadline = start + kLongestStart;
    Window mapped = 0;
    while (mapped == 0 && std::chrono::steady_clock::now() < deadline) {
        if (XPending(display) == 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        // Tooltips and menus bypass the window manager; the main window does not.
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
            mapped = event.xmap.window;
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const long resident = ResidentKib(pid);
    if (!keep || mapped == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (mapped == 0) {
        std::fprintf(stderr, "startup-watch: %s mapped no window\n", argv[first]);
        return 1;
    }
    std::printf("%.1f %ld %d %lu\n", std::chrono::duration<double, std::milli>(elapsed).count(),
                resident, static_cast<int>(pid), mapped);
    return 0;
}
