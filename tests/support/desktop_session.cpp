/*
 * Builds the session step by step: a folder from mkdtemp, an Xvfb display, a home with XDG
 * folders, a dbus-daemon on a socket in the folder, then the accessibility bus launcher. A failed
 * step records its message through Fail and ends the constructor, so Ok is false and the later
 * steps never start. Every program gets m_environment, through ChildProcess options or, for Run,
 * an env prefix. The destructor stops the daemons, then the bus, then the display, and only then
 * removes the folder.
 */
#include "tests/support/desktop_session.h"

#include <stdlib.h>

namespace qrlogo::test {

DesktopSession::DesktopSession() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "qrlogo-desktop-XXXXXX").string();
    // mkdtemp writes the created name over the XXXXXX in the string's own buffer, so pattern then
    // holds the folder's path.
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail("no folder for the session");
        return;
    }
    m_folder = pattern;
    m_display = std::make_unique<XvfbDisplay>();
    if (!m_display->Ok()) {
        Fail("Xvfb did not start");
        return;
    }
    const auto home = m_folder / "home";
    const auto runtime = home / "run";
    std::filesystem::create_directories(home / ".config");
    std::filesystem::create_directories(runtime);
    // Owner-only access (0700), as the XDG runtime folder must have.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const auto bus = m_folder / "bus";
    m_environment = {
        "HOME=" + home.string(),
        "XDG_CONFIG_HOME=" + (home / ".config").string(),
        "XDG_CACHE_HOME=" + (home / ".cache").string(),
        "XDG_DATA_HOME=" + (home / ".local/share").string(),
        "XDG_RUNTIME_DIR=" + runtime.string(),
        "DISPLAY=" + m_display->Name(),
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus.string(),
        // Qt joins the accessibility bus only when this holds as it starts (or the bus says a
        // screen reader is on).
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
    };
    // Services the bus starts on demand inherit its environment: the session's home.
    ChildProcess::Options daemon;
    daemon.arguments = {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                        "--address=unix:path=" + bus.string()};
    daemon.environment = m_environment;
    m_bus = std::make_unique<ChildProcess>(daemon);
    // Polling for the bus's own name succeeds only once the daemon answers on its socket.
    if (!WaitForBusName("org.freedesktop.DBus", std::chrono::seconds(10))) {
        Fail("the session bus did not start");
        return;
    }
    // The launcher's start is not checked by itself; only its bus name appearing counts.
    StartDaemon({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"});
    if (!WaitForBusName("org.a11y.Bus", std::chrono::seconds(10))) {
        Fail("the accessibility bus did not start");
    }
}

DesktopSession::~DesktopSession() {
    while (!m_daemons.empty()) m_daemons.pop_back();
    m_bus.reset();
    m_display.reset();
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
}

bool DesktopSession::Fail(const std::string& what) {
    // Only the first failure is kept.
    if (m_error.empty()) m_error = what;
    return false;
}

std::string DesktopSession::Run(const std::string& command, int* code) const {
    std::string line = "env";
    // env adds the quoted session variables to the shell's inherited ones; stderr is discarded, so
    // only standard output comes back.
    for (const std::string& variable : m_environment) line += " " + ShellQuoted(variable);
    return RunCommand(line + " sh -c " + ShellQuoted(command) + " 2>/dev/null", code);
}

ChildProcess& DesktopSession::StartDaemon(const std::vector<std::string>& arguments,
                                          const std::string& errorLog) {
    ChildProcess::Options options;
    options.arguments = arguments;
    options.environment = m_environment;
    options.standardError = errorLog;
    m_daemons.push_back(std::make_unique<ChildProcess>(options));
    return *m_daemons.back();
}

bool DesktopSession::WaitForBusName(const std::string& name,
                                    std::chrono::milliseconds limit) const {
    const std::string ask =
        "dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
        "org.freedesktop.DBus.NameHasOwner string:" +
        ShellQuoted(name);
    // A reply of "boolean true" means some program owns the name; a failed call prints no such
    // text, and WaitUntil asks again every 20 ms.
    return WaitUntil(limit, [&] { return Run(ask).find("boolean true") != std::string::npos; });
}

}  // namespace qrlogo::test
