#pragma once

// The cross-process session lock: an exclusive advisory whole-file lock on "tavrin-session.lock"
// in the runtime directory. Every writer of the shared session files holds it for one command.
// The lock belongs to the open file, so two threads of one process exclude each other too.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "tavrin_session/store.hpp"

namespace tavrin_session {

class SessionLock;

namespace lock {
std::optional<SessionLock> acquire_with_timeout_at(const std::filesystem::path& lock_path,
                                                   std::chrono::milliseconds wait);
}  // namespace lock

class SessionLock {
  public:
    SessionLock(SessionLock&& other) noexcept;
    SessionLock& operator=(SessionLock&& other) noexcept;
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;
    // Releases: unlocks (ignoring failure), then closes. The lock file itself is never deleted.
    ~SessionLock();

    // One attempt without waiting: the lock, none when another open file holds it, or an error
    // when the directory or lock file cannot be created or opened.
    static StoreResult<std::optional<SessionLock>> try_acquire();
    static StoreResult<std::optional<SessionLock>> try_acquire_at(
        const std::filesystem::path& lock_path);

    void release() noexcept;

  private:
    friend std::optional<SessionLock> lock::acquire_with_timeout_at(const std::filesystem::path&,
                                                                    std::chrono::milliseconds);
    explicit SessionLock(int fd) noexcept : m_fd(fd) {}
    int m_fd = -1;
};

namespace lock {

inline constexpr std::string_view k_lock_file_extension = "lock";
inline constexpr std::chrono::milliseconds k_retry_step{50};
// The wait every session command uses.
inline constexpr std::chrono::milliseconds k_command_wait{5000};

// "tavrin-session.lock" in the runtime directory.
std::filesystem::path lock_file();

// Tries at once, then again every 50 ms, or sooner when a holder closes the lock file, until the
// wait has passed; at least one attempt is made. None means busy; errors while trying count as
// not acquired.
std::optional<SessionLock> acquire_with_timeout(std::chrono::milliseconds wait);
std::optional<SessionLock> acquire_with_timeout_at(const std::filesystem::path& lock_path,
                                                   std::chrono::milliseconds wait);

}  // namespace lock
}  // namespace tavrin_session
