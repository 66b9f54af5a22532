// The tavrin-session tool against the file contract: it reads a file written by hand, writes a
// file byte for byte in the shared format, and answers with the documented exit statuses.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tavrin_session/store.hpp"
#include "test_support.hpp"

namespace tavrin_session {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::run;
using testing::RuntimeDirTest;
using testing::write_text;

// Each test gets its own runtime directory, and every tool started with run() inherits it through
// the environment.
class SessionTool : public RuntimeDirTest {};

TEST_F(SessionTool, ReadsAFileWrittenByHand) {
    // The fixture only names the runtime directory, so a test that writes the file first has to
    // create it.
    fs::create_directories(runtime());
    // The hand-written file has no idToken and no userKey. The expected output shows idToken as
    // null and userKey as ":o1", built from orgId "o1".
    write_text(session_path(),
               "{\n"
               "  \"version\": 1,\n"
               "  \"accessToken\": \"a1\",\n"
               "  \"refreshToken\": \"r1\",\n"
               "  \"expiresAt\": 1730000000000,\n"
               "  \"orgId\": \"o1\",\n"
               "  \"scopes\": [\n"
               "    \"ads:campaign:read\"\n"
               "  ],\n"
               "  \"updatedAt\": 1729999999999,\n"
               "  \"updatedBy\": \"launcher\"\n"
               "}");
    const auto result = run({SESSION_TOOL_PATH, "read"});
    EXPECT_EQ(result.status, 0) << result.err;
    // read prints one compact JSON line with loggedOut false. The key order differs from the file:
    // updatedBy comes before updatedAt.
    EXPECT_EQ(result.out,
              R"({"loggedOut":false,"accessToken":"a1","refreshToken":"r1","idToken":null,)"
              R"("expiresAt":1730000000000,"orgId":"o1","userKey":":o1",)"
              R"("scopes":["ads:campaign:read"],"updatedBy":"launcher","updatedAt":1729999999999})"
              "\n");
}

// orgId is null in the arguments, and the expected file has no orgId line at all. write itself
// prints null.
TEST_F(SessionTool, WritesTheExactSharedFormat) {
    const std::string args =
        R"({"accessToken":"a1","refreshToken":"r1","idToken":"i1","expiresAt":1730000000000,)"
        R"("orgId":null,"userKey":"sub:o1","scopes":["ads:campaign:read","ads:campaign:manage"],)"
        R"("updatedBy":"tavrin-session"})";
    // Arguments on standard input work the same as on the command line.
    const auto result = run({SESSION_TOOL_PATH, "write"}, args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "null\n");

    // store::read in the test process reads the same file, because the fixture's environment
    // variable applies here too. The tool sets updatedAt at write time, so the expected text takes
    // it from the stored session.
    const auto stored = store::read();
    ASSERT_TRUE(stored);
    EXPECT_EQ(read_text(session_path()),
              "{\n"
              "  \"version\": 1,\n"
              "  \"accessToken\": \"a1\",\n"
              "  \"refreshToken\": \"r1\",\n"
              "  \"idToken\": \"i1\",\n"
              "  \"expiresAt\": 1730000000000,\n"
              "  \"userKey\": \"sub:o1\",\n"
              "  \"scopes\": [\n"
              "    \"ads:campaign:read\",\n"
              "    \"ads:campaign:manage\"\n"
              "  ],\n"
              "  \"updatedAt\": " +
                  std::to_string(stored->updated_at) +
                  ",\n"
                  "  \"updatedBy\": \"tavrin-session\"\n"
                  "}");
}

// All cases share one runtime directory and run in order. "read with nothing stored" must come
// before "write", the guarded write fails only because "write" stored a session, and "clear" runs
// last.
TEST_F(SessionTool, ExitStatusesTellSuccessFailureAndMisuseApart) {
    const std::string valid =
        R"({"accessToken":"a","refreshToken":"r","expiresAt":5,"scopes":[],"updatedBy":"t"})";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* stderr_has;
    };
    // Status 2 marks misuse of the command line, 1 a well-formed request that failed, and 0
    // success.
    const std::vector<Case> cases = {
        {"no command", {}, 2, "usage"},
        {"unknown command", {"erase"}, 2, "unknown command"},
        {"read with an argument", {"read", "x"}, 2, "usage"},
        {"write with text that is not JSON", {"write", "{oops"}, 2, "not valid JSON"},
        {"write with two arguments", {"write", valid, valid}, 2, "usage"},
        {"watch with a bad interval", {"watch", "--interval-ms", "soon"}, 2, "interval"},
        {"write missing a key", {"write", R"({"accessToken":"a"})"}, 1, "refreshToken"},
        {"write with a fractional expiry",
         {"write",
          R"({"accessToken":"a","refreshToken":"r","expiresAt":1.5,"scopes":[],"updatedBy":"t"})"},
         1,
         "expiresAt"},
        {"read with nothing stored", {"read"}, 0, ""},
        {"write", {"write", valid}, 0, ""},
        {"write guarded by an empty session while one is stored",
         {"write",
          R"({"accessToken":"b","refreshToken":"r","expiresAt":6,"scopes":[],"updatedBy":"t","expectedSession":{}})"},
         1,
         "session changed"},
        {"clear", {"clear"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {SESSION_TOOL_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto result = run(argv);
        EXPECT_EQ(result.status, c.status) << result.err;
        // An empty stderr_has always matches, because find("") returns 0.
        EXPECT_NE(result.err.find(c.stderr_has), std::string::npos) << result.err;
    }
    // After the final clear, the session file is gone and a logout marker is left beside it.
    EXPECT_FALSE(fs::exists(session_path()));
    EXPECT_TRUE(fs::exists(runtime() / "tavrin-session.logout"));
}

TEST_F(SessionTool, WatchPrintsOneLinePerEventUntilInterrupted) {
    auto watcher = testing::Child::spawn({SESSION_TOOL_PATH, "watch", "--interval-ms", "50"},
                                         testing::ChildStderr::merged_into_stdout);
    // The tool says where it watches once its first read is done; changes after that are seen.
    const auto ready = watcher.read_line();
    ASSERT_TRUE(ready);
    // rfind with position 0 checks only for the prefix.
    EXPECT_EQ(ready->rfind("watching ", 0), 0u) << *ready;

    const auto written =
        run({SESSION_TOOL_PATH, "write",
             R"({"accessToken":"a","refreshToken":"r","expiresAt":5,"userKey":"u9",)"
             R"("scopes":[],"updatedBy":"t"})"});
    ASSERT_EQ(written.status, 0) << written.err;
    // Each change yields the session event first; the identity event follows because the identity
    // went from none to "u9".
    EXPECT_EQ(watcher.read_line(), R"({"event":"tavrin-session-changed","payload":null})");
    EXPECT_EQ(watcher.read_line(), R"({"event":"tavrin-identity-changed","payload":"u9"})");

    // Clearing replaces the identity with none, so the identity event carries a null payload.
    ASSERT_EQ(run({SESSION_TOOL_PATH, "clear"}).status, 0);
    EXPECT_EQ(watcher.read_line(), R"({"event":"tavrin-session-changed","payload":null})");
    EXPECT_EQ(watcher.read_line(), R"({"event":"tavrin-identity-changed","payload":null})");

    // The test expects the tool to exit with status 0 when SIGTERM interrupts it.
    watcher.kill(SIGTERM);
    EXPECT_EQ(watcher.wait(), 0);
}

}  // namespace
}  // namespace tavrin_session
