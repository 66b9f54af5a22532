#pragma once

// The three session commands the UI invokes. Each takes the command's named arguments as one JSON
// object and answers a JSON value or an error string, so the host's command transport can call
// them unchanged:
//
//   read_session_credential   -> SessionReadView object, or null          (never fails)
//   write_session_credential  -> null | "session lock busy" | "session changed" | "session io: …"
//   clear_session_credential  -> null | "session lock busy" | marker write failure | "session io:
//   …"
//
// None of them emits events: other apps' changes (and this process's own writes) reach the UI
// through the session watcher (watch.hpp), whose events_for() names what the host emits.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrin_session/fields.hpp"
#include "tavrin_session/lock.hpp"
#include "tavrin_session/result.hpp"
#include "tavrin_session/store.hpp"

namespace tavrin_session {

// What the UI believes is stored; a write is refused with "session changed" when it is wrong.
// Absent and null members are the same.
struct SessionWriteGuard {
    std::optional<std::string> access_token;
    std::optional<std::string> refresh_token;
    std::optional<std::string> user_key;
    std::optional<std::int64_t> updated_at;

    bool operator==(const SessionWriteGuard&) const = default;
};

// The validated arguments of write_session_credential. The session's updatedAt is stamped when
// the command runs.
struct WriteRequest {
    Session session;
    std::optional<SessionWriteGuard> expected;
};

namespace ipc {

// Results keep their members in the documented order, hence ordered_json.
using CommandResult = Result<nlohmann::ordered_json, std::string>;

inline constexpr std::string_view k_read_command = "read_session_credential";
inline constexpr std::string_view k_write_command = "write_session_credential";
inline constexpr std::string_view k_clear_command = "clear_session_credential";

inline constexpr std::string_view k_lock_busy = "session lock busy";
inline constexpr std::string_view k_session_changed = "session changed";
inline constexpr std::string_view k_io_error_prefix = "session io: ";
inline constexpr std::string_view k_logout_writer = "logout";
inline constexpr std::string_view k_logout_marker_extension = "logout";
inline constexpr std::string_view k_audit_log_extension = "audit.jsonl";

struct CommandOptions {
    // How long a writing command waits for the session lock before answering "session lock busy".
    std::chrono::milliseconds lock_wait = lock::k_command_wait;
};

CommandResult read_session_credential(const nlohmann::json& args);
CommandResult write_session_credential(const nlohmann::json& args);
CommandResult write_session_credential(const nlohmann::json& args, const CommandOptions& options);
CommandResult clear_session_credential(const nlohmann::json& args);
CommandResult clear_session_credential(const nlohmann::json& args, const CommandOptions& options);

// The command table, for a dispatcher that matches names exactly.
struct Command {
    std::string_view name;
    CommandResult (*run)(const nlohmann::json& args);
};
std::span<const Command> commands();
const Command* find_command(std::string_view name);

// The pieces the commands are made of.

// Checks the argument shape: required keys present, JSON types right, expiresAt an integer that
// fits 64 bits. The error names the offending key, worded by `arguments` (or by `guard` for the
// members of "expectedSession"); without wordings, in the session library's own words.
Result<WriteRequest, std::string> parse_write_arguments(const nlohmann::json& args);
Result<WriteRequest, std::string> parse_write_arguments(const nlohmann::json& args,
                                                        const fields::Wording& arguments,
                                                        const fields::Wording& guard);

enum class LogoutMarker { absent, present };

// Whether a write guarded by `expected` may replace what is stored.
bool guard_accepts(const SessionWriteGuard& expected, const std::optional<Session>& stored,
                   LogoutMarker marker);

// SessionReadView of a stored session, and the view after a sign-out.
nlohmann::ordered_json read_view_of(const Session& session);
nlohmann::ordered_json logged_out_view();

// "tavrin-session.logout" and "tavrin-session.audit.jsonl" in the runtime directory.
std::filesystem::path logout_marker_file();
std::filesystem::path audit_log_file();

// Milliseconds since the Unix epoch, 0 when the clock is before it.
std::int64_t now_millis();

}  // namespace ipc
}  // namespace tavrin_session
