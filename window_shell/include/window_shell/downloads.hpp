#pragma once
// Where a file the page downloads (an export, a report) is saved: plain C++ and POSIX, so the
// rules are tested without a display; the GTK backend only wires the web view's download to them.
//
// A download goes into the user's download folder under the name the page suggested, made safe
// for the file system. An existing file is never replaced: the name gets " (1)", " (2)", … before
// its extension. The chosen file is created exclusively before anything is written, so two
// downloads of the same name at once never pick the same file either.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "window_shell/result.hpp"

namespace window_shell {

// The user's download folder as the desktop names it (`named`, may be absent or empty), else
// "Downloads" in `home`.
std::filesystem::path download_directory(const std::optional<std::string>& named,
                                         const std::string& home);

// A file name from a name a page suggested: no folder parts, no control characters, no leading
// dots or spaces (no hidden files), at most 200 bytes (cut at a character boundary, the
// extension kept); "download" when nothing is left.
std::string safe_download_name(std::string_view suggested);

// `name` with " (n)" before its extension: "report.csv" → "report (2).csv", "notes" → "notes (2)".
std::string numbered_download_name(std::string_view name, int n);

// Creates an empty file in `directory` (made when missing) for the download `name` (already
// safe), numbered when the name is taken; answers its path. Gives up after 9999 numbers.
Result<std::filesystem::path> claim_download_file(const std::filesystem::path& directory,
                                                  const std::string& name);

}  // namespace window_shell
