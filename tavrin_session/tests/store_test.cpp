/*
 * Tests the session store. It checks conversion between Session and its exact JSON text, which
 * records parse accepts, the user_key_of fallback, the runtime directory lookup from
 * TAVRIN_SESSION_RUNTIME_DIR and HOME, and related_file naming. The format cases pair a Session
 * with the exact text serialize must emit and parse must turn back into an equal Session. The
 * writing tests run in a RuntimeDirTest fixture whose runtime() and session_path() name the
 * directory and file the store is expected to use. They check permissions, replacement through a
 * temporary file named after the process id, the expiry rule, and failures that must leave stored
 * data as it was.
 */
#include "tavrin_session/store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace tavrin_session {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::RuntimeDirTest;
using testing::sample_session;
using testing::write_text;

// ---- on-disk format -------------------------------------------------------------------------

struct FormatCase {
    const char* name;
    Session session;
    // The exact output of serialize: two-space indentation, members in a fixed order, and nothing
    // after the closing brace.
    const char* text;
};

// Sets every member, so all keys appear in the text, including the optional idToken, orgId and
// userKey.
Session full_session() {
    Session s;
    s.version = 1;
    s.access_token = "a1";
    s.refresh_token = "r1";
    s.id_token = "i1";
    s.expires_at = 1730000000000;
    s.org_id = "o1";
    s.user_key = "sub:o1";
    s.scopes = {"ads:campaign:read", "ads:campaign:manage"};
    s.updated_at = 1729999999999;
    s.updated_by = "tavrin-ads";
    return s;
}

// Leaves id_token, org_id and user_key unset, so their keys are omitted, while the empty scopes
// are still written as an empty array. version is never set, yet the expected text has 1, so a
// default Session must carry version 1 for the round trip to compare equal.
Session bare_session() {
    Session s;
    s.access_token = "a";
    s.refresh_token = "r";
    s.expires_at = -1;
    s.updated_at = 0;
    s.updated_by = "";
    return s;
}

// The quote, backslash, newline and tab must come out as JSON escapes, while the non-ASCII text in
// orgId and scopes is written as raw UTF-8 rather than as escape sequences.
Session awkward_strings() {
    Session s = bare_session();
    s.access_token = "quote\" slash\\ newline\n tab\t";
    s.org_id = "组织";
    s.scopes = {"ünï/code"};
    return s;
}

// Built once on first use, so every loop over the cases refers to the same vector.
const std::vector<FormatCase>& format_cases() {
    static const std::vector<FormatCase> cases = {
        {"every member", full_session(),
         "{\n"
         "  \"version\": 1,\n"
         "  \"accessToken\": \"a1\",\n"
         "  \"refreshToken\": \"r1\",\n"
         "  \"idToken\": \"i1\",\n"
         "  \"expiresAt\": 1730000000000,\n"
         "  \"orgId\": \"o1\",\n"
         "  \"userKey\": \"sub:o1\",\n"
         "  \"scopes\": [\n"
         "    \"ads:campaign:read\",\n"
         "    \"ads:campaign:manage\"\n"
         "  ],\n"
         "  \"updatedAt\": 1729999999999,\n"
         "  \"updatedBy\": \"tavrin-ads\"\n"
         "}"},
        {"absent optionals left out, empty scopes kept", bare_session(),
         "{\n"
         "  \"version\": 1,\n"
         "  \"accessToken\": \"a\",\n"
         "  \"refreshToken\": \"r\",\n"
         "  \"expiresAt\": -1,\n"
         "  \"scopes\": [],\n"
         "  \"updatedAt\": 0,\n"
         "  \"updatedBy\": \"\"\n"
         "}"},
        {"escapes and UTF-8", awkward_strings(),
         "{\n"
         "  \"version\": 1,\n"
         "  \"accessToken\": \"quote\\\" slash\\\\ newline\\n tab\\t\",\n"
         "  \"refreshToken\": \"r\",\n"
         "  \"expiresAt\": -1,\n"
         "  \"orgId\": \"组织\",\n"
         "  \"scopes\": [\n"
         "    \"ünï/code\"\n"
         "  ],\n"
         "  \"updatedAt\": 0,\n"
         "  \"updatedBy\": \"\"\n"
         "}"},
    };
    return cases;
}

// Each case checks both directions. The serialized text must match byte for byte, and parsing it
// must give back a Session equal to the input, so equality has to cover every member.
TEST(SessionFormat, SerializesExactlyAndReadsBack) {
    for (const FormatCase& c : format_cases()) {
        SCOPED_TRACE(c.name);
        const auto text = store::serialize(c.session);
        ASSERT_TRUE(text) << text.error().message;
        EXPECT_EQ(*text, c.text);
        const auto parsed = store::parse(*text);
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_EQ(*parsed, c.session);
    }
}

