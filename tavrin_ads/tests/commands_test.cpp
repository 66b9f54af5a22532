/*
 * Checks how the host answers commands that pages invoke, using the host fixture. Each test starts
 * a host with start_host, then invokes by name with invoke_from_page from the "main" page, usually
 * with the app origin. It then checks the answer, or error text, against what the fakes recorded:
 * session calls, opened addresses and window state. An empty session call list shows that a
 * refusal came before the session service ran.
 */
#include "host_fixture.hpp"

namespace tavrin_ads::testing {
namespace {

// A complete, accepted argument set for write_session_credential. Each argument row changes one
// field of it, so a refusal can be traced to that field; expectedSession null counts as present.
ws::json write_args() {
    return {{"accessToken", "a"},
            {"refreshToken", "r"},
            {"idToken", "i"},
            {"expiresAt", 1700000000000},
            {"orgId", "o1"},
            {"userKey", "u1:o1"},
            {"scopes", {"ads:campaign:read"}},
            {"updatedBy", "tavrin-ads"},
            {"expectedSession", nullptr}};
}

TEST(Commands, UnknownOrDifferentlyCasedNamesAreNotFound) {
    HostRun run;
    start_host(run);
    // Names match exactly. Case and separator variants, a near name and the empty name all answer
    // "command <name> not found".
    for (const std::string name : {"Read_Session_Credential", "read-session-credential",
                                   "take_pending", "", "READ_SESSION_CREDENTIAL"}) {
        auto answer = run.app()->invoke_from_page("main", ws::app_origin, name);
        ASSERT_FALSE(answer.has_value()) << name;
        EXPECT_NE(answer.error().find("command " + name + " not found"), std::string::npos)
            << answer.error();
    }
    EXPECT_TRUE(run.session->calls.empty());
}

TEST(Commands, WriteArgumentsAreCheckedBeforeTheCommandRuns) {
    struct Row {
        const char* what;
        std::function<void(ws::json&)> change;
        bool runs;
        const char* key_in_error;
    };
    // runs says whether the command should reach the session service, and key_in_error names the
    // argument the refusal must mention. For example, expiresAt 1.5, a numeric string and the
    // largest unsigned 64-bit value are all refused naming expiresAt, while an absent idToken or a
    // null orgId still runs.
    const Row rows[] = {
        {"complete", [](ws::json&) {}, true, ""},
        {"expiresAt fractional", [](ws::json& a) { a["expiresAt"] = 1.5; }, false, "expiresAt"},
        {"expiresAt string", [](ws::json& a) { a["expiresAt"] = "1700000000000"; }, false,
         "expiresAt"},
        {"expiresAt beyond 64 bits", [](ws::json& a) { a["expiresAt"] = 18446744073709551615ULL; },
         false, "expiresAt"},
        {"idToken absent", [](ws::json& a) { a.erase("idToken"); }, true, ""},
        {"orgId and userKey null",
         [](ws::json& a) {
             a["orgId"] = nullptr;
             a["userKey"] = nullptr;
         },
         true, ""},
        {"expectedSession absent", [](ws::json& a) { a.erase("expectedSession"); }, true, ""},
        {"accessToken missing", [](ws::json& a) { a.erase("accessToken"); }, false, "accessToken"},
        {"refreshToken a number", [](ws::json& a) { a["refreshToken"] = 5; }, false,
         "refreshToken"},
        {"scopes missing", [](ws::json& a) { a.erase("scopes"); }, false, "scopes"},
        {"scopes with a number",
         [](ws::json& a) {
             a["scopes"] = {"x", 1};
         },
         false, "scopes"},
        {"updatedBy null", [](ws::json& a) { a["updatedBy"] = nullptr; }, false, "updatedBy"},
        {"guard a string", [](ws::json& a) { a["expectedSession"] = "x"; }, false,
         "expectedSession"},
        {"guard updatedAt fractional",
         [](ws::json& a) {
             a["expectedSession"] = {{"updatedAt", 2.5}};
         },
         false, "updatedAt"},
    };
    for (const auto& r : rows) {
        // A fresh host per row, so the session call count reflects only this row's invocation.
        HostRun run;
        start_host(run);
        ws::json args = write_args();
        r.change(args);
        auto answer =
            run.app()->invoke_from_page("main", ws::app_origin, "write_session_credential", args);
        EXPECT_EQ(answer.has_value(), r.runs) << r.what;
        // One recorded call on success and none on refusal, so argument checks happen before the
        // command runs.
        EXPECT_EQ(run.session->calls.size(), r.runs ? 1u : 0u) << r.what;
        if (!r.runs) {
            EXPECT_NE(answer.error().find(r.key_in_error), std::string::npos)
                << r.what << ": " << answer.error();
        } else {
            // The session receives the changed arguments exactly, so an absent idToken stays
            // absent rather than being filled in.
            EXPECT_EQ(run.session->calls[0].second, args) << "arguments pass unchanged";
        }
    }
}

TEST(Commands, SessionCommandErrorsReachThePageVerbatim) {
    HostRun run;
    start_host(run, {"tavrin-ads"}, [](HostServices& services) {
        // Replaces only the clear handler; its failure text must reach the page with no prefix
        // added.
        services.session.clear = [](const ws::json&) {
            return ws::CommandResult(ws::failure("session lock busy"));
        };
    });
    auto answer = run.app()->invoke_from_page("main", ws::app_origin, "clear_session_credential");
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), "session lock busy");
}

