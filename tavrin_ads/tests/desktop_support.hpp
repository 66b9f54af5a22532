// Helpers of the desktop tests: a private home for the host, child processes that are always
// stopped, and waits that always end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin_desktop_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline fs::path make_temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "tavrin-desktop-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// Runs a shell command and answers what it printed on standard output.
inline std::string run_command(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

inline std::vector<std::string> read_lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Polls until `ready` answers true or the deadline passes; answers the last result.
inline bool wait_until(const std::function<bool()>& ready, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(50ms);
    }
}

// Waits for a line of `file` that starts with `prefix`; answers it or "".
inline std::string wait_for_line(const fs::path& file, const std::string& prefix,
                                 std::chrono::milliseconds deadline) {
    std::string found;
    wait_until(
        [&] {
            for (const auto& line : read_lines(file)) {
                if (line.rfind(prefix, 0) == 0) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        deadline);
    return found;
}

// A private home: every directory the host, the web view and the desktop tools look at lives
// under one temporary root, so a developer's running copy and settings are never touched.
class DesktopHome {
  public:
    DesktopHome() : m_root(make_temp_dir()) {
        if (m_root.empty()) return;
        for (const char* sub : {"home", "runtime", "data", "cache", "config", "session"}) {
            fs::create_directories(m_root / sub);
        }
        fs::permissions(m_root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    ~DesktopHome() {
        std::error_code ignored;
        if (!m_root.empty()) fs::remove_all(m_root, ignored);
    }
    DesktopHome(const DesktopHome&) = delete;
    DesktopHome& operator=(const DesktopHome&) = delete;

    bool ok() const { return !m_root.empty(); }
    const fs::path& root() const { return m_root; }
    fs::path session_dir() const { return m_root / "session"; }
    fs::path runtime_dir() const { return m_root / "runtime"; }

    // Sets the variables in this process; meant for a child between fork and exec.
    void export_environment() const {
        ::setenv("HOME", (m_root / "home").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime_dir().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        ::setenv("TAVRIN_SESSION_RUNTIME_DIR", session_dir().c_str(), 1);
    }

    // The same variables as a prefix of a shell command.
    std::string shell_environment() const {
        return "HOME='" + (m_root / "home").string() + "' XDG_RUNTIME_DIR='" +
               runtime_dir().string() + "' XDG_DATA_HOME='" + (m_root / "data").string() +
               "' XDG_CACHE_HOME='" + (m_root / "cache").string() + "' XDG_CONFIG_HOME='" +
               (m_root / "config").string() + "' TAVRIN_SESSION_RUNTIME_DIR='" +
               session_dir().string() + "' ";
    }

    // True once a running host listens for second starts.
    bool has_instance_socket() const {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(runtime_dir(), error)) {
            if (entry.is_socket(error)) return true;
        }
        return false;
    }

  private:
    fs::path m_root;
};

// A child process that is stopped when its owner goes: SIGTERM, then SIGKILL after a deadline.
class ChildProcess {
  public:
    ChildProcess() = default;
    // `prepare` runs in the child before exec (environment); `output` receives stdout and stderr.
    ChildProcess(const std::vector<std::string>& argv, const std::function<void()>& prepare,
                 const fs::path& output = {}) {
        m_pid = ::fork();
        if (m_pid != 0) return;
        if (prepare) prepare();
        if (!output.empty()) {
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                ::dup2(fd, STDOUT_FILENO);
                ::dup2(fd, STDERR_FILENO);
                ::close(fd);
            }
        }
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ~ChildProcess() { stop(10s); }
    ChildProcess(ChildProcess&& other) noexcept : m_pid(std::exchange(other.m_pid, -1)) {}
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        if (this != &other) {
            stop(10s);
            m_pid = std::exchange(other.m_pid, -1);
        }
        return *this;
    }

    pid_t pid() const { return m_pid; }
    bool started() const { return m_pid > 0; }

    // Answers the wait status once the child ended, or none when the deadline passed first.
    std::optional<int> wait_for_exit(std::chrono::milliseconds deadline) {
        if (m_pid <= 0) return std::nullopt;
        int status = 0;
        const bool ended =
            wait_until([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, deadline);
        if (!ended) return std::nullopt;
        m_pid = -1;
        return status;
    }

    bool running() {
        if (m_pid <= 0) return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
        m_pid = -1;
        return false;
    }

    void stop(std::chrono::milliseconds deadline) {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        if (wait_for_exit(deadline)) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

  private:
    pid_t m_pid = -1;
};

inline bool exited_cleanly(const std::optional<int>& status) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// Counts the colours of a screenshot of the whole screen; a blank screen has one.
inline int screen_colours(const fs::path& shot) {
    run_command("import -window root '" + shot.string() + "' 2>/dev/null");
    return std::atoi(
        run_command("identify -format %k '" + shot.string() + "' 2>/dev/null").c_str());
}

}  // namespace tavrin_desktop_test
