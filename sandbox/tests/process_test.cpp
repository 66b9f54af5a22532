// The program itself: its start line, its answers, and a clean stop on SIGTERM.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "support.hpp"

namespace sandbox::testing {
namespace {

// Owns a spawned child and the read end of its output pipe. If the child is still unreaped when
// the test ends, even by a failed assert, the destructor kills and reaps it. wait_exit sets pid to
// -1 after reaping, so the destructor then skips the kill.
struct Child {
    pid_t pid = -1;
    int out = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
};

// Forks the sandbox executable with `args`. In the child, both stdout and stderr go into the pipe.
// If execv fails, the child exits with 127 without running gtest's exit handlers.
void spawn(Child& c, std::vector<std::string> args) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    c.pid = fork();
    ASSERT_GE(c.pid, 0);
    if (c.pid == 0) {
        dup2(pipe_fds[1], 1);
        dup2(pipe_fds[1], 2);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        std::vector<char*> argv;
        // `args` is taken by value, so prepending the executable path as argv[0] changes only this
        // copy. The char pointers stay valid because execv does not return on success.
        args.insert(args.begin(), TAVRIN_SANDBOX_EXECUTABLE);
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent drops its copy of the write end. Otherwise the pipe would keep a writer after the
    // child exits, and read would never see end of file.
    close(pipe_fds[1]);
    c.out = pipe_fds[0];
}

// Reads the child's output until `pattern` matches or the deadline passes.
std::string read_until(int fd, const std::regex& pattern, std::chrono::seconds limit) {
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The pattern is rechecked against everything gathered so far, so a match split across two
    // reads is still found. Each poll waits at most 100 ms, so the deadline is checked at least
    // ten times a second.
    while (!std::regex_search(text, pattern) && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[512];
        auto n = read(fd, buffer, sizeof buffer);
        // Zero means end of file, usually because the child exited, and a negative value means an
        // error. Either ends the wait and returns what was read.
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Polls every 20 ms without blocking. Returns the exit code, or 128 plus the signal number for a
// signal death (SIGKILL gives 137), or -1 if the limit passes.
int wait_exit(pid_t& pid, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        usleep(20'000);
    }
    return -1;
}

// Port 0 lets the system choose a free port, and the real port is parsed from the "listening on"
// line. The certificate file name includes this test's process id, so parallel runs do not share a
// file.
TEST(program, StartsOnAFreePortAnswersAndStopsOnSigterm) {
    Child c;
    const std::string certificate =
        (std::filesystem::temp_directory_path() /
         ("tavrin-sandbox-uploads-" + std::to_string(::getpid()) + ".pem"))
            .string();
    spawn(c, {"--port", "0", "--db", ":memory:", "--seed", "demo", "--upload-certificate",
              certificate});
    std::smatch m;
    std::string out = read_until(c.out, std::regex(R"(listening on http://127\.0\.0\.1:(\d+))"),
                                 std::chrono::seconds(20));
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(listening on http://127\.0\.0\.1:(\d+))")))
        << out;
    EXPECT_NE(out.find("company \"tavrin-demo\", user \"operator\""), std::string::npos) << out;
    int port = std::stoi(m[1]);
    // The upload listener is announced before the service counts as started, and speaks TLS.
    std::smatch uploads;
    ASSERT_TRUE(
        std::regex_search(out, uploads, std::regex(R"(uploads on https://127\.0\.0\.1:(\d+))")))
        << out;
    // The certificate written out is the one served: a client that trusts only that file and
    // checks the host name gets through.
    httplib::SSLClient storage("127.0.0.1", std::stoi(uploads[1]));
    storage.set_ca_cert_path(certificate.c_str());
    storage.enable_server_certificate_verification(true);
    storage.set_read_timeout(5);
    // A well-formed but unknown upload id must come back as 404. That answer can only arrive once
    // the TLS handshake and certificate verification have succeeded.
    auto unknown = storage.Get("/upload/0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);

    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(5);
    auto login = client.Post(
        "/api/v1/auth/headless-login",
        R"({"companyName":"tavrin-demo","username":"operator","password":"Demo@2026","productId":"ads"})",
        "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    // The sandbox reset route must not exist in the started program.
    auto control = client.Post("/__sandbox/reset", "", "application/json");
    ASSERT_TRUE(control);
    EXPECT_EQ(control->status, 404);

    // SIGTERM must end the program with exit code 0 within ten seconds.
    ASSERT_EQ(kill(c.pid, SIGTERM), 0);
    EXPECT_EQ(wait_exit(c.pid, std::chrono::seconds(10)), 0);
    std::filesystem::remove(certificate);
}

// An unknown --seed value prints the usage line and the reason, then exits with code 2.
TEST(program, RefusesBadOptionsWithUsage) {
    Child c;
    spawn(c, {"--seed", "gigantic"});
    std::string out =
        read_until(c.out, std::regex("usage: tavrin-sandbox"), std::chrono::seconds(10));
    EXPECT_NE(out.find("--seed expects demo or large"), std::string::npos) << out;
    EXPECT_EQ(wait_exit(c.pid, std::chrono::seconds(10)), 2);
}

}  // namespace
}  // namespace sandbox::testing
