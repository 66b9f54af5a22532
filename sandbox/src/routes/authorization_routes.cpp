// Amazon Ads authorization of a shop: requests that move from awaiting_seller through
// awaiting_consent and processing to completed (or fail or expire), the consent page that stands in
// for Amazon's, and the account the completed request connects.
#include <algorithm>
#include <array>

#include "sandbox/accounts.hpp"
#include "sandbox/audit.hpp"
#include "sandbox/authorization.hpp"
#include "sandbox/crypto.hpp"
#include "sandbox/html.hpp"
#include "sandbox/notifications.hpp"
#include "sandbox/routes.hpp"
#include "sandbox/staged_task.hpp"

namespace sandbox {
namespace {

// 15 × 60,000 = 900,000 ms. start adds this to the creation time to set expires_at, and catch_up
// compares against it.
constexpr std::int64_t k_request_lifetime_ms = 15 * 60'000;
constexpr const char* k_not_configured =
    "Amazon Ads authorization is not configured on this platform. Ask the platform administrator "
    "to add the "
    "Amazon Ads client credentials.";

// One row of authorization_requests. message and account_id stay empty until a status change sets
// them. expires_at and changed_at use the service clock's now_ms values.
struct RequestRow {
    std::string id;
    std::string org_id;
    std::string shop_id;
    std::string user_id;
    std::string status;
    std::optional<std::string> message;
    std::optional<std::string> account_id;
    std::int64_t expires_at = 0;
    std::int64_t changed_at = 0;
};

// A failed launch waits for the seller to retry; it does not move on by itself.
const StagedTask& authorization_stages() {
    // Built once, as a function-local static. start's replacement UPDATE and
    // open_authorization_requests treat completed, failed and expired as ended, so those SQL lists
    // must stay in step with these stages.
    static const StagedTask stages(
        {"awaiting_seller", "awaiting_consent", "processing", "completed"},
        {{"launch_failed", "awaiting_consent"}}, {"failed", "expired"});
    return stages;
}

bool is_terminal(const std::string& status) {
    return authorization_stages().is_terminal(status);
}

std::string next_status(const std::string& status) {
    return authorization_stages().next(status);
}

// The selected columns are read by position into RequestRow. An id with no row gives an empty
// optional rather than an error.
Result<std::optional<RequestRow>> load_request(App& a, const std::string& id) {
    return a.db->first<RequestRow>(
        "SELECT id, org_id, shop_id, user_id, status, message, account_id, expires_at, changed_at "
        "FROM authorization_requests WHERE id = ?",
        {id}, [](const Row& r) {
            return RequestRow{r.text(0),          r.text(1),    r.text(2),
                              r.text(3),          r.text(4),    r.optional_text(5),
                              r.optional_text(6), r.integer(7), r.integer(8)};
        });
}

// expiresAt is sent as the raw millisecond number. message and accountId appear only once they
// have been set.
Json request_json(const RequestRow& r) {
    Json out{{"requestId", r.id},
             {"shopId", r.shop_id},
             {"status", r.status},
             {"expiresAt", r.expires_at}};
    if (r.message) out["message"] = *r.message;
    if (r.account_id) out["accountId"] = *r.account_id;
    return out;
}

// Connects the shop: reactivates its account or creates one with a profile for its marketplace.
Result<std::string> connect_shop(App& a, const RequestRow& r) {
    struct ShopInfo {
        std::string name;
        std::string marketplace;
        std::string region;
    };
    // Every caller of connect_shop holds db->hold(), so the account lookup, the position read and
    // the inserts below happen under that one lock.
    auto shop = TAVRIN_TRY(
        a.db->first<ShopInfo>("SELECT shop_name, marketplace, region FROM shops WHERE id = ?",
                              {r.shop_id}, [](const Row& rw) {
                                  return ShopInfo{rw.text(0), rw.text(1), rw.text(2)};
                              }));
    if (!shop) return not_found("the shop of this request no longer exists");
    auto existing =
        TAVRIN_TRY(a.db->first<std::string>("SELECT id FROM ad_accounts WHERE shop_id = ?",
                                            {r.shop_id}, [](const Row& rw) { return rw.text(0); }));
    // A shop that was connected before keeps its account. The account is only reactivated, and no
    // new profile is created.
    if (existing) {
        TAVRIN_TRY(a.db->execute(
            "UPDATE ad_accounts SET is_active = 1, auth_status = 'active' WHERE id = ?",
            {*existing}));
        return std::move(*existing);
    }
    struct MarketInfo {
        const char* id;
        const char* currency;
        const char* timezone;
    };
    static constexpr std::array<MarketInfo, 6> markets = {
        {{"ATVPDKIKX0DER", "USD", "America/Los_Angeles"},
         {"A2EUQ1WTGCTBG2", "CAD", "America/Los_Angeles"},
         {"A1F83G8C2ARO7P", "GBP", "Europe/London"},
         {"A1PA6795UKMFR9", "EUR", "Europe/Berlin"},
         {"A1VC38T7YXB528", "JPY", "Asia/Tokyo"},
         {"A1AM78C64UM0Y8", "MXN", "America/Los_Angeles"}}};
    std::string currency = "USD";
    std::string timezone = "America/Los_Angeles";
    // Scans every entry for the shop's marketplace. A marketplace that is not in the table keeps
    // the USD and America/Los_Angeles defaults.
    for (const auto& m : markets) {
        if (shop->marketplace == m.id) {
            currency = m.currency;
            timezone = m.timezone;
        }
    }
    // profile_id is 1,000,000,000,000,000 plus the random hex read as a base-16 number, so it is
    // always a decimal string of at least that size.
    std::string account_id = "acct-" + random_hex(6);
    std::string profile_id =
        std::to_string(1'000'000'000'000'000LL +
                       static_cast<std::int64_t>(std::stoull(random_hex(6), nullptr, 16)));
    // Appends the new account after the highest position. On an empty table COALESCE gives 0 + 1 =
    // 1.
    auto position =
        TAVRIN_TRY(a.db->scalar("SELECT COALESCE(MAX(position), 0) + 1 FROM ad_accounts"));
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_accounts (id, org_id, shop_id, is_active, auth_status, profile_id, "
        "account_name, "
        "platform_account_name, timezone, marketplace_id, currency_code, position) "
        "VALUES (?, ?, ?, 1, 'active', ?, ?, ?, ?, ?, ?, ?)",
        {account_id, r.org_id, r.shop_id, profile_id, shop->name + " Ads",
         shop->name + " (" + shop->region + ")", timezone, shop->marketplace, currency, position}));
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO profiles (id, account_id, country_code, marketplace_id, type, currency_code, "
        "timezone, synced) "
        "VALUES (?, ?, ?, ?, 'seller', ?, ?, 1)",
        {profile_id, account_id, shop->region, shop->marketplace, currency, timezone}));
    return account_id;
}