TEST(Commands, TakeAnswersEverythingQueuedOnceThenEmpty) {
    HostRun run;
    start_host(run);
    const std::string ticket(40, 'a');
    // Simulates another start carrying a 40-character ticket; pump runs the queued work so the
    // ticket is pending before the first take.
    run.app()->second_launch({"tavrin-ads", "--handoff=" + ticket}, "/");
    run.app()->pump();
    auto first =
        run.app()->invoke_from_page("main", ws::app_origin, "take_pending_launcher_handoffs");
    auto second =
        run.app()->invoke_from_page("main", ws::app_origin, "take_pending_launcher_handoffs");
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_EQ(*first, ws::json::array({ticket}));
    // Taking drains the queue: the ticket is answered once, then the queue is empty. SSO results
    // have their own queue, also empty here.
    EXPECT_EQ(*second, ws::json::array());
    auto sso = run.app()->invoke_from_page("main", ws::app_origin, "take_pending_sso_results");
    EXPECT_EQ(*sso, ws::json::array());
}

TEST(Permissions, OnlyGrantedShellOperationsRun) {
    struct Row {
        std::string_view operation;
        ws::json args;
        bool allowed;
    };
    const Row rows[] = {
        {ws::ops::window_show, ws::json::object(), true},
        {ws::ops::window_toggle_maximize, ws::json::object(), true},
        {ws::ops::app_version, ws::json::object(), true},
        {ws::ops::window_set_title, {{"title", "x"}}, false},
        {ws::ops::window_maximize, ws::json::object(), false},
        {ws::ops::window_set_position, {{"x", 1}, {"y", 1}}, false},
        {ws::ops::shell_execute, {{"program", "sh"}}, false},
        {ws::ops::window_unmaximize, ws::json::object(), false},
        {ws::ops::window_set_fullscreen, {{"fullscreen", true}}, false},
        {"plugin:window|set_always_on_top", {{"alwaysOnTop", true}}, false},
        {ws::ops::window_unminimize, ws::json::object(), true},
        {ws::ops::window_set_focus, ws::json::object(), true},
        {ws::ops::window_is_maximized, ws::json::object(), true},
    };
    // One host serves every row, so an allowed operation's effects persist; the title check below
    // relies on the refused set_title leaving the original title.
    HostRun run;
    start_host(run);
    for (const auto& r : rows) {
        const std::string op(r.operation);
        auto answer = run.app()->invoke_from_page("main", ws::app_origin, op, r.args);
        EXPECT_EQ(answer.has_value(), r.allowed)
            << op << ": " << (answer.has_value() ? "" : answer.error());
        if (!r.allowed) {
            EXPECT_NE(answer.error().find("not allowed"), std::string::npos);
        }
    }
    EXPECT_EQ(run.main()->state.title, "Tavrin Ads — 广告投放与优化")
        << "the refused title change did not happen";
    auto version =
        run.app()->invoke_from_page("main", ws::app_origin, std::string(ws::ops::app_version));
    EXPECT_EQ(*version, "0.1.4");
}

TEST(Permissions, PagesOfOtherOriginsCannotInvokeAnything) {
    HostRun run;
    start_host(run);
    // The loopback address, another app scheme and the empty origin are all refused, and none of
    // them reaches the session service.
    for (const char* origin :
         {"https://evil.example", "tavrin-app://other", "http://127.0.0.1:5110", ""}) {
        auto answer = run.app()->invoke_from_page("main", origin, "read_session_credential");
        EXPECT_FALSE(answer.has_value()) << origin;
    }
    EXPECT_TRUE(run.session->calls.empty());
}

TEST(Permissions, ShellOpenFollowsTheOpenScope) {
    // The authorize link is accepted only with a 43-character request token and provider
    // amazon-ads. Rows test 44 and 42 characters, and another provider, and each is refused.
    const std::string token43(43, 'A');
    struct Row {
        std::string address;
        bool opened;
    };
    const Row rows[] = {
        {"https://example.com/a?b=c", true},
        {"mailto:ops@example.com", true},
        {"https://example.com/a b", false},
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"tavrin-seller://shops/s_1/authorize?request=" + token43 + "&provider=amazon-ads", true},
        {"tavrin-seller://shops/s_1/authorize?request=" + token43 + "A&provider=amazon-ads", false},
        {"tavrin-seller://shops/s_1/authorize?request=" + token43.substr(1) +
             "&provider=amazon-ads",
         false},
        {"tavrin-seller://shops/s_1/authorize?request=" + token43 + "&provider=other", false},
    };
    HostRun run;
    start_host(run);
    std::vector<std::string> expected;
    for (const auto& r : rows) {
        auto answer = run.app()->invoke_from_page(
            "main", ws::app_origin, std::string(ws::ops::shell_open), {{"path", r.address}});
        EXPECT_EQ(answer.has_value(), r.opened) << r.address;
        if (r.opened) expected.push_back(r.address);
    }
    // opened() must list exactly the accepted addresses in row order, so a refused address was
    // never handed on to be opened.
    EXPECT_EQ(run.app()->opened(), expected);
}

}  // namespace
}  // namespace tavrin_ads::testing

namespace tavrin_ads::testing {
namespace {

// Whatever the grant lets the page call must be there to call: a granted operation that answers
// "not found" is a grant the page can never use.
TEST(Commands, EveryGrantedOperationExists) {
    HostRun run;
    start_host(run);
    for (const std::string& op : tavrin::config::PermissionGrant().operations) {
        if (op.ends_with("|*")) continue;  // a whole area, not one operation
        const auto answer = run.app()->invoke_from_page("main", ws::app_origin, op);
        if (answer) continue;
        // Only "not found" fails the test. A granted operation invoked with no arguments may still
        // be refused for missing arguments, which shows it exists.
        EXPECT_EQ(answer.error().find("command " + op + " not found"), std::string::npos) << op;
    }
}

}  // namespace
}  // namespace tavrin_ads::testing
