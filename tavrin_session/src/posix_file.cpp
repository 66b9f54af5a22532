/*
 * Wraps POSIX descriptor and file calls so callers get a Result holding a readable message instead
 * of checking errno themselves. UniqueFd owns one descriptor and closes it on destruction or
 * reset, while its close() reports the close error. read_whole_file, write_all and sync_file retry
 * calls interrupted by a signal and build their messages through describe_errno. sync_directory
 * opens the directory and reuses sync_file on it, and create_directories turns the std::filesystem
 * error code into the same string form.
 */
#include "posix_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tavrin_session::posix {

// Self-assignment is skipped because reset would close the descriptor that release is about to
// hand back, leaving the object with -1.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        reset();
        m_fd = other.release();
    }
    return *this;
}

// Gives up ownership without closing; the object then holds -1, so its destructor and reset do
// nothing.
int UniqueFd::release() noexcept {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

// A failing close is ignored here; callers that must see it use close() instead.
void UniqueFd::reset() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// Releasing first means the object no longer owns the descriptor even when close fails, so close
// is never tried twice; EINTR from close counts as success.
Result<void, std::string> UniqueFd::close() {
    const int fd = release();
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
        return failure(std::string(std::strerror(errno)));
    }
    return {};
}

// Example: action "cannot open", path /tmp/x and ENOENT give "cannot open /tmp/x: " followed by
// strerror's message for ENOENT.
std::string describe_errno(std::string_view action, const std::filesystem::path& path, int error) {
    std::string text(action);
    text += ' ';
    text += path.string();
    text += ": ";
    text += std::strerror(error);
    return text;
}

Result<std::string, std::string> read_whole_file(const std::filesystem::path& path,
                                                 std::size_t limit) {
    // O_NONBLOCK keeps a FIFO planted at the path from hanging the reader; it has no effect on
    // regular files.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) {
        return failure(describe_errno("cannot open", path, errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return failure(describe_errno("cannot inspect", path, errno));
    }
    // Directories get EISDIR's message so they read like any system error; FIFOs, devices and
    // sockets get the plain message below.
    if (S_ISDIR(info.st_mode)) {
        return failure(describe_errno("cannot read", path, EISDIR));
    }
    if (!S_ISREG(info.st_mode)) {
        return failure("cannot read " + path.string() + ": not a regular file");
    }
    const auto too_large = [&] {
        return failure("cannot read " + path.string() + ": larger than " + std::to_string(limit) +
                       " bytes");
    };
    // Refuses an oversized file before anything is allocated; a limit of 0 admits only an empty
    // file.
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        return too_large();
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return failure(describe_errno("cannot read", path, errno));
        }
        // read returns 0 at end of file; until then the loop reads in chunks of the 16384-byte
        // buffer.
        if (got == 0) break;
        // The file may grow between fstat and read; the limit holds for what is actually read.
        if (text.size() + static_cast<std::size_t>(got) > limit) {
            return too_large();
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

Result<void, std::string> write_all(int fd, std::string_view data,
                                    const std::filesystem::path& path) {
    while (!data.empty()) {
        const ssize_t wrote = ::write(fd, data.data(), data.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return failure(describe_errno("cannot write", path, errno));
        }
        // A zero-byte write with data left would loop forever, so it is reported as a failure
        // instead.
        if (wrote == 0) {
            return failure("cannot write " + path.string() + ": failed to write whole buffer");
        }
        // Short writes are normal; dropping the written prefix lets the next write continue where
        // this one stopped.
        data.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return {};
}

Result<void, std::string> sync_file(int fd, const std::filesystem::path& path) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return failure(describe_errno("cannot flush", path, errno));
    }
    return {};
}

Result<void, std::string> sync_directory(const std::filesystem::path& dir) {
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return failure(describe_errno("cannot open", dir, errno));
    return sync_file(fd.get(), dir);
}

Result<void, std::string> create_directories(const std::filesystem::path& dir) {
    // An empty path is treated as nothing to create and succeeds.
    if (dir.empty()) return {};
    std::error_code error;
    // The error_code overload does not throw, and a directory that already exists is not an error.
    std::filesystem::create_directories(dir, error);
    if (error) {
        return failure("cannot create directory " + dir.string() + ": " + error.message());
    }
    return {};
}

}  // namespace tavrin_session::posix
