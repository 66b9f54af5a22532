#include "window_shell/downloads.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace window_shell {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t k_max_name_bytes = 200;  // leaves room for " (9999)" under the 255 limit
constexpr int k_max_number = 9999;

// Where the extension starts ("report.csv" → 6); npos for none. A leading dot is not one.
std::size_t extension_at(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

bool is_utf8_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first `bytes` bytes of `text`, shortened further so no character is cut in half.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
    if (bytes >= text.size()) return text;
    while (bytes > 0 && is_utf8_continuation(text[bytes])) --bytes;
    return text.substr(0, bytes);
}

}  // namespace

fs::path download_directory(const std::optional<std::string>& named, const std::string& home) {
    if (named && !named->empty()) return fs::path(*named);
    return fs::path(home) / "Downloads";
}

std::string safe_download_name(std::string_view suggested) {
    // Only the last part of a path: a page never chooses the folder.
    if (const auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos) {
        suggested.remove_prefix(slash + 1);
    }
    std::string name;
    name.reserve(suggested.size());
    for (const char c : suggested) {
        const auto byte = static_cast<unsigned char>(c);
        name.push_back(byte < 0x20 || byte == 0x7F ? '_' : c);
    }
    const auto first = name.find_first_not_of(". \t");
    name.erase(0, first == std::string::npos ? name.size() : first);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    if (name.empty()) return "download";
    if (name.size() <= k_max_name_bytes) return name;

    const auto ext_at = extension_at(name);
    const std::string_view extension = ext_at != std::string::npos && name.size() - ext_at <= 16
                                           ? std::string_view(name).substr(ext_at)
                                           : std::string_view();
    const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
    return std::string(utf8_prefix(stem, k_max_name_bytes - extension.size())) +
           std::string(extension);
}

std::string numbered_download_name(std::string_view name, int n) {
    const auto ext_at = extension_at(name);
    const std::string_view stem = name.substr(0, ext_at);
    const std::string_view extension =
        ext_at == std::string_view::npos ? std::string_view() : name.substr(ext_at);
    return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
}

Result<fs::path> claim_download_file(const fs::path& directory, const std::string& name) {
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) {
        return failure("cannot create the download folder " + directory.string() + ": " +
                       error.message());
    }
    for (int n = 0; n <= k_max_number; ++n) {
        const fs::path candidate = directory / (n == 0 ? name : numbered_download_name(name, n));
        // Exclusive creation claims the name: an existing file (or one another download just
        // took) answers EEXIST and is left alone.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) {
            return failure("cannot create " + candidate.string() + ": " + std::strerror(errno));
        }
    }
    return failure("too many files named like " + name + " in " + directory.string());
}

}  // namespace window_shell