// The token is not valid UTF-8, so serialize must fail rather than write it out.
TEST(SessionFormat, RefusesToSerializeBrokenUtf8) {
    Session s = bare_session();
    s.access_token = "\xff\xfe";
    EXPECT_FALSE(store::serialize(s));
}

// ---- reading --------------------------------------------------------------------------------

constexpr const char* k_minimal =
    R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":5,"updatedAt":6,"updatedBy":"w")";

// k_minimal has no closing brace, so members that begin with a comma can be added before this
// function closes the object. An empty argument gives the smallest record parse accepts.
std::string minimal_with(const std::string& members) {
    std::string text = k_minimal;
    return text + members + "}";
}

struct ReadCase {
    const char* name;
    std::string text;
    bool valid;
};

// The cases spell out the rules parse applies. White space around the object, unknown members, and
// null optional members are accepted. version must be an integer from 0 to 4294967295. expiresAt
// must be a whole number that fits a signed 64-bit integer, so 9223372036854775808 fails. scopes,
// when present, must be an array of strings and not null. Text after the object, such as a second
// copy, is rejected.
TEST(SessionRead, AcceptsWhatTheRecordAllowsAndRejectsTheRest) {
    const std::vector<ReadCase> cases = {
        {"minimal record", minimal_with(""), true},
        {"surrounding white space", "\n\t " + minimal_with("") + " \n", true},
        {"unknown members ignored", minimal_with(R"(,"extra":{"deep":[1,2]},"x":null)"), true},
        {"null optionals", minimal_with(R"(,"idToken":null,"orgId":null,"userKey":null)"), true},
        {"any version",
         R"({"version":4294967295,"accessToken":"a","refreshToken":"r","expiresAt":5,"updatedAt":6,"updatedBy":"w"})",
         true},
        {"negative times",
         R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":-5,"updatedAt":-6,"updatedBy":"w"})",
         true},
        {"empty file", "", false},
        {"empty object", "{}", false},
        {"not JSON", "session=yes", false},
        {"truncated", minimal_with("").substr(0, 40), false},
        {"array at the top", "[" + minimal_with("") + "]", false},
        {"two documents", minimal_with("") + minimal_with(""), false},
        {"missing updatedBy",
         R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":5,"updatedAt":6})",
         false},
        {"expiresAt as a string",
         R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":"5","updatedAt":6,"updatedBy":"w"})",
         false},
        {"expiresAt fractional",
         R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":5.5,"updatedAt":6,"updatedBy":"w"})",
         false},
        {"expiresAt beyond 64 bits",
         R"({"version":1,"accessToken":"a","refreshToken":"r","expiresAt":9223372036854775808,"updatedAt":6,"updatedBy":"w"})",
         false},
        {"negative version",
         R"({"version":-1,"accessToken":"a","refreshToken":"r","expiresAt":5,"updatedAt":6,"updatedBy":"w"})",
         false},
        {"version beyond 32 bits",
         R"({"version":4294967296,"accessToken":"a","refreshToken":"r","expiresAt":5,"updatedAt":6,"updatedBy":"w"})",
         false},
        {"token as a number",
         R"({"version":1,"accessToken":7,"refreshToken":"r","expiresAt":5,"updatedAt":6,"updatedBy":"w"})",
         false},
        {"idToken as a number", minimal_with(R"(,"idToken":5)"), false},
        {"scopes null", minimal_with(R"(,"scopes":null)"), false},
        {"scopes with a number", minimal_with(R"(,"scopes":["a",1])"), false},
        {"scopes as a string", minimal_with(R"(,"scopes":"a")"), false},
        {"broken UTF-8 in a string", minimal_with(",\"orgId\":\"\xc3\x28\""), false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = store::parse(c.text);
        // The parse error is printed only when parsing failed, to show why a case meant to be
        // valid was rejected.
        EXPECT_EQ(parsed.has_value(), c.valid) << (parsed ? "" : parsed.error().message);
    }
}

// Every proper prefix, including the empty one, must be rejected. Since the object is closed only
// by its last byte, a partly written file can never pass as a shorter session.
TEST(SessionRead, EveryTruncationOfAValidFileIsInvalid) {
    const auto text = store::serialize(full_session());
    ASSERT_TRUE(text);
    for (std::size_t length = 0; length < text->size(); ++length) {
        EXPECT_FALSE(store::parse(std::string_view(*text).substr(0, length))) << length;
    }
    EXPECT_TRUE(store::parse(*text));
}

// Absent optional members come back as nullopt and absent scopes as empty, and an explicit null
// idToken reads the same as a missing one.
TEST(SessionRead, DefaultsOfOptionalMembers) {
    const auto parsed = store::parse(minimal_with(R"(,"idToken":null)"));
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->id_token);
    EXPECT_FALSE(parsed->org_id);
    EXPECT_FALSE(parsed->user_key);
    EXPECT_TRUE(parsed->scopes.empty());
}

