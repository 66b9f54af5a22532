// Cross-cutting behaviour: CORS, malformed and oversized bodies, unknown endpoints, scripted
// faults, control endpoints, reset and auditing, options and persistence.
#include <unistd.h>

#include <filesystem>

#include "sandbox/options.hpp"
#include "support.hpp"

namespace sandbox::testing {
namespace {

using Core = ServiceTest;

// Exercises behaviour shared by the service's endpoints: CORS preflight and origin checks, error
// answers to malformed, oversized and unknown requests, scripted faults and hangs, the reset and
// audit control endpoints, command-line parsing and a file database that persists. Most tests use
// ServiceTest directly under the alias Core. WithoutControl turns control off in its constructor,
// which runs before any SetUp. The options and persistence tests have no fixture and call
// parse_command_line and Service::create themselves.
TEST_F(Core, PreflightAllowsTheUiOriginsWithCredentials) {
    // Each allowed origin must be echoed back exactly, with credentials allowed, because browsers
    // do not accept a wildcard origin together with credentials. X-Enterprise-Id must also be
    // among the allowed headers.
    for (const char* origin :
         {"tavrin-app://localhost", "http://127.0.0.1:5110", "http://localhost:5110",
          "http://127.0.0.1:4173", "http://localhost:4173"}) {
        auto r = client().Options(
            "/api/v1/users/me",
            {{"Origin", origin},
             {"Access-Control-Request-Method", "GET"},
             {"Access-Control-Request-Headers", "authorization, x-enterprise-id, content-type"}});
        ASSERT_TRUE(r) << origin;
        EXPECT_EQ(r->status, 204) << origin;
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), origin);
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Credentials"), "true");
        EXPECT_NE(r->get_header_value("Access-Control-Allow-Headers").find("X-Enterprise-Id"),
                  std::string::npos);
    }
}

TEST_F(Core, OtherOriginsAndHeadersAreRefused) {
    struct Refusal {
        const char* origin;
        const char* headers;
    };
    // An unlisted origin, a port one off an allowed one (5111 against 5110), or a header outside
    // the allowed set each turn the preflight into a 403 with a message.
    for (auto c :
         {Refusal{"https://evil.example", "authorization"}, Refusal{"http://localhost:5111", ""},
          Refusal{"tavrin-app://localhost", "x-secret"}}) {
        auto r =
            client().Options("/api/v1/users/me", {{"Origin", c.origin},
                                                  {"Access-Control-Request-Method", "GET"},
                                                  {"Access-Control-Request-Headers", c.headers}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 403) << c.origin << " " << c.headers;
        EXPECT_FALSE(message_of(r).empty());
    }
    // A plain GET from a foreign origin is refused outright with no Allow-Origin header, while the
    // UI origin gets 200 and its own origin echoed back.
    auto simple = client().Get("/api/v1/platform/release-train/current",
                               {{"Origin", "https://evil.example"}});
    ASSERT_TRUE(simple);
    EXPECT_EQ(simple->status, 403);
    EXPECT_FALSE(simple->has_header("Access-Control-Allow-Origin"));

    auto allowed =
        client().Get("/api/v1/platform/release-train/current", {{"Origin", k_ui_origin}});
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->status, 200);
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), k_ui_origin);
}

