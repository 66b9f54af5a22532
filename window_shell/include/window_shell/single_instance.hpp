#pragma once
// Single instance without a message bus: the first process holds an advisory lock and listens
// on a Unix-domain socket in the per-user runtime directory; a later start finds the lock taken,
// sends its argument list and working directory over the socket and ends.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "window_shell/result.hpp"

namespace window_shell {

// $XDG_RUNTIME_DIR when set and absolute, else a private directory under /tmp for this user.
Result<std::filesystem::path> runtime_directory();

struct LaunchMessage {
    std::vector<std::string> args;
    std::string working_directory;
};

std::string encode_launch_message(const LaunchMessage& message);
// Anything but a well-formed message answers a failure; such input is dropped by the listener.
Result<LaunchMessage> decode_launch_message(std::string_view text);

class SingleInstance {
  public:
    enum class Role { primary, secondary };

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // Takes the lock for `identifier` in `directory`, or finds another process holding it.
    static Result<std::unique_ptr<SingleInstance>> claim(const std::filesystem::path& directory,
                                                         const std::string& identifier);

    Role current_role() const { return m_role; }
    const std::filesystem::path& socket_path() const { return m_socket_path; }

    // Secondary: hands the launch to the primary (retrying while it starts up).
    Result<void> forward(const LaunchMessage& message) const;

    // Primary: accepts launches on a background thread and passes each well-formed one to
    // `on_launch` (on that thread). Garbage and oversized messages are dropped.
    Result<void> listen(std::function<void(LaunchMessage)> on_launch);

  private:
    SingleInstance() = default;
    void serve();

    Role m_role = Role::secondary;
    std::filesystem::path m_socket_path;
    int m_lock_fd = -1;
    int m_listen_fd = -1;
    int m_wake_pipe[2] = {-1, -1};
    std::function<void(LaunchMessage)> m_on_launch;
    std::thread m_thread;
};

}  // namespace window_shell