// Writes a status change; completing connects the shop and tells the user.
Result<RequestRow> set_status(App& a, RequestRow r, const std::string& status,
                              const std::string& message, std::int64_t changed_at) {
    // The row is taken by value and returned updated, and the caller replaces its copy with it. An
    // empty message keeps whatever message the row already had.
    r.status = status;
    r.changed_at = changed_at;
    if (!message.empty()) r.message = message;
    // The shop is connected only once, when no account_id is recorded yet. connect_shop runs
    // before the UPDATE, so if it fails the stored status stays unchanged.
    if (status == "completed" && !r.account_id) {
        auto account = TAVRIN_TRY(connect_shop(a, r));
        r.account_id = account;
    }
    TAVRIN_TRY(
        a.db->execute("UPDATE authorization_requests SET status = ?, message = ?, account_id = ?, "
                      "changed_at = ? WHERE id = ?",
                      {r.status, nullable(r.message), nullable(r.account_id), r.changed_at, r.id}));
    // The audit action is built from the new status, for example "authorization.completed". It is
    // written for every status change, automatic ones included.
    audit(a, nullptr, "authorization." + status, "authorization:" + r.id, {{"shopId", r.shop_id}});
    if (status == "completed") {
        NewNotification n;
        n.user_id = r.user_id;
        n.type = "ads.authorization.completed";
        n.title = "Advertising account connected";
        n.body = "Amazon Ads access for the shop was authorized.";
        // account_id is guaranteed here because the completed branch above filled it. The publish
        // result is discarded, so a notification failure does not undo the completion.
        n.data = {{"accountId", *r.account_id}, {"link", "/ad-accounts"}};
        (void)publish_notification(a, n);
    }
    return r;
}

