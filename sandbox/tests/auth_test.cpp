// Sign-in, tokens, renewal, sign-out, launcher handoff, product access and single sign-on.
#include <regex>

#include "sandbox/crypto.hpp"
#include "support.hpp"

namespace sandbox::testing {
namespace {

using Auth = ServiceTest;

// Returns the JSON in the middle dot-separated part of a token, decoded from base64url without
// checking any signature. For "a.b.c", first is 1 and second is 3, so substr(2, 1) gives "b".
Json payload_of(const std::string& token) {
    auto first = token.find('.');
    auto second = token.find('.', first + 1);
    // With fewer than two dots there is no middle part, and a null Json is returned.
    if (first == std::string::npos || second == std::string::npos) return Json();
    auto decoded = base64url_decode(token.substr(first + 1, second - first - 1));
    // parse without exceptions gives a value that is not an object for bad text, and callers
    // assert is_object().
    return decoded ? Json::parse(*decoded, nullptr, false) : Json();
}

TEST_F(Auth, PasswordSignInAnswersTokensOrTheReasonItFailed) {
    struct Attempt {
        const char* company;
        const char* username;
        const char* password;
        int status;
        const char* message;
    };
    // The company matches by short name or by full name, and the username matches regardless of
    // case ("ANALYST"). A wrong password, an unknown company and an unknown user all get one
    // shared 401 message, so the reply does not tell which was wrong. A departed employee, a
    // disabled company and an SSO-only company get 403, and an empty username gets 422.
    for (auto c :
         {Attempt{"tavrin-demo", "operator", k_password, 200, ""},
          Attempt{"Tavrin Demo Trading Co.", "ANALYST", k_password, 200, ""},
          Attempt{"tavrin-demo", "operator", "wrong", 401, "公司名称、用户名或密码错误"},
          Attempt{"no-such-company", "operator", k_password, 401, "公司名称、用户名或密码错误"},
          Attempt{"tavrin-demo", "nobody", k_password, 401, "公司名称、用户名或密码错误"},
          Attempt{"tavrin-demo", "former", k_password, 403, "员工已离职,无权登录"},
          Attempt{"tavrin-closed", "operator", k_password, 403, "企业账号已停用,请联系商务恢复"},
          Attempt{"tavrin-sso", "operator", k_password, 403,
                  "该企业已启用强制 SSO 登录,请使用第三方账号登录"},
          Attempt{"tavrin-demo", "", k_password, 422, "username is required"}}) {
        auto r = post_json("/api/v1/auth/headless-login", {{"companyName", c.company},
                                                           {"username", c.username},
                                                           {"password", c.password},
                                                           {"productId", "ads"}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.company << "/" << c.username << ": " << r->body;
        EXPECT_EQ(message_of(r), c.message) << c.company << "/" << c.username;
    }
}

TEST_F(Auth, AccessTokensCarrySubjectOrganisationScopesAndExpiry) {
    Json answer = login("analyst");
    EXPECT_EQ(answer["org_id"], "org-tavrin-demo");
    EXPECT_EQ(answer["expires_in"], 3600);
    EXPECT_FALSE(answer["refresh_token"].get<std::string>().empty());
    EXPECT_FALSE(answer["id_token"].get<std::string>().empty());
    // The decoded claims must agree with the sign-in answer, and the expiry must lie after the
    // issue time.
    Json payload = payload_of(answer["access_token"]);
    ASSERT_TRUE(payload.is_object());
    EXPECT_EQ(payload["sub"], "usr-analyst");
    EXPECT_EQ(payload["org"], "org-tavrin-demo");
    EXPECT_EQ(payload["scopes"], answer["scopes"]);
    EXPECT_GT(payload["exp"].get<std::int64_t>(), payload["iat"].get<std::int64_t>());
    auto scopes = answer["scopes"].get<std::vector<std::string>>();
    // The analyst holds the ads read scope but not campaign management.
    EXPECT_NE(std::find(scopes.begin(), scopes.end(), "launcher:ads:read"), scopes.end());
    EXPECT_EQ(std::find(scopes.begin(), scopes.end(), "ads:campaign:manage"), scopes.end());
}

TEST_F(Auth, RequestsWithoutAValidTokenAnswer401) {
    std::string token = token_for("operator");
    struct Attempt {
        httplib::Headers headers;
        const char* message;
    };
    // A missing header and a Basic header get the same "no access token" message, so only the
    // Bearer scheme is read. A malformed bearer gets "not valid".
    for (const auto& c :
         {Attempt{{}, "sign in first: the request carries no access token"},
          Attempt{{{"Authorization", "Bearer not.a.token"}}, "the access token is not valid"},
          Attempt{{{"Authorization", "Basic " + token}},
                  "sign in first: the request carries no access token"}}) {
        auto r = client().Get("/api/v1/users/me", c.headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 401);
        EXPECT_EQ(message_of(r), c.message);
    }
    // A valid token sent with another organisation's X-Enterprise-Id gets 403, not 401.
    auto other_org = client().Get(
        "/api/v1/users/me", {{"Authorization", "Bearer " + token}, {"X-Enterprise-Id", "org-x"}});
    ASSERT_TRUE(other_org);
    EXPECT_EQ(other_org->status, 403);

    // The clock is moved 3601 seconds ahead, one second past the 3600 of expires_in.
    ASSERT_TRUE(control("/clock/advance", {{"ms", 3601 * 1000}}));
    auto expired = client().Get("/api/v1/users/me", bearer(token));
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->status, 401);
    EXPECT_EQ(message_of(expired), "the access token has expired");
}

TEST_F(Auth, RefreshRotatesTheRefreshToken) {
    Json first = login("operator");
    std::string old_refresh = first["refresh_token"];
    auto renewed = post_json("/api/v1/auth/refresh", {{"refreshToken", old_refresh},
                                                      {"organizationId", "org-tavrin-demo"}});
    ASSERT_TRUE(renewed);
    ASSERT_EQ(renewed->status, 200) << renewed->body;
    Json second = body_of(renewed);
    // Each refresh issues a new refresh token. Reusing the old one then gets 401, while the newest
    // one still works.
    EXPECT_NE(second["refresh_token"], old_refresh);
    EXPECT_NE(second["access_token"], first["access_token"]);
    EXPECT_EQ(second["org_id"], "org-tavrin-demo");

    auto reused = post_json("/api/v1/auth/refresh", {{"refreshToken", old_refresh}});
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->status, 401);

    auto again = post_json("/api/v1/auth/refresh", {{"refreshToken", second["refresh_token"]}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);

    // An empty body gets 401, the same as a spent token, rather than 400.
    auto missing = client().Post("/api/v1/auth/refresh", "", "application/json");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 401);
    // A valid refresh token presented for another organisation gets 403.
    auto other_org = post_json(
        "/api/v1/auth/refresh",
        {{"refreshToken", body_of(again)["refresh_token"]}, {"organizationId", "org-tavrin-sso"}});
    ASSERT_TRUE(other_org);
    EXPECT_EQ(other_org->status, 403);
}

TEST_F(Auth, LogoutEndsTheSessionOfBothTokens) {
    Json answer = login("operator");
    std::string access = answer["access_token"];
    auto out = post_json("/api/v1/auth/logout", Json::object(), bearer(access));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 204);
    // After logout the access token and its refresh token are both refused.
    auto me = client().Get("/api/v1/users/me", bearer(access));
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 401);
    auto renewed = post_json("/api/v1/auth/refresh", {{"refreshToken", answer["refresh_token"]}});
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->status, 401);
    // Signing out again, or without any token, is harmless.
    auto again = client().Post("/api/v1/auth/logout", "", "application/json");
    // The second sign-out carries no token at all and still gets 204.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 204);
}

