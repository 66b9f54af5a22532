// Password sign-in, renewal, sign-out and the launcher handoff.
#include "sandbox/audit.hpp"
#include "sandbox/crypto.hpp"
#include "sandbox/directory.hpp"
#include "sandbox/handoff.hpp"
#include "sandbox/routes.hpp"

namespace sandbox {
namespace {

// Messages of the sign-in screen are shown verbatim to the user, who reads Chinese there.
constexpr const char* k_bad_credentials = "公司名称、用户名或密码错误";
// These forbidden messages are reached only after the password has been verified. A caller who
// lacks the credentials only ever sees k_bad_credentials.
constexpr const char* k_enterprise_disabled = "企业账号已停用,请联系商务恢复";
constexpr const char* k_user_left = "员工已离职,无权登录";
constexpr const char* k_sso_enforced = "该企业已启用强制 SSO 登录,请使用第三方账号登录";

// An optional body: empty is an empty object, anything else must be a JSON object.
Result<Json> optional_body(const httplib::Request& req) {
    // An empty body becomes an empty object, so every optional field reads as absent instead of
    // failing JSON parsing.
    if (req.body.empty()) return Json::object();
    return parse_json_object(req);
}

Outcome headless_login(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto company = TAVRIN_TRY(required_string(body, "companyName", 200));
    auto username = TAVRIN_TRY(required_string(body, "username", 200));
    auto password = TAVRIN_TRY(required_string(body, "password", 200));
    auto product = TAVRIN_TRY(optional_string(body, "productId", 64));

    // An unknown company, an unknown user and a wrong password all give the same 401 text. Only
    // the wrong password is audited, with no principal because nobody is signed in yet.
    auto org = TAVRIN_TRY(find_organization(ctx.svc, company));
    if (!org) return unauthorized(k_bad_credentials);
    auto user = TAVRIN_TRY(find_user_by_name(ctx.svc, org->id, username));
    if (!user) return unauthorized(k_bad_credentials);
    auto hash = TAVRIN_TRY(password_hash_of(ctx.svc, user->id));
    if (!verify_password(password, hash)) {
        audit(ctx.svc, nullptr, "auth.login_failed", "user:" + user->id, {{"company", company}});
        return unauthorized(k_bad_credentials);
    }
    // The three account-state checks run in this order, and only after the password check: a
    // disabled organisation first, then a user who is not active, then enforced SSO.
    if (org->disabled) return forbidden(k_enterprise_disabled);
    if (user->status != "active") return forbidden(k_user_left);
    if (org->sso_enforced) return forbidden(k_sso_enforced);

    // Tokens are issued only once every check has passed. The Principal built from their scopes
    // exists only to attribute the audit entry.
    auto tokens = TAVRIN_TRY(issue_tokens(ctx.svc, user->id));
    Principal who{user->id, org->id, user->username, tokens.scopes, {}, {}};
    audit(ctx.svc, &who, "auth.login", "user:" + who.user_id,
          {{"productId", product.value_or("")}});
    return Reply::of(sign_in_answer(tokens, ExpiryForm::seconds));
}

Outcome refresh(RequestContext& ctx) {
    auto body = TAVRIN_TRY(optional_body(ctx.req));
    auto token = TAVRIN_TRY(optional_string(body, "refreshToken", 256));
    auto org = TAVRIN_TRY(optional_string(body, "organizationId", 128));
    // A missing refreshToken is passed on as an empty string, and rotate_refresh_token decides how
    // to reject it. The organisation id it returns names the audit target.
    auto tokens = TAVRIN_TRY(rotate_refresh_token(ctx.svc, token.value_or(""), org));
    audit(ctx.svc, nullptr, "auth.refresh", "organization:" + tokens.org_id);
    return Reply::of(sign_in_answer(tokens, ExpiryForm::seconds));
}

Outcome logout(RequestContext& ctx) {
    // Signing out always succeeds for the caller; it ends whatever session the tokens name.
    std::string access;
    std::string header = ctx.req.get_header_value("Authorization");
    // rfind at position 0 is a prefix test, and substr(7) strips the seven characters of "Bearer
    // ". Any other header leaves access empty.
    if (header.rfind("Bearer ", 0) == 0) access = header.substr(7);
    std::string refresh_token;
    if (auto body = optional_body(ctx.req); body) {
        // Parse errors are ignored here. t is false when reading failed, and has_value tells
        // whether the field was present, so a malformed body just means no refresh token is
        // revoked.
        if (auto t = optional_string(*body, "refreshToken", 256); t && t->has_value())
            refresh_token = **t;
    }
    revoke_sessions(ctx.svc, access, refresh_token);
    audit(ctx.svc, nullptr, "auth.logout", "session", Json::object());
    return Reply::no_content();
}

Outcome launcher_handoff(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto ticket = TAVRIN_TRY(required_string(body, "ticket", 64));
    // The ticket's format is checked before redeem_handoff_ticket runs, so a malformed ticket is
    // rejected with 400 without a lookup.
    if (!is_handoff_ticket(ticket))
        return bad_request("the handoff ticket must be 40 hexadecimal digits");
    auto user_id = TAVRIN_TRY(redeem_handoff_ticket(ctx.svc, ticket));
    auto user = TAVRIN_TRY(find_user_by_id(ctx.svc, user_id));
    // A user who is missing, or whose status is anything but "active", gets a 403 here even though
    // the ticket was already redeemed.
    if (!user || user->status != "active") return forbidden("this user can no longer sign in");
    auto tokens = TAVRIN_TRY(issue_tokens(ctx.svc, user_id));
    Principal who{user->id, user->org_id, user->username, tokens.scopes, {}, {}};
    audit(ctx.svc, &who, "auth.launcher_handoff", "user:" + who.user_id);
    return Reply::of(sign_in_answer(tokens, ExpiryForm::instant_and_seconds));
}

}  // namespace

void register_auth_routes(Router& r) {
    // Every auth route is Access::open because these routes create or end sessions; none of them
    // needs a token.
    r.post("/auth/headless-login", Access::open, headless_login);
    r.post("/auth/refresh", Access::open, refresh);
    r.post("/auth/logout", Access::open, logout);
    r.post("/auth/launcher-handoff", Access::open, launcher_handoff);
}

}  // namespace sandbox
