/*
 * Starts a test's program with fork and execv in a process group of its own, with its output going
 * to files, and reaps it with waitpid. Running and Wait go through WaitStatus, which keeps the raw
 * status the first time waitpid reports the child, so later calls return it without asking again.
 * Stop sends SIGTERM to the group, then SIGKILL. RunCommand reads a shell command's output through
 * popen. Both turn a raw status into an exit code, or 128 plus the signal, through DecodeStatus.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace qrlogo::test {
namespace {

// Example: a child ended by SIGTERM (15) gives 143; one that called exit(2) gives 2.
int DecodeStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildProcess::ChildProcess(const Options& options) {
    m_pid = fork();
    // The parent returns here with the child's pid, or -1 when fork failed; with m_pid at -1,
    // WaitStatus and Stop return at once.
    if (m_pid != 0) return;
    // The child: its own process group, so stopping it stops what it starts.
    setpgid(0, 0);
    // putenv keeps the pointer it is given, so each variable is copied to memory that lives until
    // exec.
    for (const auto& variable : options.environment) putenv(strdup(variable.c_str()));
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
        _exit(126);
    // A file that fails to open leaves the inherited descriptor in place.
    const int err = open(options.standardError.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int out = open(options.standardOutput.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (err >= 0) dup2(err, 2);
    if (out >= 0) dup2(out, 1);
    if (in >= 0) dup2(in, 0);
    std::vector<char*> argv;
    for (const auto& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // execv does not search PATH, so argv[0] must be a path; 127 marks a failed exec, and 126 a
    // failed chdir.
    execv(argv[0], argv.data());
    _exit(127);
}

ChildProcess::~ChildProcess() { Stop(std::chrono::seconds(3)); }

bool ChildProcess::Running() { return !Wait(std::chrono::milliseconds(0)).has_value(); }

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
    const std::optional<int> status = WaitStatus(limit);
    return status ? std::optional<int>(DecodeStatus(*status)) : std::nullopt;
}

std::optional<int> ChildProcess::WaitStatus(std::chrono::milliseconds limit) {
    // A child can be reaped only once, so the status kept from the first reap is what every later
    // call returns.
    if (m_status || m_pid <= 0) return m_status;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = status;
            return m_status;
        }
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        struct timespec pause {
            0, 10'000'000
        };
        nanosleep(&pause, nullptr);
    }
}

std::optional<int> ChildProcess::Stop(std::chrono::milliseconds limit) {
    if (m_pid <= 0) return std::nullopt;
    if (m_status) return m_status;
    // The negative pid signals the whole group the child set up, so programs it started stop too.
    kill(-m_pid, SIGTERM);
    if (const auto status = WaitStatus(limit)) return status;
    kill(-m_pid, SIGKILL);
    // Reaps the killed child so it leaves no zombie; the result is still none, since it did not
    // end in time.
    WaitStatus(std::chrono::seconds(3));
    return std::nullopt;
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string RunCommand(const std::string& command, int* code) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (code) *code = -1;
        return output;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    if (code) *code = DecodeStatus(status);
    return output;
}

}  // namespace qrlogo::test
