/*
 * Lets one process per identifier be primary: claim takes an exclusive flock on
 * "<identifier>.lock" and has the holder listen on the Unix socket "<identifier>.sock". Later
 * processes become secondary and use forward to send their arguments and working directory as a
 * JSON LaunchMessage. listen starts a thread running serve, which accepts same-user connections,
 * reads each to end of stream, decodes it and hands it to the callback. The destructor wakes serve
 * through a pipe, joins it, removes the socket and only then drops the lock.
 */
#include "window_shell/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

namespace window_shell {

namespace {

// Caps on one launch message: at most 1 MiB of data, up to 2 s of waiting per read, and forward
// retries every 50 ms for up to 3 s, about 60 attempts.
constexpr std::size_t max_message_bytes = 1 << 20;
constexpr int read_timeout_ms = 2000;
constexpr auto forward_patience = std::chrono::seconds(3);
constexpr auto forward_step = std::chrono::milliseconds(50);

// Reads errno, so it has to be called right after the failing system call.
std::string system_error(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Owns a file descriptor for the length of a scope.
struct FdOwner {
    int fd;
    ~FdOwner() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The path plus its terminating NUL must fit in sun_path, hence >= rather than >.
    if (text.size() >= sizeof(address.sun_path)) {
        return failure("single-instance socket path too long: " + text);
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a peer that has gone away into an error return instead of a SIGPIPE
        // that would end the process; short sends loop over the rest.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads until the peer closes; gives up on silence, errors or too much data.
std::optional<std::string> read_message(int fd) {
    std::string data;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, read_timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        // End of stream is the only way a message completes; forward's FdOwner closes the
        // connection after writing.
        if (n == 0) return data;
        data.append(buffer, static_cast<std::size_t>(n));
        if (data.size() > max_message_bytes) return std::nullopt;
    }
}

}  // namespace

Result<std::filesystem::path> runtime_directory() {
    // Only an absolute XDG_RUNTIME_DIR is used; a relative or empty value falls through to the
    // /tmp fallback.
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg);
    }
    // No per-user runtime directory: make a private one and insist it is ours alone.
    const std::filesystem::path dir = "/tmp/tavrin-runtime-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return failure(system_error("cannot create " + dir.string()));
    }
    struct stat info {};
    // lstat, not stat, so a symlink at this path fails the directory check instead of being
    // followed. A directory owned by another user, or with any group or other permission bits, is
    // refused too.
    if (::lstat(dir.c_str(), &info) != 0)
        return failure(system_error("cannot inspect " + dir.string()));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0077) != 0) {
        return failure(dir.string() + " is not a private directory of this user");
    }
    return dir;
}

