#pragma once

// Thin owners and helpers over POSIX file calls, so every descriptor is closed on every path and
// every failure carries the system's message.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "tavrin_session/result.hpp"

namespace tavrin_session::posix {

// Owns one open file descriptor.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    int release() noexcept;
    void reset() noexcept;
    // Closes now and reports a failure of close itself (the last chance to see a write error).
    Result<void, std::string> close();

  private:
    int m_fd = -1;
};

// "<action> <path>: <system message>" for the current errno value given.
std::string describe_errno(std::string_view action, const std::filesystem::path& path, int error);

// Reads a whole regular file, refusing anything larger than limit bytes. Never blocks on a FIFO.
Result<std::string, std::string> read_whole_file(const std::filesystem::path& path,
                                                 std::size_t limit);

// Writes all of data, retrying writes interrupted by a signal.
Result<void, std::string> write_all(int fd, std::string_view data,
                                    const std::filesystem::path& path);

// Flushes the file's data and metadata to the disk (fsync), retrying when interrupted.
Result<void, std::string> sync_file(int fd, const std::filesystem::path& path);

// Flushes the directory's entries (for a rename within it) to the disk.
Result<void, std::string> sync_directory(const std::filesystem::path& dir);

// Creates the directory and its missing ancestors (mode 0777 before the creation mask).
Result<void, std::string> create_directories(const std::filesystem::path& dir);

}  // namespace tavrin_session::posix
