#pragma once

// The shared session file: where it lives, its exact on-disk form, and how it is read, written
// atomically and cleared. Other desktop apps of the platform read and write the same files, so
// every name, format and permission here is an inter-process contract.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin_session/result.hpp"

namespace tavrin_session {

// The record of the session file. Members appear on disk in declaration order.
struct Session {
    std::uint32_t version = 1;
    std::string access_token;
    std::string refresh_token;
    std::optional<std::string> id_token;
    std::int64_t expires_at = 0;
    std::optional<std::string> org_id;
    std::optional<std::string> user_key;
    std::vector<std::string> scopes;
    std::int64_t updated_at = 0;
    std::string updated_by;

    bool operator==(const Session&) const = default;
};

// A failed file operation or parse, with the system's (or parser's) message.
struct StoreError {
    std::string message;
};

template <class T>
using StoreResult = Result<T, StoreError>;

namespace store {

inline constexpr std::string_view k_runtime_dir_env = "TAVRIN_SESSION_RUNTIME_DIR";
inline constexpr std::string_view k_session_file_name = "tavrin-session.json";
inline constexpr std::string_view k_legacy_user_key = "__legacy__";

// A session file larger than this is not a session anyone wrote; it reads as invalid instead of
// being loaded into memory.
inline constexpr std::size_t k_max_session_file_bytes = std::size_t{4} * 1024 * 1024;

// The runtime directory, chosen afresh on every call: the environment variable's value unchanged
// (an empty value means the working directory), else <home>/.tavrin/runtime, else
// ./.tavrin/runtime.
std::filesystem::path runtime_dir();

// "tavrin-session.json" in the runtime directory.
std::filesystem::path session_file();

// A file that belongs to a session file: its name with the extension replaced, e.g. "lock",
// "logout", "audit.jsonl" or "tmp.<pid>".
std::filesystem::path related_file(const std::filesystem::path& session_path,
                                   std::string_view extension);

// The identity of a session: userKey if set, else ":" + orgId if set, else "__legacy__".
std::string user_key_of(const Session& session);

// The exact on-disk text: two-space pretty JSON, members in record order, absent optionals left
// out, scopes always present, no trailing newline. Fails only for strings that are not UTF-8.
Result<std::string, StoreError> serialize(const Session& session);

// Parses the text of a session file. Unknown members are ignored; a missing required member or
// a member of the wrong type makes the whole text invalid.
StoreResult<Session> parse(std::string_view text);

StoreResult<Session> read_from(const std::filesystem::path& path);

// The stored session, or none when the file is missing, unreadable or invalid.
std::optional<Session> read();

// Writes atomically (temporary file, then rename) unless the stored session belongs to the same
// user and would not be improved: a write never shortens a user's expiry, and other tokens must
// expire strictly later. A skipped write is a success. The caller must hold the session lock.
Result<void, StoreError> write_to(const std::filesystem::path& path, const Session& session);
Result<void, StoreError> write_unlocked(const Session& session);

// Removes the session file; a file that is already gone counts as success.
Result<void, StoreError> clear_at(const std::filesystem::path& path);
Result<void, StoreError> clear();

}  // namespace store
}  // namespace tavrin_session