// ---- user key -------------------------------------------------------------------------------

TEST(UserKey, FallsBackFromUserKeyToOrganisationToLegacy) {
    struct Case {
        std::optional<std::string> user_key;
        std::optional<std::string> org_id;
        std::string expected;
    };
    // Traced fallback: a non-empty user_key is used as it stands. An absent or empty user_key with
    // org "o1" gives ":o1". When the org is also absent or empty, the result is "__legacy__". The
    // case of no user_key and an empty org shows that an empty org counts as absent.
    const std::vector<Case> cases = {
        {"sub:o1", "o1", "sub:o1"},
        {"sub", std::nullopt, "sub"},
        {std::nullopt, "o1", ":o1"},
        {"", "o1", ":o1"},
        {std::nullopt, std::nullopt, "__legacy__"},
        {"", "", "__legacy__"},
        {std::nullopt, "", "__legacy__"},
    };
    for (const Case& c : cases) {
        Session s = bare_session();
        s.user_key = c.user_key;
        s.org_id = c.org_id;
        EXPECT_EQ(store::user_key_of(s), c.expected)
            << c.user_key.value_or("<none>") << " / " << c.org_id.value_or("<none>");
    }
}

// ---- runtime directory ----------------------------------------------------------------------

TEST(RuntimeDir, FollowsTheEnvironmentThenTheHomeDirectory) {
    ::setenv("TAVRIN_SESSION_RUNTIME_DIR", "/some/where", 1);
    // A set TAVRIN_SESSION_RUNTIME_DIR is used as it stands, and the session file is
    // tavrin-session.json inside it.
    EXPECT_EQ(store::runtime_dir(), fs::path("/some/where"));
    EXPECT_EQ(store::session_file(), fs::path("/some/where/tavrin-session.json"));

    ::setenv("TAVRIN_SESSION_RUNTIME_DIR", "", 1);
    // An empty value still counts as set and does not fall back to HOME. The file becomes a bare
    // relative name, resolved against the working directory.
    EXPECT_EQ(store::session_file(), fs::path("tavrin-session.json"));

    ::unsetenv("TAVRIN_SESSION_RUNTIME_DIR");
    ::setenv("HOME", "/home/someone", 1);
    // Only once the variable is unset does HOME apply, giving HOME/.tavrin/runtime.
    EXPECT_EQ(store::runtime_dir(), fs::path("/home/someone/.tavrin/runtime"));
}

// Only the final ".json" is swapped, and the new suffix may contain dots itself. The lock file and
// the process-numbered temporary file elsewhere in these tests are named this way.
TEST(RelatedFile, ReplacesTheExtension) {
    const fs::path session = "/r/tavrin-session.json";
    EXPECT_EQ(store::related_file(session, "lock"), fs::path("/r/tavrin-session.lock"));
    EXPECT_EQ(store::related_file(session, "audit.jsonl"),
              fs::path("/r/tavrin-session.audit.jsonl"));
    EXPECT_EQ(store::related_file(session, "tmp.4711"), fs::path("/r/tavrin-session.tmp.4711"));
}

// ---- writing --------------------------------------------------------------------------------

class SessionWrite : public RuntimeDirTest {};

// The directory exists beforehand with mode 0755, so the write must also narrow an existing
// directory to 0700, not only set the mode when it creates one.
TEST_F(SessionWrite, CreatesTheDirectoryOwnerOnlyAndTheFilePrivate) {
    fs::create_directories(runtime());
    ::chmod(runtime().c_str(), 0755);
    ASSERT_TRUE(store::write_unlocked(sample_session()));

    struct stat dir {};
    struct stat file {};
    ASSERT_EQ(::stat(runtime().c_str(), &dir), 0);
    ASSERT_EQ(::stat(session_path().c_str(), &file), 0);
    // The mask 07777 keeps the permission and special bits and drops the file-type bits that
    // st_mode also holds.
    EXPECT_EQ(dir.st_mode & 07777, 0700u);
    EXPECT_EQ(file.st_mode & 07777, 0600u);
    EXPECT_EQ(store::read(), sample_session());
    // Only the session file: the temporary file was renamed over it.
    EXPECT_EQ(std::distance(fs::directory_iterator(runtime()), fs::directory_iterator()), 1);
}

