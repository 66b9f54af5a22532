// Enterprise single sign-on: the enforcement check, a page that plays the provider, and the
// exchange of the result ticket for a session.
#include <array>

#include "sandbox/audit.hpp"
#include "sandbox/directory.hpp"
#include "sandbox/handoff.hpp"
#include "sandbox/html.hpp"
#include "sandbox/routes.hpp"

namespace sandbox {
namespace {

// Only these providers are accepted in the path; any other id gets a 404.
struct Provider {
    const char* id;
    const char* name;
};
constexpr std::array<Provider, 3> k_providers = {
    {{"feishu", "Feishu / Lark"}, {"dingtalk", "DingTalk"}, {"wecom", "WeCom"}}};

struct ReasonChoice {
    const char* reason;
    const char* label;
};
// Every way a provider sign-in can end besides success, so operators can rehearse each message.
constexpr std::array<ReasonChoice, 10> k_simulated = {{
    {"linked", "Link this account (success without sign-in)"},
    {"not_found", "E-mail not on the company roster"},
    {"not_provisioned", "Account not provisioned"},
    {"left", "Employee has left"},
    {"enterprise_disabled", "Company account disabled"},
    {"no_company", "Company not found or SSO off"},
    {"no_email", "Provider returned no e-mail"},
    {"no_binding", "Account not bound to SSO"},
    {"provider_error", "Provider error"},
    {"link_failed", "Linking failed"},
}};

// Returns a pointer into the static table, valid for the program's lifetime, or null when nothing
// matches.
const Provider* find_provider(const std::string& id) {
    for (const auto& p : k_providers) {
        if (id == p.id) return &p;
    }
    return nullptr;
}

// Builds the app link with ok=1 or ok=0. Every non-empty part is appended through percent_encode,
// and empty ones are left out. For example, a failure with reason "left" and no ticket, e-mail or
// returnTo gives "...?ok=0&reason=left".
std::string result_link(bool ok, const std::string& reason, const std::string& ticket,
                        const std::string& email, const std::string& return_to) {
    std::string link = "tavrin-ads://sso/result?ok=" + std::string(ok ? "1" : "0");
    if (!reason.empty()) link += "&reason=" + percent_encode(reason);
    if (!ticket.empty()) link += "&ticket=" + percent_encode(ticket);
    if (!email.empty()) link += "&email=" + percent_encode(email);
    if (!return_to.empty()) link += "&returnTo=" + percent_encode(return_to);
    return link;
}

// An unknown company, one without a provider, or a disabled one answers enforced false with no
// provider, rather than an error.
Outcome enforce_status(RequestContext& ctx) {
    auto company = query(ctx.req, "company");
    if (!company || company->empty()) return bad_request("company is required");
    auto org = TAVRIN_TRY(find_organization(ctx.svc, *company));
    Json out{{"enforced", false}};
    if (org && org->sso_provider && !org->disabled) {
        out["enforced"] = org->sso_enforced;
        out["provider"] = *org->sso_provider;
    }
    return Reply::of(out);
}

Outcome authorize_page(RequestContext& ctx) {
    const Provider* p = find_provider(ctx.param(1));
    if (!p) {
        return Reply::text(
            html_page("Unknown provider", "<h1>Unknown sign-in provider</h1><p>" +
                                              html_escape(ctx.param(1)) + " is not offered.</p>"),
            "text/html; charset=utf-8", 404);
    }
    std::string slug = query(ctx.req, "slug").value_or("");
    std::string return_to = query(ctx.req, "returnTo").value_or("");
    std::string app_id = query(ctx.req, "app").value_or("ads");
    std::string email = slug.empty() ? "" : "operator@" + slug + ".example";
    std::string action = "/api/v1/auth/sso/" + std::string(p->id) + "/callback";
    std::string hidden =
        "<input type=\"hidden\" name=\"slug\" value=\"" + html_escape(slug) +
        "\"><input type=\"hidden\" name=\"returnTo\" value=\"" + html_escape(return_to) +
        "\"><input type=\"hidden\" name=\"app\" value=\"" + html_escape(app_id) + "\">";
    std::string body =
        "<h1>Sign in with " + html_escape(p->name) + "</h1>" +
        "<p class=\"muted\">Company: <strong>" + html_escape(slug.empty() ? "(none)" : slug) +
        "</strong> · product: " + html_escape(app_id) + "</p>" + "<form method=\"get\" action=\"" +
        action + "\">" + hidden +
        "<label for=\"email\">Work e-mail</label>"
        "<input id=\"email\" name=\"email\" type=\"email\" autocomplete=\"off\" value=\"" +
        html_escape(email) + "\">" +
        "<button class=\"primary\" type=\"submit\" name=\"outcome\" value=\"signin\">Sign "
        "in</button>"
        "<fieldset><legend class=\"muted\">Or end the sign-in another way</legend>";
    for (const auto& c : k_simulated) {
        body += "<button type=\"submit\" name=\"outcome\" value=\"" + std::string(c.reason) +
                "\">" + html_escape(c.label) + "</button>";
    }
    body += "</fieldset></form>";
    return Reply::text(html_page(std::string(p->name) + " sign-in", body),
                       "text/html; charset=utf-8");
}

// Decides how a real sign-in with this company and e-mail ends.
Result<std::string> sign_in_reason(App& a, const std::string& slug, const std::string& email,
                                   std::string& user_id) {
    auto org = TAVRIN_TRY(find_organization(a, slug));
    if (!org || !org->sso_provider) return std::string("no_company");
    if (org->disabled) return std::string("enterprise_disabled");
    if (email.empty()) return std::string("no_email");
    auto user = TAVRIN_TRY(find_user_by_email(a, org->id, email));
    if (!user) return std::string("not_found");
    if (user->status != "active") return std::string("left");
    if (!user->sso_bound) return std::string("no_binding");
    user_id = user->id;
    return std::string();
}

// A missing outcome counts as "signin". Only that path consults the directory and issues a ticket.
Outcome callback_page(RequestContext& ctx) {
    const Provider* p = find_provider(ctx.param(1));
    if (!p) return not_found("unknown sign-in provider " + ctx.param(1));
    std::string slug = query(ctx.req, "slug").value_or("");
    std::string email = query(ctx.req, "email").value_or("");
    std::string return_to = query(ctx.req, "returnTo").value_or("");
    std::string choice = query(ctx.req, "outcome").value_or("signin");

    std::string link;
    if (choice == "signin") {
        std::string user_id;
        auto reason = TAVRIN_TRY(sign_in_reason(ctx.svc, slug, email, user_id));
        if (reason.empty()) {
            auto ticket = TAVRIN_TRY(issue_sso_ticket(ctx.svc, user_id, email));
            link = result_link(true, "", ticket.ticket, email, return_to);
        } else {
            link = result_link(false, reason, "", email, return_to);
        }
    } else if (choice == "linked") {
        link = result_link(true, "linked", "", email, return_to);
    } else {
        bool known = false;
        for (const auto& c : k_simulated) known = known || choice == c.reason;
        link = result_link(false, known ? choice : "unknown", "", email, return_to);
    }
    // Json(link).dump() turns the link into a quoted JavaScript string for the redirect. The href
    // copy goes through html_escape instead.
    std::string body =
        "<h1>Returning to Tavrin Ads…</h1><p>The sign-in with " + html_escape(p->name) +
        " has finished.</p><p><a id=\"sso-result-link\" href=\"" + html_escape(link) +
        "\">Open Tavrin Ads</a></p><script>window.location.replace(" + Json(link).dump() +
        ");</script>";
    return Reply::text(html_page("Returning to Tavrin Ads", body), "text/html; charset=utf-8");
}

// The route is Access::open, so the audit principal is built from the looked-up user rather than
// from ctx.user(). The user's status is checked again at redemption, not only when the ticket was
// issued.
Outcome exchange(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto ticket = TAVRIN_TRY(required_string(body, "ticket", 128));
    auto redeemed = TAVRIN_TRY(redeem_sso_ticket(ctx.svc, ticket));
    auto user = TAVRIN_TRY(find_user_by_id(ctx.svc, redeemed.user_id));
    if (!user || user->status != "active") return forbidden("员工已离职,无权登录");
    auto tokens = TAVRIN_TRY(issue_tokens(ctx.svc, redeemed.user_id));
    Principal who{user->id, user->org_id, user->username, tokens.scopes, {}, {}};
    audit(ctx.svc, &who, "auth.sso_exchange", "user:" + who.user_id);
    Json out = sign_in_answer(tokens, ExpiryForm::seconds);
    out["email"] = redeemed.email;
    out["enterprise_id"] = user->org_id;
    return Reply::of(out);
}

}  // namespace

// All four routes are open: the exchange is authorized by its ticket alone.
void register_sso_routes(Router& r) {
    r.get("/auth/sso/enforce-status", Access::open, enforce_status);
    r.get("/auth/sso/([a-z]+)/authorize", Access::open, authorize_page);
    r.get("/auth/sso/([a-z]+)/callback", Access::open, callback_page);
    r.post("/auth/sso/exchange", Access::open, exchange);
}

}  // namespace sandbox