TEST_F(Auth, HandoffTicketsAreSingleUseAndShortLived) {
    auto issued = control("/handoff-tickets", {{"username", "analyst"}});
    ASSERT_TRUE(issued);
    ASSERT_EQ(issued->status, 201) << issued->body;
    std::string ticket = body_of(issued)["ticket"];
    // Tickets are 40 lowercase hexadecimal characters.
    EXPECT_TRUE(std::regex_match(ticket, std::regex("[0-9a-f]{40}")));

    // The upper-case copy is accepted. The lower-case original is then refused as already used, so
    // ticket matching ignores case and both spellings are one ticket.
    std::string upper = ticket;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto exchanged =
        post_json("/api/v1/auth/launcher-handoff", {{"ticket", upper}, {"productId", "ads"}});
    ASSERT_TRUE(exchanged);
    ASSERT_EQ(exchanged->status, 200) << exchanged->body;
    Json answer = body_of(exchanged);
    EXPECT_EQ(payload_of(answer["access_token"])["sub"], "usr-analyst");
    EXPECT_GT(answer["expires_at"].get<std::int64_t>(), 0);

    auto reused =
        post_json("/api/v1/auth/launcher-handoff", {{"ticket", ticket}, {"productId", "ads"}});
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->status, 401);

    auto malformed =
        post_json("/api/v1/auth/launcher-handoff", {{"ticket", "abc"}, {"productId", "ads"}});
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->status, 400);

    std::string late = body_of(control("/handoff-tickets", {{"username", "operator"}}))["ticket"];
    // Advancing 121 seconds expires an unused ticket, so a ticket lives less than 121 seconds.
    ASSERT_TRUE(control("/clock/advance", {{"ms", 121'000}}));
    auto expired =
        post_json("/api/v1/auth/launcher-handoff", {{"ticket", late}, {"productId", "ads"}});
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->status, 401);
}

TEST_F(Auth, ProductAccessFollowsTheLauncherScope) {
    struct Expectation {
        const char* username;
        const char* product;
        int status;
    };
    // Access follows the user's product scope: the outsider may use seller but not ads, and the
    // analyst the reverse.
    for (auto c : {Expectation{"operator", "ads", 200}, Expectation{"analyst", "ads", 200},
                   Expectation{"outsider", "ads", 403}, Expectation{"outsider", "seller", 200},
                   Expectation{"admin", "ads", 200}, Expectation{"analyst", "seller", 403}}) {
        auto r =
            get_as(c.username, std::string("/api/v1/platform/products/") + c.product + "/access");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.username << " " << c.product;
        Json b = body_of(r);
        EXPECT_EQ(b["productId"], c.product);
        // The body names the product and says authorized even when the status is 403.
        EXPECT_EQ(b["authorized"], c.status == 200);
    }
    auto anonymous = client().Get("/api/v1/platform/products/ads/access");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);
}

TEST_F(Auth, SsoEnforcementIsReportedPerCompany) {
    struct Expectation {
        const char* company;
        bool enforced;
        const char* provider;
    };
    // An unknown company gets 200 with enforced false and no provider field, not 404.
    for (auto c :
         {Expectation{"tavrin-demo", false, "feishu"}, Expectation{"tavrin-sso", true, "wecom"},
          Expectation{"unknown-co", false, nullptr}}) {
        auto r = client().Get(std::string("/api/v1/auth/sso/enforce-status?company=") + c.company);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        Json b = body_of(r);
        EXPECT_EQ(b["enforced"], c.enforced) << c.company;
        if (c.provider)
            EXPECT_EQ(b["provider"], c.provider);
        else
            EXPECT_FALSE(b.contains("provider"));
    }
    // Leaving out the company parameter gets 400.
    auto missing = client().Get("/api/v1/auth/sso/enforce-status");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 400);
}

