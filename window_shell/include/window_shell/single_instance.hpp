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
result<std::filesystem::path> runtime_directory();

struct launch_message {
    std::vector<std::string> args;
    std::string working_directory;
};

std::string encode_launch_message(const launch_message& message);
// Anything but a well-formed message answers a failure; such input is dropped by the listener.
result<launch_message> decode_launch_message(std::string_view text);

class single_instance {
public:
    enum class role { primary, secondary };

    single_instance(const single_instance&) = delete;
    single_instance& operator=(const single_instance&) = delete;
    ~single_instance();

    // Takes the lock for `identifier` in `directory`, or finds another process holding it.
    static result<std::unique_ptr<single_instance>> claim(const std::filesystem::path& directory,
                                                          const std::string& identifier);

    role current_role() const { return m_role; }
    const std::filesystem::path& socket_path() const { return m_socket_path; }

    // Secondary: hands the launch to the primary (retrying while it starts up).
    result<void> forward(const launch_message& message) const;

    // Primary: accepts launches on a background thread and passes each well-formed one to
    // `on_launch` (on that thread). Garbage and oversized messages are dropped.
    result<void> listen(std::function<void(launch_message)> on_launch);

private:
    single_instance() = default;
    void serve();

    role m_role = role::secondary;
    std::filesystem::path m_socket_path;
    int m_lock_fd = -1;
    int m_listen_fd = -1;
    int m_wake_pipe[2] = {-1, -1};
    std::function<void(launch_message)> m_on_launch;
    std::thread m_thread;
};

}  // namespace window_shell
