/*
 * Tests the page bridge: keys and the injected script, parsing of page messages, the reply format,
 * event emit scripts and origin parsing.
 */
#include "window_shell/bridge.hpp"

#include <gtest/gtest.h>

#include "window_shell/app_core.hpp"

namespace {
using namespace window_shell;

TEST(Bridge, ScriptCarriesTheKeyAndDefinesTheApi) {
    const std::string key = bridge_key();
    // Each key is 32 characters long and fresh on every call, so two calls should differ.
    EXPECT_EQ(key.size(), 32u);
    EXPECT_NE(key, bridge_key());
    const std::string script =
        bridge_script(key, {"tavrin-app://localhost", "http://127.0.0.1:5110"});
    // Origins are inserted as a compact JSON array literal and the key as a single-quoted string,
    // and no @KEY@ or @ORIGINS@ placeholder is left behind.
    EXPECT_NE(script.find(R"(["tavrin-app://localhost","http://127.0.0.1:5110"].indexOf)"),
              std::string::npos);
    EXPECT_NE(script.find("'" + key + "'"), std::string::npos);
    EXPECT_EQ(script.find("@KEY@"), std::string::npos);
    EXPECT_EQ(script.find("@ORIGINS@"), std::string::npos);
    for (const char* part : {"__TAVRIN__", "invoke", "listen", "plugin:shell|open"}) {
        EXPECT_NE(script.find(part), std::string::npos) << part;
    }
}

TEST(Bridge, MessagesParseOrAnswerAFailure) {
    struct Row {
        std::string text;
        bool ok;
    };
    // A message needs a string key and a string command. args may be an object, null or missing,
    // and every accepted message ends up with object args, as checked below. Invalid UTF-8, an
    // array and non-JSON text are refused.
    const Row rows[] = {
        {R"({"key":"k","command":"read_session_credential","args":{}})", true},
        {R"({"key":"k","command":"take_pending_sso_results"})", true},
        {R"({"key":"k","command":"x","args":null})", true},
        {R"({"command":"x","args":{}})", false},
        {R"({"key":1,"command":"x"})", false},
        {R"({"key":"k","command":["x"]})", false},
        {R"([1,2])", false},
        {"not json at all", false},
        {"", false},
        {std::string("{\"key\":\"\xff\xfe\"}"), false},
    };
    for (const auto& r : rows) {
        auto parsed = parse_bridge_message(r.text);
        EXPECT_EQ(parsed.has_value(), r.ok) << r.text;
        if (parsed) {
            EXPECT_TRUE(parsed->args.is_object()) << r.text;
        }
    }
}

TEST(Bridge, RepliesWrapValuesAndPlainStringErrors) {
    EXPECT_EQ(bridge_reply(CommandResult(json::array({"a"}))), R"({"ok":true,"value":["a"]})");
    EXPECT_EQ(bridge_reply(CommandResult(json(nullptr))), R"({"ok":true,"value":null})");
    EXPECT_EQ(bridge_reply(CommandResult(failure("session changed"))),
              R"({"ok":false,"error":"session changed"})");
    // Invalid UTF-8 from a system message must not break the reply.
    EXPECT_NO_THROW(bridge_reply(CommandResult(failure("session io: \xff"))));
}

TEST(Bridge, EmitScriptQuotesEventAndPayload) {
    EXPECT_EQ(bridge_emit_script("sso-result", json("a=1&b='2'</script>")),
              R"(window.__TAVRIN__&&window.__TAVRIN__.__emit("sso-result","a=1&b='2'</script>");)");
    EXPECT_EQ(bridge_emit_script("tavrin-session-changed", json(nullptr)),
              R"(window.__TAVRIN__&&window.__TAVRIN__.__emit("tavrin-session-changed",null);)");
}

TEST(Bridge, OriginsAreSchemeAndAuthority) {
    EXPECT_EQ(origin_of("tavrin-app://localhost/index.html"), "tavrin-app://localhost");
    // The scheme is lowercased and path, query and fragment are dropped; about:blank and the empty
    // string give an empty origin.
    EXPECT_EQ(origin_of("TAVRIN-APP://localhost"), "tavrin-app://localhost");
    EXPECT_EQ(origin_of("http://127.0.0.1:5110/?x#y"), "http://127.0.0.1:5110");
    EXPECT_EQ(origin_of("about:blank"), "");
    EXPECT_EQ(origin_of(""), "");
}
}  // namespace