// The link the provider page navigates to at the end.
std::string result_link(const httplib::Result& r) {
    // Returns an empty string when there is no response or no element with id sso-result-link. The
    // pattern expects the id attribute right before href.
    std::smatch m;
    static const std::regex link(R"re(id="sso-result-link" href="([^"]+)")re");
    if (!r || !std::regex_search(r->body, m, link)) return "";
    // The page writes the link as an HTML attribute, so "&" arrives as "&amp;".
    std::string escaped = m[1];
    std::string link_text;
    // Each character is copied. On "&amp;" only the '&' is kept, and the four characters "amp;"
    // are skipped, so "a&amp;b" becomes "a&b". Other entities stay as they are.
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        link_text.push_back(escaped[i]);
        if (escaped.compare(i, 5, "&amp;") == 0) i += 4;
    }
    return link_text;
}

TEST_F(Auth, TheProviderPageEndsWithTheResultLinkOfEachOutcome) {
    auto page = client().Get(
        "/api/v1/auth/sso/feishu/"
        "authorize?returnTo=tavrin-app%3A%2F%2Flocalhost&slug=tavrin-demo&app=ads");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The authorize page's form posts to the callback of the same provider; an unknown provider
    // gets 404.
    EXPECT_NE(page->body.find("action=\"/api/v1/auth/sso/feishu/callback\""), std::string::npos);
    auto unknown = client().Get("/api/v1/auth/sso/myspace/authorize?slug=tavrin-demo");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);

    struct OutcomeCase {
        const char* slug;
        const char* email;
        const char* choice;
        const char* expected;  // the link's query without the e-mail and return address
    };
    // Each outcome maps to a reason code in the result link, and only "linked" yields ok=1. The
    // expected text is a prefix, because the link goes on with the e-mail and return address.
    // These calls go to the dingtalk callback, not the feishu page above.
    for (auto c :
         {OutcomeCase{"tavrin-demo", "nobody@tavrin-demo.example", "signin",
                      "ok=0&reason=not_found"},
          OutcomeCase{"tavrin-demo", "former@tavrin-demo.example", "signin", "ok=0&reason=left"},
          OutcomeCase{"tavrin-demo", "newhire@tavrin-demo.example", "signin",
                      "ok=0&reason=no_binding"},
          OutcomeCase{"tavrin-demo", "", "signin", "ok=0&reason=no_email"},
          OutcomeCase{"no-such-co", "a@b.example", "signin", "ok=0&reason=no_company"},
          OutcomeCase{"tavrin-closed", "operator@tavrin-closed.example", "signin",
                      "ok=0&reason=enterprise_disabled"},
          OutcomeCase{"tavrin-demo", "operator@tavrin-demo.example", "provider_error",
                      "ok=0&reason=provider_error"},
          OutcomeCase{"tavrin-demo", "operator@tavrin-demo.example", "linked",
                      "ok=1&reason=linked"},
          OutcomeCase{"tavrin-demo", "operator@tavrin-demo.example", "bogus",
                      "ok=0&reason=unknown"}}) {
        httplib::Params params{
            {"slug", c.slug}, {"email", c.email}, {"outcome", c.choice}, {"returnTo", "/"}};
        auto r = client().Get("/api/v1/auth/sso/dingtalk/callback", params, httplib::Headers{});
        std::string link = result_link(r);
        // rfind with start position 0 checks that the link begins with the expected text.
        EXPECT_EQ(link.rfind(std::string("tavrin-ads://sso/result?") + c.expected, 0), 0u)
            << c.email << " → " << link;
    }
}

