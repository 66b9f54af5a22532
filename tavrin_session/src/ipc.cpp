/*
 * Implements the three session commands on top of the store, the session lock and a logout marker
 * file beside the session file. Reading takes no lock: it returns the stored session's view, else
 * the signed-out view when the marker exists, else null. Writing parses the arguments and stamps
 * updatedAt, then takes the lock, checks the optional guard against the stored file and the
 * marker, writes, and removes the marker. Clearing takes the lock, writes the marker, removes the
 * session file and appends an audit line. The lock is held by a local SessionLock and released
 * when the command returns.
 */
#include "tavrin_session/ipc.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "posix_file.hpp"
#include "tavrin_session/fields.hpp"

namespace tavrin_session::ipc {
namespace {

using nlohmann::json;

std::string io_error(const StoreError& error) {
    return std::string(k_io_error_prefix) + error.message;
}

// Every member is optional, and null counts as absent. Keys other than these four are not looked
// at.
Result<SessionWriteGuard, std::string> parse_guard(const json& object,
                                                   const fields::Wording& wording) {
    const fields::Decoder in(object, fields::Source::write_arguments, wording);
    SessionWriteGuard guard;
    guard.access_token = TAVRIN_TRY(in.optional_string("accessToken"));
    guard.refresh_token = TAVRIN_TRY(in.optional_string("refreshToken"));
    guard.user_key = TAVRIN_TRY(in.optional_string("userKey"));
    guard.updated_at = TAVRIN_TRY(in.optional_int64("updatedAt"));
    return guard;
}

LogoutMarker marker_state() {
    std::error_code error;
    const bool exists = std::filesystem::exists(logout_marker_file(), error);
    // When the marker's presence cannot be told, assume a sign-out: refusing a guarded write is
    // recoverable, resurrecting a signed-out session is not.
    return exists || error ? LogoutMarker::present : LogoutMarker::absent;
}

// readlink does not terminate the text, so one byte is kept free and the length it returns builds
// the string.
std::string process_name() {
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return "unknown";
    const std::filesystem::path exe(std::string(buffer.data(), static_cast<std::size_t>(length)));
    std::string name = exe.filename().string();
    return name.empty() ? "unknown" : name;
}

// This step is only attempted. A failed open or write is dropped, because the session is already
// cleared and the command still succeeds. The replace handler turns invalid UTF-8 in the process
// name into replacement characters instead of throwing. O_APPEND puts each newline-ended line at
// the end of the file.
void append_audit_line() {
    json line;  // std::map underneath: members come out in alphabetical order
    line["at"] = now_millis();
    line["event"] = "explicit_logout";
    line["pid"] = static_cast<std::int64_t>(::getpid());
    line["process"] = process_name();
    const std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    const std::filesystem::path path = audit_log_file();
    posix::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.valid()) return;
    (void)posix::write_all(fd.get(), text, path);
}

// The marker holds the sign-out time as decimal milliseconds, replacing any earlier content. The
// close result is checked because close can report a write that failed.
Result<void, std::string> write_logout_marker(std::int64_t at) {
    const std::filesystem::path path = logout_marker_file();
    posix::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid()) return failure(posix::describe_errno("cannot write", path, errno));
    if (auto wrote = posix::write_all(fd.get(), std::to_string(at), path); !wrote) {
        return failure(std::move(wrote).error());
    }
    if (auto closed = fd.close(); !closed) {
        return failure("cannot write " + path.string() + ": " + closed.error());
    }
    return {};
}

}  // namespace

std::int64_t now_millis() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    return millis < 0 ? 0 : static_cast<std::int64_t>(millis);
}

std::filesystem::path logout_marker_file() {
    return store::related_file(store::session_file(), k_logout_marker_extension);
}

std::filesystem::path audit_log_file() {
    return store::related_file(store::session_file(), k_audit_log_extension);
}

// Both wordings are built once on first use and name the command, e.g. "invalid arguments for
// write_session_credential (expectedSession): \"updatedAt\" must be an integer that fits 64 signed
// bits".
Result<WriteRequest, std::string> parse_write_arguments(const json& args) {
    if (!args.is_object()) {
        return failure("invalid arguments for " + std::string(k_write_command) +
                       ": expected an object of named arguments");
    }
    static const fields::Wording arguments = fields::argument_wording(std::string(k_write_command));
    static const fields::Wording guard =
        fields::argument_wording(std::string(k_write_command) + " (expectedSession)");
    return parse_write_arguments(args, arguments, guard);
}

Result<WriteRequest, std::string> parse_write_arguments(const json& args,
                                                        const fields::Wording& arguments,
                                                        const fields::Wording& guard) {
    WriteRequest request;
    request.session =
        TAVRIN_TRY(fields::decode_session(args, fields::Source::write_arguments, arguments));
    const fields::Decoder in(args, fields::Source::write_arguments, arguments);
    // A null expectedSession is not found in write arguments, so it means no guard.
    if (const json* expected = in.find("expectedSession"); expected != nullptr) {
        if (!expected->is_object()) {
            return failure(arguments.mistyped("expectedSession", "an object or null"));
        }
        request.expected = TAVRIN_TRY(parse_guard(*expected, guard));
    }
    return request;
}

