/*
 * Tests the three session commands in ipc against the temporary runtime directory that
 * RuntimeDirTest provides: reading, writing with an optional expectedSession guard, and clearing,
 * plus the table that maps command names to commands. Beside the session file the tests watch a
 * logout marker and a JSON-lines audit log in the same directory and check how each command,
 * failing or not, leaves all three. Errors are checked by exact text, such as "session lock busy"
 * and "session changed", or by the "session io: " prefix.
 */
#include "tavrin_session/ipc.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace tavrin_session {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing::read_text;
using testing::RuntimeDirTest;
using testing::sample_session;
using testing::write_text;

// Valid write-command arguments; callers vary only the access token and the expiry, and single
// tests add or remove members.
json write_args(const std::string& access = "access-1", std::int64_t expires_at = 2'000) {
    return {
        {"accessToken", access},
        {"refreshToken", "refresh-1"},
        {"idToken", nullptr},
        {"expiresAt", expires_at},
        {"orgId", "o1"},
        {"userKey", "u1"},
        {"scopes", {"ads:campaign:read"}},
        {"updatedBy", "tavrin-ads"},
    };
}

class SessionCommands : public RuntimeDirTest {
  protected:
    // The marker and the audit log share the session file's stem and differ only in extension.
    fs::path marker() const { return runtime() / "tavrin-session.logout"; }
    fs::path audit() const { return runtime() / "tavrin-session.audit.jsonl"; }