TEST_F(Auth, AnSsoTicketExchangesOnceForASession) {
    httplib::Params params{{"slug", "tavrin-demo"},
                           {"email", "operator@tavrin-demo.example"},
                           {"outcome", "signin"},
                           {"returnTo", "tavrin-app://localhost"}};
    std::string link =
        result_link(client().Get("/api/v1/auth/sso/feishu/callback", params, httplib::Headers{}));
    std::smatch m;
    // A successful sign-in puts a 40-character hexadecimal ticket in the link, right before the
    // e-mail.
    ASSERT_TRUE(std::regex_search(
        link, m, std::regex("^tavrin-ads://sso/result\\?ok=1&ticket=([0-9a-f]{40})&email=")))
        << link;
    std::string ticket = m[1];

    auto exchanged =
        post_json("/api/v1/auth/sso/exchange", {{"ticket", ticket}, {"productId", "ads"}});
    ASSERT_TRUE(exchanged);
    ASSERT_EQ(exchanged->status, 200) << exchanged->body;
    Json answer = body_of(exchanged);
    EXPECT_EQ(answer["email"], "operator@tavrin-demo.example");
    EXPECT_EQ(answer["enterprise_id"], "org-tavrin-demo");
    // The ticket becomes a session for the operator of the signed-in company.
    EXPECT_EQ(payload_of(answer["access_token"])["sub"], "usr-operator");

    // A second exchange of the same ticket gets 401 with a non-empty message.
    auto again = post_json("/api/v1/auth/sso/exchange", {{"ticket", ticket}, {"productId", "ads"}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 401);
    EXPECT_FALSE(message_of(again).empty());
}

}  // namespace
}  // namespace sandbox::testing