// An empty guard means the UI believes nothing is stored, so it passes only with no session and no
// marker. Otherwise all four members must be given and match. A missing member compares unequal to
// a stored value. The marker is not consulted here. userKey is compared with the derived key, so a
// stored session with only orgId "o1" needs the guard userKey ":o1".
bool guard_accepts(const SessionWriteGuard& expected, const std::optional<Session>& stored,
                   LogoutMarker marker) {
    const bool all_absent = !expected.access_token && !expected.refresh_token &&
                            !expected.user_key && !expected.updated_at;
    if (all_absent) return !stored && marker == LogoutMarker::absent;
    if (!stored) return false;
    return expected.access_token == stored->access_token &&
           expected.refresh_token == stored->refresh_token &&
           expected.user_key == store::user_key_of(*stored) &&
           expected.updated_at == stored->updated_at;
}

// ordered_json keeps insertion order, which is the documented member order. Absent idToken and
// orgId become null, and userKey is always the derived key.
nlohmann::ordered_json read_view_of(const Session& session) {
    nlohmann::ordered_json view;
    view["loggedOut"] = false;
    view["accessToken"] = session.access_token;
    view["refreshToken"] = session.refresh_token;
    view["idToken"] = session.id_token ? nlohmann::ordered_json(*session.id_token) : nullptr;
    view["expiresAt"] = session.expires_at;
    view["orgId"] = session.org_id ? nlohmann::ordered_json(*session.org_id) : nullptr;
    view["userKey"] = store::user_key_of(session);
    view["scopes"] = session.scopes;
    view["updatedBy"] = session.updated_by;
    view["updatedAt"] = session.updated_at;
    return view;
}

// Built from a default Session: empty tokens, expiresAt and updatedAt 0, no scopes, updatedBy
// "logout". userKey is overwritten because the derived key of that empty session would be
// "__legacy__".
nlohmann::ordered_json logged_out_view() {
    Session none;
    none.updated_by = std::string(k_logout_writer);
    nlohmann::ordered_json view = read_view_of(none);
    view["loggedOut"] = true;
    view["userKey"] = "";
    return view;
}

CommandResult read_session_credential(const json& /*args*/) {
    // A readable stored session wins over the marker.
    if (const auto stored = store::read()) return read_view_of(*stored);
    if (marker_state() == LogoutMarker::present) return logged_out_view();
    return nlohmann::ordered_json(nullptr);
}

CommandResult write_session_credential(const json& args) {
    return write_session_credential(args, CommandOptions{});
}

CommandResult write_session_credential(const json& args, const CommandOptions& options) {
    auto request = parse_write_arguments(args);
    if (!request) return failure(std::move(request).error());
    Session& session = request->session;
    // Stamped before waiting for the lock: the time the UI asked, not the time it got through.
    session.updated_at = now_millis();

    // held keeps the lock until this function returns, so the guard check, the write and the
    // marker removal form one step against other writers.
    const auto held = lock::acquire_with_timeout(options.lock_wait);
    if (!held) return failure(std::string(k_lock_busy));

    if (request->expected) {
        std::optional<Session> stored;
        // A missing or invalid file counts as nothing stored.
        if (auto current = store::read_from(store::session_file()))
            stored = std::move(current).value();
        if (!guard_accepts(*request->expected, stored, marker_state())) {
            return failure(std::string(k_session_changed));
        }
    }
    // The store may skip a write that would not improve the same user's session. That is still
    // success, and the marker is still removed.
    if (auto wrote = store::write_unlocked(session); !wrote) {
        return failure(io_error(wrote.error()));
    }
    (void)::unlink(logout_marker_file().c_str());
    return nlohmann::ordered_json(nullptr);
}

CommandResult clear_session_credential(const json& args) {
    return clear_session_credential(args, CommandOptions{});
}

CommandResult clear_session_credential(const json& /*args*/, const CommandOptions& options) {
    // Lock held until return.
    const auto held = lock::acquire_with_timeout(options.lock_wait);
    if (!held) return failure(std::string(k_lock_busy));

    // The marker goes down before the session file is removed. If it cannot be written, the
    // session is untouched and the error is the marker's own message, without the io prefix.
    if (auto marked = write_logout_marker(now_millis()); !marked) {
        return failure(std::move(marked).error());
    }
    if (auto cleared = store::clear(); !cleared) {
        return failure(io_error(cleared.error()));
    }
    append_audit_line();
    return nlohmann::ordered_json(nullptr);
}

std::span<const Command> commands() {
    // The lambdas call the overloads that use default options.
    static constexpr std::array<Command, 3> table{{
        {k_read_command, &read_session_credential},
        {k_write_command, [](const json& args) { return write_session_credential(args); }},
        {k_clear_command, [](const json& args) { return clear_session_credential(args); }},
    }};
    return table;
}

// Linear, case-sensitive exact match; an unknown name gives nullptr.
const Command* find_command(std::string_view name) {
    for (const Command& command : commands()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

}  // namespace tavrin_session::ipc