    // One entry per newline-terminated line of the audit log; an absent trailing newline still
    // yields the last line.
    std::vector<std::string> audit_lines() const {
        std::istringstream in(read_text(audit()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// ---- read -----------------------------------------------------------------------------------

TEST_F(SessionCommands, ReadAnswersNullThenTheLoggedOutViewThenTheStoredSession) {
    // With no session file and no marker the command answers JSON null.
    EXPECT_EQ(ipc::read_session_credential(nullptr)->dump(), "null");

    // After a sign-out with nothing stored, the answer is the logged-out view: empty tokens, zero
    // expiry, a null orgId and updatedBy "logout".
    ASSERT_TRUE(ipc::clear_session_credential(nullptr));
    EXPECT_EQ(ipc::read_session_credential(nullptr)->dump(),
              R"({"loggedOut":true,"accessToken":"","refreshToken":"","idToken":null,)"
              R"("expiresAt":0,"orgId":null,"userKey":"","scopes":[],"updatedBy":"logout",)"
              R"("updatedAt":0})");

    // Without userKey and orgId, user_key_of falls back to the legacy key, and that is what the
    // read reports as userKey.
    Session legacy = sample_session();
    legacy.user_key.reset();
    legacy.org_id.reset();
    legacy.id_token = "id-1";
    ASSERT_TRUE(store::write_unlocked(legacy));
    // A stored session wins over the marker (a sign-out racing with the read).
    ASSERT_TRUE(fs::exists(marker()));
    EXPECT_EQ(ipc::read_session_credential(nullptr)->dump(),
              R"({"loggedOut":false,"accessToken":"access-1","refreshToken":"refresh-1",)"
              R"("idToken":"id-1","expiresAt":1000,"orgId":null,"userKey":"__legacy__",)"
              R"("scopes":["ads:campaign:read"],"updatedBy":"tests","updatedAt":500})");
}

// ---- write ----------------------------------------------------------------------------------

TEST_F(SessionCommands, WriteStoresTheArgumentsStampedWithTheTime) {
    // The stored updatedAt must fall between the two clock readings taken around the command.
    const std::int64_t before = ipc::now_millis();
    const auto wrote = ipc::write_session_credential(write_args());
    const std::int64_t after = ipc::now_millis();
    ASSERT_TRUE(wrote) << wrote.error();
    // A successful write answers JSON null.
    EXPECT_TRUE(wrote->is_null());

    const auto stored = store::read();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->version, 1u);
    EXPECT_EQ(stored->access_token, "access-1");
    EXPECT_FALSE(stored->id_token);
    EXPECT_EQ(stored->user_key, "u1");
    EXPECT_EQ(stored->updated_by, "tavrin-ads");
    EXPECT_GE(stored->updated_at, before);
    EXPECT_LE(stored->updated_at, after);
}

TEST_F(SessionCommands, WriteRemovesTheLogoutMarkerEvenWhenTheExpiryRuleSkipsIt) {
    ASSERT_TRUE(ipc::write_session_credential(write_args("access-1", 2'000)));
    ASSERT_TRUE(ipc::clear_session_credential(nullptr));
    // The clear removed the session file, so this write is not skipped by the expiry rule and must
    // remove the marker.
    ASSERT_TRUE(ipc::write_session_credential(write_args("access-1", 2'000)));
    EXPECT_FALSE(fs::exists(marker()));

    ASSERT_TRUE(ipc::clear_session_credential(nullptr));
    // The stored session has other tokens and a later expiry than the arguments, so keeps_stored
    // keeps it.
    ASSERT_TRUE(store::write_unlocked(sample_session("u1", "access-9", 5'000)));
    // Same user, earlier expiry: nothing is written, yet the command succeeds.
    ASSERT_TRUE(ipc::write_session_credential(write_args("access-1", 2'000)));
    EXPECT_EQ(store::read().value_or(Session{}).access_token, "access-9");
    EXPECT_FALSE(fs::exists(marker()));
}

TEST_F(SessionCommands, GuardAcceptsOnlyWhatIsReallyStored) {
    Session stored = sample_session("", "access-1", 1'000);  // derived user key ":o1"
    stored.updated_at = 777;
    // The guard names the four members it compares: both tokens, the derived user key and
    // updatedAt, all equal to the stored session's.
    const json exact = {{"accessToken", "access-1"},
                        {"refreshToken", "refresh-1"},
                        {"userKey", ":o1"},
                        {"updatedAt", 777}};
    auto changed = [&](const char* key, json value) {
        json guard = exact;
        guard[key] = std::move(value);
        return guard;
    };
    enum class Stored { none, session };
    enum class Marker { absent, present };
    struct Case {
        const char* name;
        Stored stored;
        Marker marker;
        json guard;
        bool accepted;
    };
    // An all-null guard expects nothing to be stored; the cases show it is refused both when a
    // session is stored and when a sign-out marker is present.
    const json all_null = {{"accessToken", nullptr},
                           {"refreshToken", nullptr},
                           {"userKey", nullptr},
                           {"updatedAt", nullptr}};
    // Only a guard describing the current state is accepted. userKey is compared with the derived
    // key ":o1", not the empty raw one, and a guard with one member null is refused when a session
    // is stored.
    const std::vector<Case> cases = {
        {"no guard", Stored::session, Marker::absent, nullptr, true},
        {"all-null guard, nothing stored", Stored::none, Marker::absent, all_null, true},
        {"empty guard, nothing stored", Stored::none, Marker::absent, json::object(), true},
        {"all-null guard, session stored", Stored::session, Marker::absent, all_null, false},
        {"all-null guard after a sign-out", Stored::none, Marker::present, all_null, false},
        {"exact guard", Stored::session, Marker::absent, exact, true},
        {"exact guard, nothing stored", Stored::none, Marker::absent, exact, false},
        {"other updatedAt", Stored::session, Marker::absent, changed("updatedAt", 778), false},
        {"other access token", Stored::session, Marker::absent, changed("accessToken", "x"), false},
        {"other refresh token", Stored::session, Marker::absent, changed("refreshToken", "x"),
         false},
        {"raw stored userKey instead of the derived one", Stored::session, Marker::absent,
         changed("userKey", ""), false},
        {"one member missing", Stored::session, Marker::absent, changed("updatedAt", nullptr),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty runtime directory, so no session file or marker carries
        // over from the previous one.
        fs::remove_all(runtime());
        fs::create_directories(runtime());
        if (c.stored == Stored::session) {
            ASSERT_TRUE(store::write_unlocked(stored));
        }
        if (c.marker == Marker::present) write_text(marker(), "1");
        // Snapshot of the session file, so a refused write can be shown to leave it byte for byte
        // as it was.
        const std::string before = read_text(session_path());

        json args = write_args("access-2", 3'000);
        // A null guard in the table means expectedSession is left out of the arguments entirely.
        if (!c.guard.is_null()) args["expectedSession"] = c.guard;
        const auto wrote = ipc::write_session_credential(args);
        if (c.accepted) {
            EXPECT_TRUE(wrote) << wrote.error();
            EXPECT_EQ(store::read().value_or(Session{}).access_token, "access-2");
        } else {
            ASSERT_FALSE(wrote);
            EXPECT_EQ(wrote.error(), "session changed");
            EXPECT_EQ(read_text(session_path()), before);
            // A refused write leaves the marker present or absent, just as it found it.
            EXPECT_EQ(fs::exists(marker()), c.marker == Marker::present);
        }
    }
}

TEST_F(SessionCommands, MalformedArgumentsAreRefusedBeforeAnythingIsTouched) {
    struct Case {
        const char* name;
        json args;
        const char* mentions;
    };
    auto without = [](const char* key) {
        json args = write_args();
        args.erase(key);
        return args;
    };
    auto with = [](const char* key, json value) {
        json args = write_args();
        args[key] = std::move(value);
        return args;
    };
    // The whole-float case 2.0 is refused, so expiresAt must be a JSON integer, not merely a whole
    // value. Guard members are checked by type like the other arguments.
    const std::vector<Case> cases = {
        {"not an object", json::array({1, 2}), "object"},
        {"null arguments", nullptr, "object"},
        {"missing accessToken", without("accessToken"), "accessToken"},
        {"missing refreshToken", without("refreshToken"), "refreshToken"},
        {"missing expiresAt", without("expiresAt"), "expiresAt"},
        {"missing scopes", without("scopes"), "scopes"},
        {"missing updatedBy", without("updatedBy"), "updatedBy"},
        {"null accessToken", with("accessToken", nullptr), "accessToken"},
        {"numeric accessToken", with("accessToken", 5), "accessToken"},
        {"fractional expiresAt", with("expiresAt", 1.5), "expiresAt"},
        {"whole float expiresAt", with("expiresAt", 2.0), "expiresAt"},
        {"string expiresAt", with("expiresAt", "2000"), "expiresAt"},
        {"expiresAt beyond 64 bits", with("expiresAt", 9223372036854775808ull), "expiresAt"},
        {"numeric idToken", with("idToken", 1), "idToken"},
        {"object orgId", with("orgId", json::object()), "orgId"},
        {"boolean userKey", with("userKey", true), "userKey"},
        {"scopes as a string", with("scopes", "ads"), "scopes"},
        {"scopes with a number", with("scopes", {"ads", 1}), "scopes"},
        {"guard as a string", with("expectedSession", "s"), "expectedSession"},
        {"guard with a numeric token", with("expectedSession", {{"accessToken", 1}}),
         "accessToken"},
        {"guard with a fractional time", with("expectedSession", {{"updatedAt", 0.5}}),
         "updatedAt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto wrote = ipc::write_session_credential(c.args);
        ASSERT_FALSE(wrote);
        EXPECT_NE(wrote.error().find(c.mentions), std::string::npos) << wrote.error();
        // Since the runtime directory must not exist afterwards, validation has to finish before
        // the command creates any directory or file.
        EXPECT_FALSE(fs::exists(runtime())) << "nothing may be created, not even the lock file";
    }
}

TEST_F(SessionCommands, LargestExpiryIsAccepted) {
    // 9223372036854775807 is the largest signed 64-bit value; it must round-trip through the file
    // unchanged.
    ASSERT_TRUE(ipc::write_session_credential(write_args("a", 9223372036854775807)));
    EXPECT_EQ(store::read().value_or(Session{}).expires_at, 9223372036854775807);
}

TEST_F(SessionCommands, WriteFailureIsASessionIoErrorAndChangesNothing) {
    ASSERT_TRUE(ipc::clear_session_credential(nullptr));
    const std::string marker_before = read_text(marker());
    // A non-empty directory at the session path makes the rename onto it fail, turning the write
    // into an I/O error.
    fs::create_directories(session_path() / "inside");

    const auto wrote = ipc::write_session_credential(write_args());
    ASSERT_FALSE(wrote);
    EXPECT_EQ(wrote.error().rfind("session io: ", 0), 0u) << wrote.error();
    // The marker keeps its content, so a failed write does not remove it.
    EXPECT_EQ(read_text(marker()), marker_before);
    EXPECT_TRUE(fs::is_directory(session_path() / "inside"));
}

TEST_F(SessionCommands, BusyLockFailsBothWritingCommands) {
    ASSERT_TRUE(ipc::write_session_credential(write_args()));
    const std::string before = read_text(session_path());
    // Holding the lock in the test makes each command wait for it; the zero timeout below turns
    // that wait into an immediate failure.
    auto held = lock::acquire_with_timeout(0ms);
    ASSERT_TRUE(held);

    const ipc::CommandOptions no_wait{0ms};
    const auto wrote = ipc::write_session_credential(write_args("access-2", 3'000), no_wait);
    ASSERT_FALSE(wrote);
    EXPECT_EQ(wrote.error(), "session lock busy");
    const auto cleared = ipc::clear_session_credential(nullptr, no_wait);
    ASSERT_FALSE(cleared);
    EXPECT_EQ(cleared.error(), "session lock busy");

    // Neither refused command touched the session file, created a marker or wrote an audit line.
    EXPECT_EQ(read_text(session_path()), before);
    EXPECT_FALSE(fs::exists(marker()));
    EXPECT_FALSE(fs::exists(audit()));
}

// ---- clear ----------------------------------------------------------------------------------

TEST_F(SessionCommands, ClearLeavesAMarkerAndOneAuditLinePerSignOut) {
    ASSERT_TRUE(ipc::write_session_credential(write_args()));
    const std::int64_t before = ipc::now_millis();
    ASSERT_TRUE(ipc::clear_session_credential(nullptr));
    // The second sign-out, with no session file left, still succeeds and still appends an audit
    // line, giving two lines.
    ASSERT_TRUE(ipc::clear_session_credential(nullptr));  // a second sign-out succeeds too
    const std::int64_t after = ipc::now_millis();

    EXPECT_FALSE(fs::exists(session_path()));
    const std::string stamp = read_text(marker());
    // The marker holds only the sign-out time in decimal milliseconds, with no trailing newline,
    // since regex_match must match the whole text.
    ASSERT_TRUE(std::regex_match(stamp, std::regex("[0-9]+"))) << stamp;
    EXPECT_GE(std::stoll(stamp), before);
    EXPECT_LE(std::stoll(stamp), after);

    const auto lines = audit_lines();
    ASSERT_EQ(lines.size(), 2u);
    // Each line is a compact JSON object with its members in this order: at, event, pid and
    // process.
    const std::regex shape(
        R"re(\{"at":([0-9]+),"event":"explicit_logout","pid":([0-9]+),"process":"([^"]+)"\})re");
    for (const std::string& line : lines) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, shape)) << line;
        EXPECT_GE(std::stoll(parts[1]), before);
        EXPECT_EQ(std::stol(parts[2]), ::getpid());
        // process is the name of the test binary itself.
        EXPECT_EQ(parts[3], "tavrin_session_tests");
    }
    // The file ends with a newline, so the next appended line starts on its own line.
    EXPECT_EQ(read_text(audit()).back(), '\n');
}

TEST_F(SessionCommands, UnwritableMarkerFailsTheSignOutWithTheSystemMessage) {
    ASSERT_TRUE(ipc::write_session_credential(write_args()));
    // A directory at the marker path makes the marker write fail, which stops the sign-out before
    // the session file is removed.
    fs::create_directories(marker() / "inside");

    const auto cleared = ipc::clear_session_credential(nullptr);
    ASSERT_FALSE(cleared);
    // This failure carries no "session io: " prefix, unlike the session-file failures in the other
    // tests.
    EXPECT_NE(cleared.error().rfind("session io: ", 0), 0u) << "no prefix: " << cleared.error();
    EXPECT_TRUE(store::read()) << "the session stays signed in";
    EXPECT_FALSE(fs::exists(audit()));
}

TEST_F(SessionCommands, UnremovableSessionFileFailsTheSignOutAfterTheMarker) {
    // The marker is written before the session file is removed, so it remains even though the
    // removal fails.
    fs::create_directories(session_path() / "inside");
    const auto cleared = ipc::clear_session_credential(nullptr);
    ASSERT_FALSE(cleared);
    EXPECT_EQ(cleared.error().rfind("session io: ", 0), 0u) << cleared.error();
    EXPECT_TRUE(fs::exists(marker()));
    EXPECT_FALSE(fs::exists(audit()));
}

TEST_F(SessionCommands, UnwritableAuditLogDoesNotFailTheSignOut) {
    // A directory at the audit path makes the audit write fail; the sign-out must still succeed
    // and remove the session file.
    fs::create_directories(audit() / "inside");
    ASSERT_TRUE(ipc::write_session_credential(write_args()));
    EXPECT_TRUE(ipc::clear_session_credential(nullptr));
    EXPECT_FALSE(fs::exists(session_path()));
}

// ---- command table --------------------------------------------------------------------------

TEST(SessionCommandTable, MatchesNamesExactly) {
    for (const char* name :
         {"read_session_credential", "write_session_credential", "clear_session_credential"}) {
        const ipc::Command* command = ipc::find_command(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->name, name);
    }
    // Matching is case-sensitive, and a name outside the three commands is not found.
    EXPECT_EQ(ipc::find_command("Read_session_credential"), nullptr);
    EXPECT_EQ(ipc::find_command("take_pending_sso_results"), nullptr);
}

}  // namespace
}  // namespace tavrin_session
