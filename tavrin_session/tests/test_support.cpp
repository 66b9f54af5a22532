/*
 * Sets up the session tests: a fixture that points the runtime-directory variable at a fresh
 * temporary tree and deletes it afterwards, a sample session builder, whole-file text helpers, and
 * child processes on pipes. Child::spawn and run both open their pipes with make_pipe and start
 * the program with spawn_with. Child keeps the process and its pipe ends so a test can exchange
 * lines with it over time. run writes all input at once, collects stdout and stderr until both
 * close or the deadline passes, and then reaps the process. decode_status turns a wait status into
 * the number that both waiting paths report.
 */
#include "test_support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// posix_spawn hands this environment to every child, so tools started here see the runtime
// directory variable that SetUp set.
extern char** environ;

namespace tavrin_session::testing {

// mkdtemp rewrites the trailing XXXXXX in the string's own buffer, so afterwards pattern holds the
// created directory. The runtime subdirectory is only named here, not created. A failed mkdtemp
// ends the test through the assertion.
void RuntimeDirTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-session-test.XXXXXX");
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    m_runtime = m_root / "runtime";
    ::setenv("TAVRIN_SESSION_RUNTIME_DIR", m_runtime.c_str(), 1);
}

// Runs even when SetUp asserted, so every filesystem call takes an error_code instead of throwing.
void RuntimeDirTest::TearDown() {
    ::unsetenv("TAVRIN_SESSION_RUNTIME_DIR");
    std::error_code ignored;
    // Tests may leave read-only directories behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(m_root, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Permissions are added before increment() descends, so a directory a test left unreadable
        // becomes traversable before the iterator enters it. remove_all then needs write and
        // execute permission on each directory to delete its entries.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(m_root, ignored);
}

// Every field gets a fixed, non-empty value, so a test that changes one member compares against a
// known baseline; for example, expires_at defaults to 1000.
Session sample_session(std::string user, std::string access, std::int64_t expires_at) {
    Session session;
    session.version = 1;
    session.access_token = std::move(access);
    session.refresh_token = "refresh-1";
    session.expires_at = expires_at;
    session.org_id = "o1";
    session.user_key = std::move(user);
    session.scopes = {"ads:campaign:read"};
    session.updated_at = 500;
    session.updated_by = "tests";
    return session;
}

// A file that cannot be opened yields an empty string, because streaming an unopened buffer
// inserts nothing.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// std::ios::trunc replaces any earlier contents, so the file holds exactly text afterwards.
void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

