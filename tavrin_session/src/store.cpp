/*
 * Locates, reads, writes and removes the JSON file that holds the signed-in session. The path
 * comes from the runtime-directory environment variable or else the home directory; reading goes
 * through read_whole_file, JSON parsing and the fields decoder, and serialize writes members in a
 * fixed order. write_to creates the parent directory, skips the write when a stored session of the
 * same user key is at least as good, then writes a per-process temporary file, flushes and closes
 * it, renames it over the session file and flushes the directory. Nothing here takes a lock.
 */
#include "tavrin_session/store.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "posix_file.hpp"
#include "tavrin_session/fields.hpp"

namespace tavrin_session::store {
namespace {

using nlohmann::json;

// HOME wins when set and non-empty; otherwise the password entry of the real user id is used.
// sysconf may give -1 when it has no suggested size, hence the 16384-byte fallback buffer.
std::optional<std::filesystem::path> home_dir() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home);
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && *found->pw_dir != '\0') {
        return std::filesystem::path(found->pw_dir);
    }
    return std::nullopt;
}

StoreResult<Session> from_json(const json& document) {
    if (!document.is_object()) {
        return failure(StoreError{"invalid session: not a JSON object"});
    }
    // Built once on first use and shared by every later read.
    static const fields::Wording wording = fields::file_wording();
    auto session = fields::decode_session(document, fields::Source::session_file, wording);
    if (!session) return failure(StoreError{std::move(session).error()});
    return std::move(session).value();
}

// Whether a stored session of the same user already is at least as good as the new one.
bool keeps_stored(const Session& stored, const Session& incoming) {
    // With identical tokens the stored copy is kept only on a strictly later expiry, so the same
    // tokens with the same expiry are written again. With other tokens an equal or later stored
    // expiry keeps it: stored expiry 5000 against new tokens expiring 2000 leaves the file alone.
    const bool same_tokens = stored.access_token == incoming.access_token &&
                             stored.refresh_token == incoming.refresh_token;
    return same_tokens ? stored.expires_at > incoming.expires_at
                       : stored.expires_at >= incoming.expires_at;
}

}  // namespace

std::filesystem::path runtime_dir() {
    // Any set value, even an empty one, is used as given.
    if (const char* configured = std::getenv(k_runtime_dir_env.data()); configured != nullptr) {
        return std::filesystem::path(configured);
    }
    // With no home directory found the runtime directory is ./.tavrin/runtime, relative to the
    // current directory.
    const std::filesystem::path base = home_dir().value_or(std::filesystem::path("."));
    return base / ".tavrin" / "runtime";
}

std::filesystem::path session_file() {
    return runtime_dir() / k_session_file_name;
}

std::filesystem::path related_file(const std::filesystem::path& session_path,
                                   std::string_view extension) {
    std::filesystem::path related = session_path;
    // replace_extension swaps only the last extension and adds the dot: tavrin-session.json with
    // "tmp.4242" becomes tavrin-session.tmp.4242.
    related.replace_extension(std::filesystem::path(extension));
    return related;
}

// An explicit userKey comes first, then ":" plus the orgId, then the legacy key; empty strings
// count as absent. Example: no userKey and orgId "o1" give ":o1".
std::string user_key_of(const Session& session) {
    if (session.user_key && !session.user_key->empty()) return *session.user_key;
    if (session.org_id && !session.org_id->empty()) return ":" + *session.org_id;
    return std::string(k_legacy_user_key);
}

Result<std::string, StoreError> serialize(const Session& session) {
    // ordered_json keeps insertion order, so the file lists members in this order; absent optional
    // members are left out rather than written as null.
    nlohmann::ordered_json document;
    document["version"] = session.version;
    document["accessToken"] = session.access_token;
    document["refreshToken"] = session.refresh_token;
    if (session.id_token) document["idToken"] = *session.id_token;
    document["expiresAt"] = session.expires_at;
    if (session.org_id) document["orgId"] = *session.org_id;
    if (session.user_key) document["userKey"] = *session.user_key;
    document["scopes"] = session.scopes;
    document["updatedAt"] = session.updated_at;
    document["updatedBy"] = session.updated_by;
    // dump throws on strings that are not valid UTF-8, which is turned into a StoreError here.
    try {
        return document.dump(2);
    } catch (const nlohmann::json::exception& error) {
        return failure(StoreError{std::string("cannot serialize session: ") + error.what()});
    }
}

