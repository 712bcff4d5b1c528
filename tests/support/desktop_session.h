#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/xvfb.h"

namespace qrlogo::test {

// What a user's desktop has beside the X server, private to one test: a home of its own (so
// no daemon reads or writes the real ~/.config or ~/.cache), a D-Bus session bus and the
// accessibility bus that screen readers listen on. Daemons started in it (an input method, a
// screen reader) share its environment; everything stops, and the home goes, with the object.
class DesktopSession {
public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Both buses answer; otherwise Error says what failed.
    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }
    const XvfbDisplay& Display() const { return *m_display; }
    const std::filesystem::path& Folder() const { return m_folder; }
    // NAME=value for every program of the session: the home, the bus, the display.
    const std::vector<std::string>& Environment() const { return m_environment; }

    // Runs a command line through /bin/sh in the session and returns its standard output.
    std::string Run(const std::string& command, int* code = nullptr) const;
    // Starts a daemon in the session, its stderr into `errorLog`; it stops with the session.
    ChildProcess& StartDaemon(const std::vector<std::string>& arguments,
                              const std::string& errorLog = "/dev/null");
    // Waits until a daemon owns `name` on the session bus. Asking the daemon's own client
    // instead would activate a second copy of it, and the two would race.
    bool WaitForBusName(const std::string& name, std::chrono::milliseconds limit) const;

private:
    bool Fail(const std::string& what);

    std::filesystem::path m_folder;
    std::unique_ptr<XvfbDisplay> m_display;
    std::vector<std::string> m_environment;
    std::unique_ptr<ChildProcess> m_bus;
    std::vector<std::unique_ptr<ChildProcess>> m_daemons;
    std::string m_error;
};

}  // namespace qrlogo::test
