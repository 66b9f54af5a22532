#include "tavrin_session/lock.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>

#include "posix_file.hpp"

namespace tavrin_session {
namespace {

StoreResult<posix::UniqueFd> open_lock_file(const std::filesystem::path& lock_path) {
    if (auto made = posix::create_directories(lock_path.parent_path()); !made) {
        return failure(StoreError{std::move(made).error()});
    }
    posix::UniqueFd fd(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        return failure(StoreError{posix::describe_errno("cannot open", lock_path, errno)});
    }
    return fd;
}

bool try_lock(const posix::UniqueFd& fd) {
    return ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
}

// Wakes a waiter as soon as any process closes the lock file, which a holder does right after
// unlocking it. Without it a waiter only looks every 50 ms, and a process that writes in a tight
// loop re-takes the lock every time before the others look: they starve. The 50 ms step stays
// the longest pause, so nothing depends on other processes closing the file this way.
//
// One inotify instance per thread, kept for the thread's life: closing an inotify descriptor
// waits for the kernel to quiesce and can take milliseconds, which must not happen while the
// lock is held, nor on every contended attempt.
class ReleaseWakeup {
  public:
    static ReleaseWakeup& for_this_thread() {
        thread_local ReleaseWakeup wakeup;
        return wakeup;
    }

    // Starts watching the lock file; false when the system offers no way to.
    bool watch(const std::filesystem::path& lock_path) {
        if (!m_fd.valid()) return false;
        drain();  // closes seen by earlier waits are stale now
        return ::inotify_add_watch(m_fd.get(), lock_path.c_str(),
                                   IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) >= 0;
    }

    // Waits up to `step`, returning early when the lock file was closed meanwhile.
    void wait(std::chrono::milliseconds step) {
        pollfd ready{m_fd.get(), POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(step.count())) > 0) drain();
    }

  private:
    ReleaseWakeup() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

    void drain() {
        std::array<char, 4096> events{};
        while (::read(m_fd.get(), events.data(), events.size()) > 0) {
        }
    }

    posix::UniqueFd m_fd;
};

}  // namespace

SessionLock::SessionLock(SessionLock&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

SessionLock& SessionLock::operator=(SessionLock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

SessionLock::~SessionLock() {
    release();
}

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
    auto fd = open_lock_file(lock_path);
    if (!fd) return failure(std::move(fd).error());
    if (!try_lock(*fd)) return std::optional<SessionLock>{};  // the file is closed here
    return std::optional<SessionLock>(SessionLock(fd->release()));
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
    // The file stays open between attempts: closing it after each refusal would wake every
    // other waiter, and they would wake each other in turn for as long as the lock is held.
    posix::UniqueFd fd;
    bool watching = false;
    for (;;) {
        if (!fd.valid()) {
            if (auto opened = open_lock_file(lock_path)) fd = std::move(opened).value();
        }
        if (fd.valid() && try_lock(fd)) return SessionLock(fd.release());
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        if (!watching && fd.valid()) {
            watching = ReleaseWakeup::for_this_thread().watch(lock_path);
            // Try once more at once: a release between the refusal and the watch left no trace.
            if (watching) continue;
        }
        if (watching) {
            ReleaseWakeup::for_this_thread().wait(k_retry_step);
        } else {
            std::this_thread::sleep_for(k_retry_step);
        }
    }
}

}  // namespace lock
}  // namespace tavrin_session