std::string encode_launch_message(const LaunchMessage& message) {
    nlohmann::json out = {{"args", message.args}, {"cwd", message.working_directory}};
    // Compact output; error_handler_t::replace swaps invalid UTF-8 in arguments for replacement
    // characters instead of throwing.
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<LaunchMessage> decode_launch_message(std::string_view text) {
    // With exceptions off, bad JSON yields a discarded value, which is not an object and so fails
    // the next check.
    const auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return failure("launch message is not a JSON object");
    const auto args = parsed.find("args");
    const auto cwd = parsed.find("cwd");
    if (args == parsed.end() || !args->is_array() || cwd == parsed.end() || !cwd->is_string()) {
        return failure("launch message lacks args or cwd");
    }
    LaunchMessage message;
    for (const auto& arg : *args) {
        if (!arg.is_string()) return failure("launch message argument is not a string");
        message.args.push_back(arg.get<std::string>());
    }
    message.working_directory = cwd->get<std::string>();
    return message;
}

SingleInstance::~SingleInstance() {
    if (m_thread.joinable()) {
        const char wake = 1;
        (void)!::write(m_wake_pipe[1], &wake, 1);
        m_thread.join();
    }
    for (int fd : {m_listen_fd, m_wake_pipe[0], m_wake_pipe[1]}) {
        if (fd >= 0) ::close(fd);
    }
    // The socket file is removed while the lock is still held. Releasing the lock first would let
    // a new primary bind its own socket and then lose it to this unlink.
    if (m_role == Role::primary) ::unlink(m_socket_path.c_str());
    if (m_lock_fd >= 0) ::close(m_lock_fd);  // closing releases the lock
}

Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(
    const std::filesystem::path& directory, const std::string& identifier) {
    std::unique_ptr<SingleInstance> self(new SingleInstance());
    self->m_socket_path = directory / (identifier + ".sock");
    const std::filesystem::path lock_path = directory / (identifier + ".lock");

    FdOwner lock{::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)};
    if (lock.fd < 0) return failure(system_error("cannot open " + lock_path.string()));
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK, which is how a later
    // process learns it is secondary; any other error is a real failure. A secondary's lock
    // descriptor is closed by FdOwner on return.
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return failure(system_error("cannot lock " + lock_path.string()));
        self->m_role = Role::secondary;
        return self;
    }
    self->m_role = Role::primary;
    // From here on, returning a failure destroys self, whose destructor closes m_lock_fd and so
    // gives the lock back.
    self->m_lock_fd = lock.release();

    auto address = socket_address(self->m_socket_path);
    if (!address) return failure(address.error());
    // We hold the lock, so a socket file left here belongs to a process that has ended.
    ::unlink(self->m_socket_path.c_str());
    FdOwner listener{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (listener.fd < 0) return failure(system_error("cannot create the single-instance socket"));
    if (::bind(listener.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
        ::listen(listener.fd, 8) != 0) {
        return failure(system_error("cannot listen on " + self->m_socket_path.string()));
    }
    ::chmod(self->m_socket_path.c_str(), 0600);
    self->m_listen_fd = listener.release();
    return self;
}

Result<void> SingleInstance::forward(const LaunchMessage& message) const {
    auto address = socket_address(m_socket_path);
    if (!address) return failure(address.error());
    const std::string payload = encode_launch_message(message);
    // The primary may hold the lock but not be listening yet; give it a moment.
    const auto deadline = std::chrono::steady_clock::now() + forward_patience;
    for (;;) {
        FdOwner connection{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
        if (connection.fd < 0) return failure(system_error("cannot create a socket"));
        // Each attempt uses a fresh socket. connect fails while the socket file is absent or
        // nobody listens, and the loop then sleeps forward_step until the deadline.
        if (::connect(connection.fd, reinterpret_cast<const sockaddr*>(&*address),
                      sizeof(*address)) == 0) {
            if (!write_all(connection.fd, payload)) {
                return failure(system_error("cannot hand the launch to the running instance"));
            }
            return success();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return failure(
                system_error("the running instance does not answer on " + m_socket_path.string()));
        }
        std::this_thread::sleep_for(forward_step);
    }
}

Result<void> SingleInstance::listen(std::function<void(LaunchMessage)> on_launch) {
    if (m_role != Role::primary) return failure("only the first instance listens");
    // A second call is refused, so m_wake_pipe and m_on_launch are set once, before the thread
    // starts reading them.
    if (m_thread.joinable()) return failure("already listening");
    if (::pipe2(m_wake_pipe, O_CLOEXEC) != 0) return failure(system_error("cannot create a pipe"));
    m_on_launch = std::move(on_launch);
    m_thread = std::thread([this] { serve(); });
    return success();
}

void SingleInstance::serve() {
    for (;;) {
        pollfd fds[2] = {{m_listen_fd, POLLIN, 0}, {m_wake_pipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Any event on the wake pipe, which only the destructor writes, ends the thread even if a
        // connection is waiting.
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        FdOwner connection{::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC)};
        if (connection.fd < 0) continue;
        // Only processes of this user may hand over launches.
        ucred peer{};
        socklen_t length = sizeof peer;
        // SO_PEERCRED gives the uid of the connecting process; connections from other users are
        // closed unread by FdOwner.
        if (::getsockopt(connection.fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
            peer.uid != ::getuid()) {
            continue;
        }
        auto text = read_message(connection.fd);
        if (!text) continue;
        auto message = decode_launch_message(*text);
        if (!message) continue;  // garbage is dropped; the first process goes on
        // The callback runs on this listener thread, not on the caller of listen, and a slow
        // callback delays later launches.
        m_on_launch(std::move(*message));
    }
}

}  // namespace window_shell
