#include "tavrin_session/lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "posix_file.hpp"

namespace tavrin_session {

SessionLock::SessionLock(SessionLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

SessionLock& SessionLock::operator=(SessionLock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

SessionLock::~SessionLock() { release(); }

void SessionLock::release() noexcept {
    if (m_fd < 0) return;
    (void)::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

StoreResult<std::optional<SessionLock>> SessionLock::try_acquire() {
    return try_acquire_at(lock::lock_file());
}

StoreResult<std::optional<SessionLock>> SessionLock::try_acquire_at(
    const std::filesystem::path& lock_path) {
    if (auto made = posix::create_directories(lock_path.parent_path()); !made) {
        return failure(StoreError{std::move(made).error()});
    }
    posix::UniqueFd fd(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        return failure(StoreError{posix::describe_errno("cannot open", lock_path, errno)});
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return std::optional<SessionLock>{};
    }
    return std::optional<SessionLock>(SessionLock(fd.release()));
}

namespace lock {

std::filesystem::path lock_file() {
    return store::related_file(store::session_file(), k_lock_file_extension);
}

std::optional<SessionLock> acquire_with_timeout(std::chrono::milliseconds wait) {
    return acquire_with_timeout_at(lock_file(), wait);
}

std::optional<SessionLock> acquire_with_timeout_at(const std::filesystem::path& lock_path,
                                                   std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (auto attempt = SessionLock::try_acquire_at(lock_path); attempt && attempt->has_value()) {
            return std::move(attempt).value();
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(k_retry_step);
    }
}

}  // namespace lock
}  // namespace tavrin_session
