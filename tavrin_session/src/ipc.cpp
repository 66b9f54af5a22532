#include "tavrin_session/ipc.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>
#include <system_error>

#include "posix_file.hpp"

namespace tavrin_session::ipc {
namespace {

using nlohmann::json;

std::string io_error(const StoreError& error) {
    return std::string(k_io_error_prefix) + error.message;
}

// Argument checks for write_session_credential; messages name the key and what it must be.
class Arguments {
  public:
    explicit Arguments(const json& object, std::string_view owner)
        : m_object(object), m_owner(owner) {}

    std::string problem(std::string_view key, std::string_view what) const {
        return "invalid arguments for " + std::string(m_owner) + ": \"" + std::string(key) + "\" " +
               std::string(what);
    }

    // Absent and null are the same for optional keys.
    const json* find(std::string_view key) const {
        const auto it = m_object.find(key);
        return it == m_object.end() || it->is_null() ? nullptr : &*it;
    }

    Result<std::string, std::string> string(std::string_view key) const {
        const json* value = find(key);
        if (value == nullptr) return failure(problem(key, "is missing"));
        if (!value->is_string()) return failure(problem(key, "must be a string"));
        return value->get<std::string>();
    }

    Result<std::optional<std::string>, std::string> optional_string(std::string_view key) const {
        const json* value = find(key);
        if (value == nullptr) return std::optional<std::string>{};
        if (!value->is_string()) return failure(problem(key, "must be a string or null"));
        return std::optional<std::string>(value->get<std::string>());
    }

    Result<std::int64_t, std::string> int64(const json& value, std::string_view key) const {
        if (value.is_number_integer() && !value.is_number_unsigned()) {
            return value.get<std::int64_t>();
        }
        if (value.is_number_unsigned()) {
            const auto raw = value.get<std::uint64_t>();
            if (raw <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return static_cast<std::int64_t>(raw);
            }
            return failure(problem(key, "must fit a signed 64-bit integer"));
        }
        return failure(problem(key, "must be an integer of milliseconds since the Unix epoch"));
    }

    Result<std::int64_t, std::string> int64(std::string_view key) const {
        const json* value = find(key);
        if (value == nullptr) return failure(problem(key, "is missing"));
        return int64(*value, key);
    }

    Result<std::vector<std::string>, std::string> string_list(std::string_view key) const {
        const json* value = find(key);
        if (value == nullptr) return failure(problem(key, "is missing"));
        if (!value->is_array()) return failure(problem(key, "must be an array of strings"));
        std::vector<std::string> list;
        list.reserve(value->size());
        for (const json& item : *value) {
            if (!item.is_string()) return failure(problem(key, "must be an array of strings"));
            list.push_back(item.get<std::string>());
        }
        return list;
    }

  private:
    const json& m_object;
    std::string_view m_owner;
};

Result<SessionWriteGuard, std::string> parse_guard(const json& object) {
    const std::string owner = std::string(k_write_command) + " (expectedSession)";
    if (!object.is_object()) {
        return failure("invalid arguments for " + std::string(k_write_command) +
                       ": \"expectedSession\" must be an object or null");
    }
    const Arguments in(object, owner);
    SessionWriteGuard guard;
    auto access = in.optional_string("accessToken");
    if (!access) return failure(std::move(access).error());
    auto refresh = in.optional_string("refreshToken");
    if (!refresh) return failure(std::move(refresh).error());
    auto user = in.optional_string("userKey");
    if (!user) return failure(std::move(user).error());
    guard.access_token = std::move(access).value();
    guard.refresh_token = std::move(refresh).value();
    guard.user_key = std::move(user).value();
    if (const json* updated = in.find("updatedAt"); updated != nullptr) {
        auto value = in.int64(*updated, "updatedAt");
        if (!value) return failure(std::move(value).error());
        guard.updated_at = *value;
    }
    return guard;
}

LogoutMarker marker_state() {
    std::error_code error;
    const bool exists = std::filesystem::exists(logout_marker_file(), error);
    // When the marker's presence cannot be told, assume a sign-out: refusing a guarded write is
    // recoverable, resurrecting a signed-out session is not.
    return exists || error ? LogoutMarker::present : LogoutMarker::absent;
}

std::string process_name() {
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return "unknown";
    const std::filesystem::path exe(std::string(buffer.data(), static_cast<std::size_t>(length)));
    std::string name = exe.filename().string();
    return name.empty() ? "unknown" : name;
}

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

Result<WriteRequest, std::string> parse_write_arguments(const json& args) {
    if (!args.is_object()) {
        return failure("invalid arguments for " + std::string(k_write_command) +
                       ": expected an object of named arguments");
    }
    const Arguments in(args, k_write_command);
    WriteRequest request;
    Session& session = request.session;
    session.version = 1;

    auto access = in.string("accessToken");
    if (!access) return failure(std::move(access).error());
    auto refresh = in.string("refreshToken");
    if (!refresh) return failure(std::move(refresh).error());
    auto id_token = in.optional_string("idToken");
    if (!id_token) return failure(std::move(id_token).error());
    auto expires = in.int64("expiresAt");
    if (!expires) return failure(std::move(expires).error());
    auto org = in.optional_string("orgId");
    if (!org) return failure(std::move(org).error());
    auto user = in.optional_string("userKey");
    if (!user) return failure(std::move(user).error());
    auto scopes = in.string_list("scopes");
    if (!scopes) return failure(std::move(scopes).error());
    auto updated_by = in.string("updatedBy");
    if (!updated_by) return failure(std::move(updated_by).error());

    session.access_token = std::move(access).value();
    session.refresh_token = std::move(refresh).value();
    session.id_token = std::move(id_token).value();
    session.expires_at = *expires;
    session.org_id = std::move(org).value();
    session.user_key = std::move(user).value();
    session.scopes = std::move(scopes).value();
    session.updated_by = std::move(updated_by).value();

    if (const json* guard = in.find("expectedSession"); guard != nullptr) {
        auto parsed = parse_guard(*guard);
        if (!parsed) return failure(std::move(parsed).error());
        request.expected = std::move(parsed).value();
    }
    return request;
}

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

nlohmann::ordered_json logged_out_view() {
    Session none;
    none.updated_by = std::string(k_logout_writer);
    nlohmann::ordered_json view = read_view_of(none);
    view["loggedOut"] = true;
    view["userKey"] = "";
    return view;
}

CommandResult read_session_credential(const json& /*args*/) {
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

    const auto held = lock::acquire_with_timeout(options.lock_wait);
    if (!held) return failure(std::string(k_lock_busy));

    if (request->expected) {
        std::optional<Session> stored;
        if (auto current = store::read_from(store::session_file()))
            stored = std::move(current).value();
        if (!guard_accepts(*request->expected, stored, marker_state())) {
            return failure(std::string(k_session_changed));
        }
    }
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
    const auto held = lock::acquire_with_timeout(options.lock_wait);
    if (!held) return failure(std::string(k_lock_busy));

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
    static constexpr std::array<Command, 3> table{{
        {k_read_command, &read_session_credential},
        {k_write_command, [](const json& args) { return write_session_credential(args); }},
        {k_clear_command, [](const json& args) { return clear_session_credential(args); }},
    }};
    return table;
}

const Command* find_command(std::string_view name) {
    for (const Command& command : commands()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

}  // namespace tavrin_session::ipc