namespace {

// A value of -1 marks an end that is not open.
struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe make_pipe() {
    int fds[2];
    // With O_CLOEXEC, both ends close in the child at exec; the child keeps only the dup2 copies
    // on 0, 1 and 2. Without it, the child would hold the write end of its own stdout pipe, and
    // the parent would never see end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    return Pipe{fds[0], fds[1]};
}

// An err below zero leaves the child's stderr inherited from this process. posix_spawn, unlike
// posix_spawnp, uses argv[0] as a path without searching PATH.
pid_t spawn_with(const std::vector<std::string>& argv, int in, int out, int err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    std::vector<char*> args;
    // posix_spawn takes non-const pointers but does not modify the strings; the pointers stay
    // valid while argv lives.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

// For example, a normal exit 3 gives 3, death by SIGKILL (9) gives 137 and death by SIGTERM (15)
// gives 143. Any other state gives -1.
int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

// In merged mode, out.write goes to both fd 1 and fd 2. The parent then closes its copies of the
// child's ends, so the child sees end of input after close_stdin and read_line sees end of file
// once the child exits.
Child Child::spawn(const std::vector<std::string>& argv, ChildStderr stderr_mode) {
    const Pipe in = make_pipe();
    const Pipe out = make_pipe();
    const pid_t pid = spawn_with(argv, in.read, out.write,
                                 stderr_mode == ChildStderr::merged_into_stdout ? out.write : -1);
    ::close(in.read);
    ::close(out.write);
    return Child(pid, in.write, out.read);
}

// The moved-from object gets -1 in each field, so its destructor neither closes these descriptors
// nor kills the process.
Child::Child(Child&& other) noexcept
    : m_pid(other.m_pid),
      m_stdin(other.m_stdin),
      m_stdout(other.m_stdout),
      m_buffer(std::move(other.m_buffer)),
      m_status(other.m_status) {
    other.m_pid = -1;
    other.m_stdin = -1;
    other.m_stdout = -1;
}

// Closes both pipe ends. A process whose status wait has not yet recorded is killed with SIGKILL
// and reaped, so no test leaves a running child or a zombie.
Child::~Child() {
    close_stdin();
    if (m_stdout >= 0) ::close(m_stdout);
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

// m_buffer keeps the bytes after the last returned line, so a line that is already complete is
// returned without reading again. The deadline is absolute, so several partial reads share one
// budget. If end of file arrives after a partial line, that partial line is never returned.
std::optional<std::string> Child::read_line(std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (const auto end = m_buffer.find('\n'); end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_stdout < 0) return std::nullopt;
        pollfd ready{m_stdout, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, which checks the buffer and
        // recomputes the time left.
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t got = ::read(m_stdout, chunk, sizeof chunk);
        if (got <= 0) return std::nullopt;
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

void Child::write_line(const std::string& line) {
    const std::string text = line + "\n";
    // Does nothing after close_stdin. The (void)! discards a result the compiler would otherwise
    // warn about ignoring.
    if (m_stdin >= 0) (void)!::write(m_stdin, text.data(), text.size());
}

// Can be called more than once; the -1 keeps later calls and the destructor from closing a reused
// descriptor.
void Child::close_stdin() {
    if (m_stdin >= 0) ::close(m_stdin);
    m_stdin = -1;
}

// No signal is sent once wait has recorded a status, since the pid may by then belong to another
// process.
void Child::kill(int signal) {
    if (m_pid > 0 && !m_status) ::kill(m_pid, signal);
}

// Polls waitpid without blocking every 5 ms until the deadline and caches the decoded status, so
// later calls return it directly. A waitpid error also returns nullopt.
std::optional<int> Child::wait(std::chrono::milliseconds deadline) {
    if (m_status) return m_status;
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_status = decode_status(status);
            return m_status;
        }
        if (done < 0 || std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

// The child's stdin is closed right after the write, so the program sees end of input before any
// output is read.
RunOutput run(const std::vector<std::string>& argv, const std::string& input,
              std::chrono::milliseconds deadline) {
    const Pipe in = make_pipe();
    const Pipe out = make_pipe();
    const Pipe err = make_pipe();
    const pid_t pid = spawn_with(argv, in.read, out.write, err.write);
    ::close(in.read);
    ::close(out.write);
    ::close(err.write);
    (void)!::write(in.write, input.data(), input.size());
    ::close(in.write);

    RunOutput result;
    const auto until = std::chrono::steady_clock::now() + deadline;
    // The 50 ms poll timeout lets the loop check the deadline even while both streams stay silent.
    pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_streams = 2;
    while (open_streams > 0 && std::chrono::steady_clock::now() < until) {
        if (::poll(fds, 2, 50) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char chunk[4096];
            const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
            // End of file or a read error closes only that stream. The loop ends once both are
            // closed.
            if (got <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_streams;
            } else {
                sinks[i]->append(chunk, static_cast<std::size_t>(got));
            }
        }
    }
    for (pollfd& fd : fds) {
        if (fd.fd >= 0) ::close(fd.fd);
    }
    // Killing a process that is still holding its pipes open lets the blocking waitpid below
    // return; such a run reports -1.
    if (open_streams > 0) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = open_streams > 0 ? -1 : decode_status(status);
    return result;
}

}  // namespace tavrin_session::testing