// None of a, b or c exists yet, so the write has to create the whole chain.
TEST_F(SessionWrite, CreatesMissingAncestors) {
    ::setenv("TAVRIN_SESSION_RUNTIME_DIR", (root() / "a" / "b" / "c").c_str(), 1);
    ASSERT_TRUE(store::write_unlocked(sample_session()));
    EXPECT_TRUE(store::read());
}

// The working directory is moved into runtime() so that the relative session path lands at
// session_path(). It is restored before any assertion, because a failing ASSERT returns early and
// would leave the process in the runtime directory.
TEST_F(SessionWrite, EmptyRuntimeDirMeansTheWorkingDirectory) {
    const fs::path before = fs::current_path();
    fs::create_directories(runtime());
    fs::current_path(runtime());
    ::setenv("TAVRIN_SESSION_RUNTIME_DIR", "", 1);
    const auto wrote = store::write_unlocked(sample_session());
    fs::current_path(before);
    ASSERT_TRUE(wrote) << wrote.error().message;
    EXPECT_TRUE(fs::exists(session_path()));
}

// The expiry rule: for one user a write never shortens the expiry, and other tokens must expire
// strictly later.
TEST_F(SessionWrite, ExpiryRuleDecidesWhetherAStoredSessionIsReplaced) {
    struct Case {
        const char* name;
        Session stored;
        Session incoming;
        bool replaced;
    };
    const Session base = sample_session("u1", "access-1", 1'000);
    // Copies base, applies the change, and always sets updated_by to "incoming". A replacement is
    // therefore visible even when nothing else differs, as in the case with the same tokens and
    // equal expiry.
    auto with = [&](auto change) {
        Session s = base;
        change(s);
        s.updated_by = "incoming";
        return s;
    };
    Session empty_user_key = base;
    empty_user_key.user_key = "";
    // Traced against a stored expiry of 1000: with the same tokens, 999 keeps the stored session,
    // while 1000 and 1001 replace it. If the access or refresh token differs, 1000 keeps it and
    // only 1001 replaces it. A different user replaces it even at expiry 1, and a change only to
    // scopes with the same tokens and expiry replaces it.
    const std::vector<Case> cases = {
        {"same tokens, earlier expiry", base, with([](Session& s) { s.expires_at = 999; }), false},
        {"same tokens, equal expiry", base, with([](Session&) {}), true},
        {"same tokens, later expiry", base, with([](Session& s) { s.expires_at = 1'001; }), true},
        {"other tokens, equal expiry", base, with([](Session& s) { s.access_token = "access-2"; }),
         false},
        {"other refresh token, equal expiry", base,
         with([](Session& s) { s.refresh_token = "r2"; }), false},
        {"other tokens, one millisecond later", base, with([](Session& s) {
             s.access_token = "access-2";
             s.expires_at = 1'001;
         }),
         true},
        {"other tokens, earlier expiry", base, with([](Session& s) {
             s.access_token = "access-2";
             s.expires_at = 1;
         }),
         false},
        {"same tokens and expiry, other scopes", base, with([](Session& s) { s.scopes = {"x"}; }),
         true},
        {"other user with an earlier expiry", base, with([](Session& s) {
             s.user_key = "u2";
             s.expires_at = 1;
         }),
         true},
        {"same derived user key, other tokens, equal expiry", empty_user_key, with([](Session& s) {
             s.user_key = ":o1";
             s.access_token = "access-2";
         }),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to start from a file holding only its own stored session, not the previous
        // case's result.
        ASSERT_TRUE(store::clear());
        ASSERT_TRUE(store::write_unlocked(c.stored));
        // A write the expiry rule skips still returns success; only the stored file shows whether
        // it replaced anything.
        ASSERT_TRUE(store::write_unlocked(c.incoming));  // a skipped write is a success too
        EXPECT_EQ(store::read(), c.replaced ? c.incoming : c.stored);
    }
}

TEST_F(SessionWrite, InvalidStoredFilesReadAsNoneAndAreReplaced) {
    // The last entry is a file larger than k_max_session_file_bytes, so its size alone must make
    // it read as no session.
    const std::vector<std::pair<const char*, std::string>> stored = {
        {"empty", ""},
        {"empty object", "{}"},
        {"broken JSON", "{\"version\": 1, \"accessToken\": \"a"},
        {"binary", std::string("\0\x01\x02\xff", 4)},
        {"wrong types",
         R"({"version":"1","accessToken":"a","refreshToken":"r","expiresAt":5,"updatedAt":6,"updatedBy":"w"})"},
        {"very large", "{\"pad\":\"" + std::string(store::k_max_session_file_bytes, 'x') + "\"}"},
    };
    fs::create_directories(runtime());
    // Each content must read as no session, and the following write with expiry 1 must then win.
    // That proves the invalid file is not treated as a stored session whose later expiry would
    // block it.
    for (const auto& [name, text] : stored) {
        SCOPED_TRACE(name);
        write_text(session_path(), text);
        EXPECT_FALSE(store::read());
        // The stored expiry would block this write if the file were taken for a session.
        ASSERT_TRUE(store::write_unlocked(sample_session("u1", "access-1", 1)));
        EXPECT_EQ(store::read(), sample_session("u1", "access-1", 1));
    }
}

// The directory at the session path blocks the rename. The error must name the file, the directory
// must survive, and the temporary file named after this process's id must be gone.
TEST_F(SessionWrite, ADirectoryAtTheSessionPathIsAnErrorAndStaysPut) {
    fs::create_directories(session_path() / "inside");
    const auto wrote = store::write_unlocked(sample_session());
    ASSERT_FALSE(wrote);
    EXPECT_NE(wrote.error().message.find("tavrin-session.json"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(session_path() / "inside"));
    // The half-made temporary file is removed rather than left for the next write.
    EXPECT_FALSE(fs::exists(runtime() / ("tavrin-session.tmp." + std::to_string(::getpid()))));
}

// A directory sitting where this process's temporary file would go makes the write fail before
// anything is renamed, so the earlier session with expiry 1000 stays in place.
TEST_F(SessionWrite, AFailedWriteLeavesTheStoredSession) {
    const Session stored = sample_session("u1", "access-1", 1'000);
    ASSERT_TRUE(store::write_unlocked(stored));
    fs::create_directories(runtime() / ("tavrin-session.tmp." + std::to_string(::getpid())));
    ASSERT_FALSE(store::write_unlocked(sample_session("u1", "access-2", 2'000)));
    EXPECT_EQ(store::read(), stored);
}

// A regular file stands where the directory should be, so the write must fail and leave that
// file's content unchanged.
TEST_F(SessionWrite, ARuntimeDirThatIsAFileIsAnError) {
    write_text(runtime(), "not a directory");
    const auto wrote = store::write_unlocked(sample_session());
    ASSERT_FALSE(wrote);
    EXPECT_EQ(read_text(runtime()), "not a directory");
}

TEST_F(SessionWrite, UnreadableFileDoesNotBlockTheWrite) {
    // The superuser ignores permission bits, so mode 0 would not make the file unreadable and the
    // test would prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    fs::create_directories(runtime());
    ASSERT_TRUE(store::write_unlocked(sample_session("u1", "access-1", 9'999)));
    ::chmod(session_path().c_str(), 0);
    EXPECT_FALSE(store::read());
    // The unreadable file reads as no session, so this expiry of 1 replaces the stored 9999
    // instead of being blocked by it.
    ASSERT_TRUE(store::write_unlocked(sample_session("u1", "access-2", 1)));
    EXPECT_EQ(store::read(), sample_session("u1", "access-2", 1));
}

// clear succeeds whether or not the file exists, but fails on a directory and leaves it in place.
TEST_F(SessionWrite, ClearRemovesTheFileAndToleratesItsAbsence) {
    EXPECT_TRUE(store::clear());
    ASSERT_TRUE(store::write_unlocked(sample_session()));
    EXPECT_TRUE(store::clear());
    EXPECT_FALSE(fs::exists(session_path()));
    EXPECT_FALSE(store::read());

    fs::create_directories(session_path() / "inside");
    const auto cleared = store::clear();
    ASSERT_FALSE(cleared);
    EXPECT_TRUE(fs::is_directory(session_path() / "inside"));
}

// Opening a FIFO for reading waits until a writer opens it, so read must return no session here
// and not hang on the open.
TEST_F(SessionWrite, AFifoAtThePathReadsAsNoneWithoutBlocking) {
    fs::create_directories(runtime());
    ASSERT_EQ(::mkfifo(session_path().c_str(), 0600), 0);
    EXPECT_FALSE(store::read());
}

}  // namespace
}  // namespace tavrin_session