TEST_F(Core, BadBodiesAnswer400WithAMessage) {
    struct Bad {
        const char* body;
        const char* message;
    };
    // Syntax errors answer 400 and each kind has its own message: truncated JSON, a JSON value
    // that is not an object, and an empty body.
    for (auto c : {Bad{"{\"companyName\": ", "the request body is not valid JSON"},
                   Bad{"[1, 2]", "the request body must be a JSON object"},
                   Bad{"", "the request needs a JSON body"}}) {
        auto r = client().Post("/api/v1/auth/headless-login", c.body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << c.body;
        EXPECT_EQ(message_of(r), c.message);
    }
    // A well-formed object with a field of the wrong type is a validation error, 422, not a 400.
    auto wrong_kind = post_json("/api/v1/auth/headless-login",
                                {{"companyName", 5}, {"username", "a"}, {"password", "b"}});
    ASSERT_TRUE(wrong_kind);
    EXPECT_EQ(wrong_kind->status, 422);
    EXPECT_EQ(message_of(wrong_kind), "companyName must be a string");
}

TEST_F(Core, OversizedBodiesAnswer413AndTheServiceCarriesOn) {
    // The body is 1024 bytes past the configured limit. The later sign-in through token_for shows
    // the service still answers after refusing it.
    std::string huge(m_options.max_body_bytes + 1024, 'x');
    auto r = client().Post("/api/v1/auth/headless-login", huge, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    EXPECT_EQ(message_of(r), "the request body is too large");
    EXPECT_FALSE(token_for("operator").empty());
}

TEST_F(Core, UnknownEndpointsAnswerJson404) {
    auto r = client().Get("/api/v1/no/such/thing", {{"Origin", k_ui_origin}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    // The message names both the method and the full path, including the /api/v1 prefix.
    EXPECT_EQ(message_of(r), "no endpoint GET /api/v1/no/such/thing");
    // A browser refuses an answer whose allowed origin is given twice, and the page would never
    // see the message.
    EXPECT_EQ(r->get_header_value_count("Access-Control-Allow-Origin"), 1u);
    EXPECT_EQ(r->get_header_value_count("Access-Control-Allow-Credentials"), 1u);
}

TEST_F(Core, ScriptedFaultsAnswerForTheNextRequestsOnly) {
    std::string token = token_for("operator");
    // The fault path has no /api/v1 prefix. With count 2 the next two requests get the scripted
    // 503 and its body, and the third reaches the real handler.
    auto added = control(
        "/faults",
        {{"path", "/users/me"}, {"count", 2}, {"status", 503}, {"body", {{"message", "down"}}}});
    ASSERT_TRUE(added);
    ASSERT_EQ(added->status, 201) << added->body;
    for (int i = 0; i < 2; ++i) {
        auto r = client().Get("/api/v1/users/me", bearer(token));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 503);
        EXPECT_EQ(message_of(r), "down");
    }
    auto healed = client().Get("/api/v1/users/me", bearer(token));
    ASSERT_TRUE(healed);
    EXPECT_EQ(healed->status, 200);
}

TEST_F(Core, AHangingFaultOutlastsTheClientTimeout) {
    // hangMs 3000 holds the answer for three seconds, but the client waits at most 300 000
    // microseconds (0.3 s), so the call fails with a read error and no response.
    ASSERT_TRUE(
        control("/faults", {{"path", "/platform/release-train/current"}, {"hangMs", 3000}}));
    auto c = client();
    c.set_read_timeout(0, 300'000);
    auto r = c.Get("/api/v1/platform/release-train/current");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error(), httplib::Error::Read);
}

TEST_F(Core, ResetRestoresTheSeedAndMutationsAreAudited) {
    std::string token = token_for("operator");
    auto d = post_json("/api/v1/ads/accounts/acct-0001/disconnect", {{"confirmed", true}},
                       bearer(token));
    ASSERT_TRUE(d);
    ASSERT_EQ(d->status, 200) << d->body;

    auto audit = client().Get("/__sandbox/audit");
    ASSERT_TRUE(audit);
    bool found = false;
    // Each entry is ORed in, so the order of entries and any unrelated ones do not matter; one
    // match is enough.
    for (const auto& entry : body_of(audit)) {
        found =
            found || (entry["action"] == "account.disconnect" &&
                      entry["target"] == "account:acct-0001" && entry["userId"] == "usr-operator");
    }
    EXPECT_TRUE(found) << audit->body;

    // Reset brings acct-0001 back to active, which shows the disconnect above was undone.
    auto reset = control("/reset", Json::object());
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->status, 200);
    auto account = get_as("operator", "/api/v1/ads/accounts/acct-0001");
    ASSERT_TRUE(account);
    EXPECT_EQ(body_of(account)["isActive"], true);
    // Sessions belong to the data set, so the old token is gone with it.
    auto old = client().Get("/api/v1/users/me", bearer(token));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->status, 401);
}

class WithoutControl : public ServiceTest {
  protected:
    // With control disabled, a control request answers 404 like any unknown path.
    WithoutControl() { m_options.control = ControlMode::disabled; }
};

TEST_F(WithoutControl, ControlEndpointsDoNotExist) {
    auto r = control("/reset", Json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
}

TEST(options, CommandLinesAreParsedOrRefusedWithAReason) {
    // Each flag is given once so every parsed field can be checked; --reset and --enable-control
    // take no value.
    auto ok = parse_command_line({"--host", "0.0.0.0", "--port", "0", "--db", ":memory:", "--reset",
                                  "--seed", "large", "--token-ttl", "60", "--enable-control",
                                  "--upload-port", "5443"});
    ASSERT_TRUE(ok) << ok.error().message;
    EXPECT_EQ(ok->options.host, "0.0.0.0");
    EXPECT_EQ(ok->options.port, 0);
    EXPECT_EQ(ok->options.db_path, ":memory:");
    EXPECT_EQ(ok->options.reset, ResetMode::reset_to_seed);
    EXPECT_EQ(ok->options.seed, SeedKind::large);
    EXPECT_EQ(ok->options.token_ttl_seconds, 60);
    EXPECT_EQ(ok->options.control, ControlMode::enabled);
    EXPECT_EQ(ok->options.upload_port, 5443);

    auto defaults = parse_command_line({});
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->options.port, 4200);
    // Uploads take any free port unless told; the UI learns the address from each upload-url.
    EXPECT_EQ(defaults->options.upload_port, 0);
    EXPECT_NE(defaults->options.db_path.find("tavrin-ads-sandbox/"), std::string::npos);

    struct Refused {
        std::vector<std::string> args;
        const char* message;
    };
    // Each refusal quotes the offending value. Ports must be 0 to 65535, and the token lifetime
    // must be 1 to 2592000 seconds, which is 30 days.
    for (const auto& c :
         {Refused{{"--port", "70000"},
                  "--port expects a whole number from 0 to 65535, got \"70000\""},
          Refused{{"--port"}, "--port needs a value"},
          Refused{{"--upload-port", "-1"},
                  "--upload-port expects a whole number from 0 to 65535, got \"-1\""},
          Refused{{"--seed", "huge"}, "--seed expects demo or large, got \"huge\""},
          Refused{{"--token-ttl", "0"},
                  "--token-ttl expects a whole number from 1 to 2592000, got \"0\""},
          Refused{{"--frobnicate"}, "unknown option \"--frobnicate\""}}) {
        auto r = parse_command_line(c.args);
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(r.error().message, c.message);
    }
}

TEST(persistence, AFileDatabaseKeepsItsDataUntilReset) {
    // The directory name includes the process id, so concurrent test processes do not share a
    // database. The nested path does not exist yet, so the successful create shows the missing
    // parent directories are made.
    auto dir = std::filesystem::temp_directory_path() /
               ("tavrin-sandbox-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ServiceOptions o;
    o.port = 0;
    o.db_path = (dir / "nested" / "sandbox.sqlite3").string();
    o.worker_threads = 4;
    {
        auto s = Service::create(o);
        ASSERT_TRUE(s) << s.error().message;
        ASSERT_TRUE((*s)->state().db->execute(
            "UPDATE users SET display_name = 'Changed' WHERE id = 'usr-operator'"));
    }
    // Reopens the file with the given reset mode and reads the operator's display name. first
    // returns a result that holds an optional, so both layers are checked before the value is
    // read, and an empty string stands for any miss.
    auto display_name = [&](ResetMode reset) {
        o.reset = reset;
        auto s = Service::create(o);
        EXPECT_TRUE(s);
        auto name = (*s)->state().db->first<std::string>(
            "SELECT display_name FROM users WHERE id = 'usr-operator'", {},
            [](const Row& r) { return r.text(0); });
        return name && *name ? **name : std::string();
    };
    // keep_data keeps the earlier update, and reset_to_seed brings back the seeded name.
    EXPECT_EQ(display_name(ResetMode::keep_data), "Changed");
    EXPECT_EQ(display_name(ResetMode::reset_to_seed), "Avery Lin");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sandbox::testing
