#pragma once

// Shared fixtures for the session tests: a private runtime directory per test, sample sessions,
// and real child processes with pipes and deadlines.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tavrin_session/store.hpp"

namespace tavrin_session::testing {

using namespace std::chrono_literals;

// Points TAVRIN_SESSION_RUNTIME_DIR at a fresh directory (which does not exist yet) below a
// private temporary directory, and removes it all afterwards.
class RuntimeDirTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& root() const { return m_root; }
    const std::filesystem::path& runtime() const { return m_runtime; }
    std::filesystem::path session_path() const { return m_runtime / "tavrin-session.json"; }

  private:
    std::filesystem::path m_root;
    std::filesystem::path m_runtime;
};

Session sample_session(std::string user = "u1", std::string access = "access-1",
                       std::int64_t expires_at = 1'000);

std::string read_text(const std::filesystem::path& path);
void write_text(const std::filesystem::path& path, const std::string& text);

enum class ChildStderr { inherited, merged_into_stdout };

// A child process with its standard input and output on pipes. Killed and reaped on destruction.
class Child {
  public:
    static Child spawn(const std::vector<std::string>& argv,
                       ChildStderr stderr_mode = ChildStderr::inherited);
    Child(Child&& other) noexcept;
    Child& operator=(Child&&) = delete;
    ~Child();

    // The next line of standard output (without the newline), or none at end of file or deadline.
    std::optional<std::string> read_line(std::chrono::milliseconds deadline = 10s);
    void write_line(const std::string& line);
    void close_stdin();
    void kill(int signal);
    // Exit status (or 128 + signal), or none if it has not ended by the deadline.
    std::optional<int> wait(std::chrono::milliseconds deadline = 10s);
    pid_t pid() const { return m_pid; }

  private:
    Child(pid_t pid, int in, int out) : m_pid(pid), m_stdin(in), m_stdout(out) {}
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_buffer;
    std::optional<int> m_status;
};

struct RunOutput {
    int status = -1;  // exit status, 128 + signal, or -1 when the deadline passed
    std::string out;
    std::string err;
};

// Runs a program to completion, feeding it `input` on standard input.
RunOutput run(const std::vector<std::string>& argv, const std::string& input = "",
              std::chrono::milliseconds deadline = 20s);

}  // namespace tavrin_session::testing