// Applies the schedule: each automatic step takes the configured time, and an open request past its
// expiry ends as expired (except while Amazon's confirmation is being saved).
Result<RequestRow> catch_up(App& a, RequestRow r) {
    // Requests advance only when something reads them. Expiry is checked before any automatic
    // step, so an overdue request becomes expired rather than advancing, unless it is in
    // processing.
    std::int64_t now = a.now_ms();
    if (is_terminal(r.status)) return r;
    if (now >= r.expires_at && r.status != "processing") {
        return set_status(a, std::move(r), "expired", "the authorization request expired", now);
    }
    for (const auto& step :
         authorization_stages().due(r.status, r.changed_at, now, a.authorization_step_ms.load())) {
        // r is moved into set_status and then reassigned from its result, which keeps r valid for
        // the next due step.
        auto moved = TAVRIN_TRY(set_status(a, std::move(r), step.stage, "", step.at_ms));
        r = std::move(moved);
    }
    return r;
}

Result<RequestRow> request_of(RequestContext& ctx) {
    auto found = TAVRIN_TRY(load_request(ctx.svc, ctx.param(2)));
    // A request that belongs to another organisation, or that does not belong to the shop named in
    // the path, is answered exactly like a missing one, with 404.
    if (!found || found->org_id != ctx.user().org_id || found->shop_id != ctx.param(1)) {
        return not_found("no authorization request " + ctx.param(2) + " for shop " + ctx.param(1));
    }
    return std::move(*found);
}

// Always answers 200; the body only tells whether Amazon credentials are configured.
Outcome status(RequestContext& ctx) {
    if (!ctx.svc.amazon_configured)
        return Reply::of({{"configured", false}, {"message", k_not_configured}});
    return Reply::of({{"configured", true}, {"message", ""}});
}

Outcome shops(RequestContext& ctx) {
    Json out = Json::array();
    TAVRIN_TRY(
        ctx.svc.db->each("SELECT id, shop_name, seller_id, marketplace, region, browser_profile_id "
                         "FROM shops WHERE org_id = ? "
                         "ORDER BY position",
                         {ctx.user().org_id}, [&](const Row& rw) {
                             Json s{{"id", rw.text(0)},
                                    {"shopName", rw.text(1)},
                                    {"sellerId", rw.text(2)},
                                    {"marketplace", rw.text(3)},
                                    {"region", rw.text(4)}};
                             if (!rw.is_null(5)) s["browserProfileId"] = rw.text(5);
                             out.push_back(std::move(s));
                         }));
    return Reply::of(std::move(out));
}