StoreResult<Session> parse(std::string_view text) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& error) {
        return failure(StoreError{std::string("invalid session JSON: ") + error.what()});
    }
    return from_json(document);
}

StoreResult<Session> read_from(const std::filesystem::path& path) {
    // The size cap makes an oversized file an error like any other unreadable one.
    auto text = posix::read_whole_file(path, k_max_session_file_bytes);
    if (!text) return failure(StoreError{std::move(text).error()});
    return parse(*text);
}

std::optional<Session> read() {
    auto session = read_from(session_file());
    // Every failure, a missing file or a corrupt one alike, reads as no session.
    if (!session) return std::nullopt;
    return std::move(session).value();
}

Result<void, StoreError> write_to(const std::filesystem::path& path, const Session& session) {
    const std::filesystem::path parent = path.parent_path();
    // A bare file name has no parent; then nothing is created and the directory flushed at the end
    // is ".".
    if (!parent.empty()) {
        if (auto made = posix::create_directories(parent); !made) {
            return failure(StoreError{std::move(made).error()});
        }
        // Tokens live here: the directory is for the owner only. Best effort, as other apps may
        // own it.
        (void)::chmod(parent.c_str(), 0700);
    }

    // An absent or unreadable stored file never blocks the write. When the stored session is kept,
    // the call still reports success.
    if (auto stored = read_from(path);
        stored && user_key_of(*stored) == user_key_of(session) && keeps_stored(*stored, session)) {
        return {};
    }

    auto text = serialize(session);
    if (!text) return failure(std::move(text).error());

    // The pid suffix keeps two processes writing at once from sharing one temporary file, and the
    // file sits beside the session file so the rename stays in that directory.
    const std::filesystem::path temporary = related_file(path, "tmp." + std::to_string(::getpid()));
    // O_TRUNC clears a leftover from an earlier process with the same pid; mode 0600, which the
    // creation mask can only narrow, keeps the tokens to the owner.
    posix::UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        return failure(StoreError{posix::describe_errno("cannot create", temporary, errno)});
    }
    // A failed write leaves the session file untouched; the half-written temporary file is of no
    // use to anyone, so it goes too.
    const auto discard = [&](std::string message) {
        (void)::unlink(temporary.c_str());
        return failure(StoreError{std::move(message)});
    };
    if (auto wrote = posix::write_all(fd.get(), *text, temporary); !wrote) {
        // The descriptor is closed before discard unlinks the file.
        fd.reset();
        return discard(std::move(wrote).error());
    }
    // The bytes reach the disk before the rename makes them the session: otherwise a crash can
    // leave an empty file under the session's name, which every app reads as signed out.
    if (auto synced = posix::sync_file(fd.get(), temporary); !synced) {
        fd.reset();
        return discard(std::move(synced).error());
    }
    // close can report a write error that write and fsync did not.
    if (auto closed = fd.close(); !closed) {
        return discard("cannot write " + temporary.string() + ": " + closed.error());
    }
    // rename replaces the old session in one step, so readers see either the old file or the new
    // one.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        // errno is saved before the message is built, since building it can change errno.
        const int error = errno;
        return discard(
            posix::describe_errno("cannot rename " + temporary.string() + " to", path, error));
    }
    // The rename itself lives in the directory. The new session is already in place and readable,
    // so a directory that cannot be flushed does not turn the write into a failure.
    (void)posix::sync_directory(parent.empty() ? std::filesystem::path(".") : parent);
    return {};
}

Result<void, StoreError> write_unlocked(const Session& session) {
    return write_to(session_file(), session);
}

Result<void, StoreError> clear_at(const std::filesystem::path& path) {
    // A file that is already gone counts as cleared, so clearing twice succeeds.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return failure(StoreError{posix::describe_errno("cannot remove", path, errno)});
    }
    return {};
}

Result<void, StoreError> clear() {
    return clear_at(session_file());
}

}  // namespace tavrin_session::store