Outcome start(RequestContext& ctx) {
    auto shop_id = query(ctx.req, "shopId");
    if (!shop_id || shop_id->empty()) return unprocessable("shopId is required");
    if (!ctx.svc.amazon_configured) return fail(503, k_not_configured);
    auto seller = TAVRIN_TRY(ctx.svc.db->first<std::string>(
        "SELECT seller_id FROM shops WHERE id = ? AND org_id = ?", {*shop_id, ctx.user().org_id},
        [](const Row& r) { return r.text(0); }));
    if (!seller) return not_found("no shop " + *shop_id);
    // A shop that exists but has an empty seller_id is rejected with 422 before any request is
    // replaced.
    if (seller->empty())
        return unprocessable("the shop has no Seller ID; confirm it in Seller first");

    std::int64_t now = ctx.svc.now_ms();
    // The lock covers both the replacement UPDATE and the INSERT, so an open request and its
    // replacement are never seen at the same time.
    auto lock = ctx.svc.db->hold();
    // A new request replaces any request of the shop that is still open.
    TAVRIN_TRY(ctx.svc.db->execute(
        "UPDATE authorization_requests SET status = 'failed', message = 'replaced by a newer "
        "authorization request', "
        "changed_at = ? WHERE shop_id = ? AND status NOT IN ('completed', 'failed', 'expired')",
        {now, *shop_id}));
    // The 43-character url-safe id is what the consent routes' {43} pattern matches. It also
    // serves as the page's only credential.
    RequestRow r{random_urlsafe(43), ctx.user().org_id,           *shop_id,
                 ctx.user().user_id, "awaiting_seller",           std::nullopt,
                 std::nullopt,       now + k_request_lifetime_ms, now};
    TAVRIN_TRY(ctx.svc.db->execute(
        "INSERT INTO authorization_requests (id, org_id, shop_id, user_id, status, created_at, "
        "expires_at, changed_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {r.id, r.org_id, r.shop_id, r.user_id, r.status, now, r.expires_at, now}));
    audit(ctx.svc, &ctx.user(), "authorization.start", "authorization:" + r.id,
          {{"shopId", r.shop_id}});
    return Reply::of(request_json(r));
}

Outcome progress(RequestContext& ctx) {
    auto lock = ctx.svc.db->hold();
    auto r = TAVRIN_TRY(request_of(ctx));
    auto current = TAVRIN_TRY(catch_up(ctx.svc, std::move(r)));
    return Reply::of(request_json(current));
}

Outcome consent_link(RequestContext& ctx) {
    auto lock = ctx.svc.db->hold();
    auto r = TAVRIN_TRY(request_of(ctx));
    auto current = TAVRIN_TRY(catch_up(ctx.svc, std::move(r)));
    if (is_terminal(current.status))
        return conflict("the authorization request has already ended (" + current.status + ")");
    // The link is built from the incoming request's public origin. It points at the open consent
    // route, not at this signed-in API.
    return Reply::of({{"url", ctx.svc.public_origin(ctx.req) + "/api/v1/ads/auth/amazon/consent/" +
                                  current.id}});
}

std::string consent_body(const RequestRow& r, const std::string& shop_name) {
    std::string body = "<h1>Amazon Ads authorization</h1><p>Shop <strong>" +
                       html_escape(shop_name) +
                       "</strong> asks for access to its Amazon Ads account.</p>";
    // Only these three states show the Allow/Deny form. processing and ended requests just show
    // their status, escaped.
    if (r.status == "awaiting_consent" || r.status == "awaiting_seller" ||
        r.status == "launch_failed") {
        std::string action = "/api/v1/ads/auth/amazon/consent/" + r.id + "/decision";
        // The form uses GET, so the seller's answer arrives as ?answer=allow or ?answer=deny on
        // the decision route.
        body += "<form method=\"get\" action=\"" + action +
                "\"><button class=\"primary\" type=\"submit\" name=\"answer\" "
                "value=\"allow\">Allow</button>"
                "<button type=\"submit\" name=\"answer\" value=\"deny\">Deny</button></form>"
                "<p class=\"muted\">Nothing here reaches Amazon: this page stands in for Amazon's "
                "consent page.</p>";
    } else {
        body += "<p id=\"consent-state\">This request is " + html_escape(r.status) +
                ". You can close this page and return to Tavrin Ads.</p>";
    }
    return body;
}

// Opening the page means the consent page was reached; "allow" and "deny" are the seller's answer.
Outcome consent(RequestContext& ctx, const std::string& choice) {
    auto lock = ctx.svc.db->hold();
    auto found = TAVRIN_TRY(load_request(ctx.svc, ctx.param(1)));
    if (!found) {
        // Unknown ids get an HTML 404 because this route is opened in a browser, not by the app.
        return Reply::text(html_page("Authorization", "<h1>Unknown authorization request</h1>"),
                           "text/html; charset=utf-8", 404);
    }
    auto current = TAVRIN_TRY(catch_up(ctx.svc, std::move(*found)));
    if (!is_terminal(current.status) && current.status != "processing") {
        std::int64_t now = ctx.svc.now_ms();
        // An empty choice means the page was only opened, which moves the request to
        // awaiting_consent. For example, from awaiting_seller, opening the page moves to
        // awaiting_consent, and opening it again changes nothing because the target equals the
        // current status.
        std::string target = choice == "allow"  ? "processing"
                             : choice == "deny" ? "failed"
                                                : "awaiting_consent";
        if (target != current.status) {
            auto moved = TAVRIN_TRY(set_status(
                ctx.svc, std::move(current), target,
                choice == "deny" ? "the seller declined the Amazon Ads consent" : "", now));
            current = std::move(moved);
        }
    }
    // Not wrapped in TAVRIN_TRY, so a query error or a deleted shop just shows the shop id instead
    // of failing the page.
    auto shop =
        ctx.svc.db->first<std::string>("SELECT shop_name FROM shops WHERE id = ?",
                                       {current.shop_id}, [](const Row& r) { return r.text(0); });
    std::string shop_name = shop && *shop ? **shop : current.shop_id;
    return Reply::text(html_page("Amazon Ads authorization", consent_body(current, shop_name)),
                       "text/html; charset=utf-8");
}

Outcome consent_page(RequestContext& ctx) {
    return consent(ctx, "");
}

Outcome consent_decision(RequestContext& ctx) {
    std::string answer = query(ctx.req, "answer").value_or("");
    // A missing or unrecognised answer is a 400. The page itself is served by consent_page.
    if (answer != "allow" && answer != "deny") return bad_request("answer must be allow or deny");
    return consent(ctx, answer);
}

}  // namespace

Result<Json> advance_authorization(App& a, const std::string& request_id, const std::string& status,
                                   const std::string& message) {
    // An explicit status may be any of these seven, in any order relative to the current status.
    // Only an ended request refuses to move.
    static constexpr std::array<const char*, 7> statuses = {
        "awaiting_seller", "awaiting_consent", "processing", "launch_failed",
        "completed",       "failed",           "expired"};
    if (!status.empty() && std::find(statuses.begin(), statuses.end(), status) == statuses.end()) {
        return unprocessable(
            "status must be one of awaiting_seller, awaiting_consent, processing, launch_failed, "
            "completed, failed, expired");
    }
    auto lock = a.db->hold();
    auto found = TAVRIN_TRY(load_request(a, request_id));
    if (!found) return not_found("no authorization request " + request_id);
    if (is_terminal(found->status)) return conflict("the authorization request has already ended");
    // An empty status means the next stage after the current one. Unlike the routes, this does not
    // run catch_up first, so expiry is not applied before the move.
    std::string target = status.empty() ? next_status(found->status) : status;
    auto moved = TAVRIN_TRY(set_status(a, std::move(*found), target, message, a.now_ms()));
    return request_json(moved);
}

// Returns the ids of every request not yet completed, failed or expired, across all organisations,
// oldest first.
Result<std::vector<std::string>> open_authorization_requests(App& a) {
    std::vector<std::string> ids;
    TAVRIN_TRY(
        a.db->each("SELECT id FROM authorization_requests WHERE status NOT IN ('completed', "
                   "'failed', 'expired') ORDER BY created_at",
                   {}, [&](const Row& rw) { ids.push_back(rw.text(0)); }));
    return ids;
}

namespace {
const Scopes k_campaign_manage = {"ads:campaign:manage"};
}  // namespace

void register_authorization_routes(Router& r) {
    // Every signed-in authorization route requires ads:campaign:manage. Path group 1 is the shop
    // id and group 2 is the request id.
    r.get("/ads/auth/amazon/status", Access::signed_in, status, k_campaign_manage);
    r.get("/ads/auth/amazon/shops", Access::signed_in, shops, k_campaign_manage);
    r.get("/ads/auth/amazon", Access::signed_in, start, k_campaign_manage);
    r.get("/ads/auth/amazon/shops/([^/]+)/requests/([A-Za-z0-9_-]+)/status", Access::signed_in,
          progress, k_campaign_manage);
    r.get("/ads/auth/amazon/shops/([^/]+)/requests/([A-Za-z0-9_-]+)", Access::signed_in,
          consent_link, k_campaign_manage);
    // The consent page is opened in a browser without the app's token; the request id is the
    // secret.
    r.get("/ads/auth/amazon/consent/([A-Za-z0-9_-]{43})", Access::open, consent_page);
    r.get("/ads/auth/amazon/consent/([A-Za-z0-9_-]{43})/decision", Access::open, consent_decision);
}

}  // namespace sandbox
