// Today's monitoring: each shop's figures for its current site day as the collected reports have
// them, the request to collect today's reports, and the budget evidence of each campaign with the
// shop's collection state. The /__sandbox side scripts those collection states.
#include <cmath>

#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/shop_accounts.hpp"

namespace sandbox {
namespace {

// Scope lists for the monitoring routes. The budget monitor lists both campaign read and report
// read, since it reports campaigns as well as report data.
const Scopes k_report_read = {"ads:report:read"};
const Scopes k_budget_read = {"ads:campaign:read", "ads:report:read"};

// Today's reports come in hourly; attribution of the current day uses the 14-day columns.
constexpr AttributionWindow k_today_window = AttributionWindow::d14;
// Offered as the next collection attempt: now plus 15 × 60 × 1000 = 900 000 ms.
constexpr std::int64_t k_retry_after_ms = 15 * 60 * 1000;
// A "delayed" budget collection is dated three hours before the start of the current hour.
constexpr std::int64_t k_delayed_by_ms = 3 * k_hour_ms;

// Drops the part past the last whole hour. For example, 10:47:12.500 becomes 10:00:00.000.
std::int64_t hour_floor(std::int64_t ms) {
    return ms - ms % k_hour_ms;
}

// Writes the text or JSON null, so an optional field always appears as a key.
void write_optional(JsonWriter& out, const std::optional<std::string>& text) {
    text ? out.string(*text) : out.null();
}

// Writes one shop's entry for its current site day, which comes from its own timezone. The
// scripted today status, "reported" when unscripted, decides whether figures are read at all.
Result<void> write_today(RequestContext& ctx, JsonWriter& out, const ShopAccount& a) {
    std::int64_t now = ctx.svc.now_ms();
    std::int64_t day = local_day(a.timezone, now);
    MetricQuery q{a.id, std::nullopt, std::nullopt, {day, day}, k_today_window};
    std::string status = a.script.today_status.value_or("reported");
    // Partial collection: only the SP report of the day has arrived.
    if (status == "partial") q.ad_type = AdType::sponsored_products;
    std::optional<MetricTotals> metrics;
    // Statuses other than reported and partial never query, and they answer with metrics null.
    if (status == "reported" || status == "partial") {
        auto series = TAVRIN_TRY(daily_series(*ctx.svc.db, q));
        // The range is a single day, so the front entry is that day. An empty series leaves
        // "partial" as it is but turns "reported" into "pending".
        if (!series.empty()) metrics = series.front().second;
        // Nothing collected yet in this site day.
        else if (status == "reported")
            status = "pending";
    }
    out.begin_object();
    out.key("accountId").string(a.id);
    out.key("accountName").string(a.name);
    out.key("currency");
    write_optional(out, a.currency);
    out.key("status").string(status);
    out.key("metrics");
    if (metrics) {
        const auto& m = *metrics;
        out.begin_object();
        out.key("spend").number(money_amount(m.spend));
        out.key("sales").number(money_amount(m.sales));
        out.key("orders").number(m.orders);
        out.key("clicks").number(m.clicks);
        out.key("impressions").number(m.impressions);
        out.end_object();
    } else {
        out.null();
    }
    // siteDate is null only for "unknown_timezone". The day itself is still computed from
    // a.timezone for the query.
    bool zone_known = status != "unknown_timezone";
    out.key("siteDate");
    zone_known ? out.string(day_text(day)) : out.null();
    out.key("timezone");
    write_optional(out, a.shown_timezone);
    out.key("lastImportedAt");
    // lastImportedAt is the start of the current hour, not a stored import time. It is written
    // only when figures were found.
    metrics ? out.string(iso8601(hour_floor(now))) : out.null();
    // A partial day lists only sp_campaigns, a reported day lists all three kinds, and a day with
    // no figures lists none.
    out.key("receivedKinds").begin_array();
    if (metrics) {
        out.string("sp_campaigns");
        if (status == "reported") {
            out.string("sb_campaigns");
            out.string("sd_campaigns");
        }
    }
    out.end_array();
    out.end_object();
    return success();
}

// `held` lives until the reply is built, so every shop is written under the same hold. The
// writer's text is taken only after all shops are written.
Outcome today_performance(RequestContext& ctx) {
    auto held = ctx.svc.db->hold();
    auto accounts = TAVRIN_TRY(shop_accounts(ctx));
    JsonWriter out;
    out.begin_object();
    out.key("accounts").begin_array();
    for (const auto& a : accounts) TAVRIN_TRY(write_today(ctx, out, a));
    out.end_array();
    out.end_object();
    return Reply::text(out.take(), "application/json; charset=utf-8");
}

// Asks for today's reports of one shop (`accountId`) or of every shop; a request made within the
// hour is still in progress and is not submitted again.
Outcome request_today(RequestContext& ctx) {
    // An empty body is allowed and, like an empty or missing accountId, requests every shop.
    Json body = Json::object();
    if (!ctx.req.body.empty()) body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto account_id = TAVRIN_TRY(optional_string(body, "accountId", 64));
    std::vector<std::string> ids;
    if (account_id && !account_id->empty()) {
        auto one = TAVRIN_TRY(owned_account(ctx, *account_id));
        ids.push_back(one.id);
    } else {
        auto all = TAVRIN_TRY(shop_accounts(ctx));
        for (const auto& a : all) ids.push_back(a.id);
    }
    Json out = Json::array();
    for (const auto& id : ids) {
        // true from the monitoring service is shown as "inProgress" and false as "queued", one
        // entry per shop.
        bool running = ctx.svc.monitoring.request_today(id, ctx.svc.now_ms());
        out.push_back({{"accountId", id}, {"status", running ? "inProgress" : "queued"}});
    }
    return Reply::of({{"accounts", out}});
}

// One campaign's budget evidence. budget and spend_today both pass through money_amount, so they
// share one unit, and spend_today stays 0 for a campaign with no totals today.
struct EvidenceRow {
    std::int64_t id = 0;
    AdType type = AdType::sponsored_products;
    std::string name;
    std::string state;
    std::int64_t budget = 0;
    std::optional<std::string> end_date;
    std::int64_t spend_today = 0;
};

// Archived campaigns are left out. Spend comes from campaign totals for the single site day under
// the 14-day window, matched by campaign id.
Result<std::vector<EvidenceRow>> evidence_rows(RequestContext& ctx, const ShopAccount& a,
                                               std::int64_t day) {
    auto spend = TAVRIN_TRY(campaign_totals(
        *ctx.svc.db, {a.id, std::nullopt, std::nullopt, {day, day}, k_today_window}));
    std::vector<EvidenceRow> rows;
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT id, ad_type, name, state, budget_micros, end_date FROM ad_campaigns "
        "WHERE account_id = ? AND state <> 'archived' ORDER BY id",
        {a.id}, [&](const Row& r) {
            EvidenceRow e;
            e.id = r.integer(0);
            e.type = static_cast<AdType>(r.integer(1));
            e.name = r.text(2);
            e.state = r.text(3);
            e.budget = r.integer(4);
            if (!r.is_null(5)) e.end_date = r.text(5);
            auto it = spend.find(e.id);
            if (it != spend.end()) e.spend_today = it->second.spend;
            rows.push_back(std::move(e));
        }));
    return rows;
}

// What the platform says about a campaign's delivery, when it names a reason.
std::optional<std::string> derived_issue(const EvidenceRow& e, const std::string& today) {
    // The order sets precedence: paused beats an ended schedule, which beats a spent budget. The
    // end date is compared as text against day_text, so both must share a format whose text order
    // is date order. A budget of 0 or less never yields campaign_budget. For example, budget 10
    // with spend 10 gives "campaign_budget".
    if (e.state == "paused") return "paused";
    if (e.end_date && *e.end_date < today) return "schedule";
    if (e.budget > 0 && e.spend_today >= e.budget) return "campaign_budget";
    return std::nullopt;
}

Result<void> write_budgets(RequestContext& ctx, JsonWriter& out, const ShopAccount& a) {
    std::int64_t now = ctx.svc.now_ms();
    std::int64_t day = local_day(a.timezone, now);
    std::string status = a.script.budget_status.value_or("available");
    // Only these three statuses read campaigns. unavailable, initializing and unsupported answer
    // with no rows, a null receivedAt and no coverage.
    bool collected = status == "available" || status == "partial" || status == "delayed";
    // For example, at 14:20 a delayed collection reads as received at 11:00, while any other
    // status reads 14:00.
    std::int64_t received = hour_floor(now) - (status == "delayed" ? k_delayed_by_ms : 0);
    std::vector<EvidenceRow> rows;
    std::size_t total = 0;
    if (collected) {
        rows = TAVRIN_TRY(evidence_rows(ctx, a, day));
        total = rows.size();
        // A partial collection sampled every other campaign.
        if (status == "partial") {
            std::vector<EvidenceRow> sampled;
            for (std::size_t i = 0; i < rows.size(); i += 2) sampled.push_back(rows[i]);
            rows = std::move(sampled);
        }
    }

    out.begin_object();
    out.key("accountId").string(a.id);
    out.key("shopName").string(a.shop_name);
    out.key("currency");
    write_optional(out, a.currency);
    out.key("timezone");
    write_optional(out, a.shown_timezone);
    out.key("status").string(status);
    out.key("receivedAt");
    collected ? out.string(iso8601(received)) : out.null();
    // The retry block follows the scripted reason alone, whatever the collection status.
    if (a.script.retry_reason) {
        out.key("collectionRetry").begin_object();
        out.key("reason").string(*a.script.retry_reason);
        out.key("nextAttemptAt").string(iso8601(now + k_retry_after_ms));
        out.end_object();
    }
    std::int64_t fresh = 0;
    std::string today = day_text(day);
    // Coverage counts the fresh rows, so it follows them.
    auto& list = out;
    list.key("rows").begin_array();
    for (const auto& e : rows) {
        std::string local_id = public_id(EntityKind::campaign, e.id);
        auto scripted = a.script.campaigns.find(local_id);
        std::optional<std::string> issue = derived_issue(e, today);
        // A delayed collection makes rows stale by default. A script entry for the campaign's
        // public id can override the issue and the freshness one by one.
        std::string freshness = status == "delayed" ? "stale" : "fresh";
        if (scripted != a.script.campaigns.end()) {
            if (scripted->second.delivery_issue) issue = scripted->second.delivery_issue;
            if (scripted->second.freshness) freshness = *scripted->second.freshness;
        }
        // Counts only rows actually written, so after sampling fresh is never above sampled.
        if (freshness == "fresh") ++fresh;
        list.begin_object();
        list.key("localId").string(local_id);
        list.key("campaignName").string(e.name);
        list.key("adType").string(e.type == AdType::sponsored_products ? "sp"
                                  : e.type == AdType::sponsored_brands ? "sb"
                                                                       : "sd");
        list.key("budget").number(money_amount(e.budget));
        list.key("usagePercent");
        // One decimal place. For example, spend 1234 against budget 5000 gives round(246.8) = 247,
        // then 24.7. The value may exceed 100, and it is null for unavailable rows or a budget of
        // 0 or less.
        if (freshness == "unavailable" || e.budget <= 0) {
            list.null();
        } else {
            list.number(std::round(static_cast<double>(e.spend_today) * 1000.0 /
                                   static_cast<double>(e.budget)) /
                        10.0);
        }
        list.key("evaluatedAt");
        freshness == "unavailable" ? list.null() : list.string(iso8601(received));
        list.key("freshness").string(freshness);
        if (issue) {
            list.key("deliveryIssue").string(*issue);
            list.key("delivery").begin_object();
            list.key("servingStatus")
                .string(*issue == "paused"            ? "CAMPAIGN_PAUSED"
                        : *issue == "schedule"        ? "ENDED"
                        : *issue == "campaign_budget" ? "CAMPAIGN_OUT_OF_BUDGET"
                                                      : "NOT_DELIVERING");
            list.key("observedAt").string(iso8601(received));
            list.end_object();
        }
        list.end_object();
    }
    list.end_array();
    // Coverage is written only when campaigns were read; sampled is the row count after sampling.
    if (collected) {
        out.key("coverage").begin_object();
        out.key("sampled").number(static_cast<std::int64_t>(rows.size()));
        out.key("total").number(static_cast<std::int64_t>(total));
        out.key("fresh").number(fresh);
        out.end_object();
    }
    out.end_object();
    return success();
}

Outcome budget_monitor(RequestContext& ctx) {
    auto held = ctx.svc.db->hold();
    auto accounts = TAVRIN_TRY(shop_accounts(ctx));
    JsonWriter out;
    out.begin_object();
    out.key("accounts").begin_array();
    for (const auto& a : accounts) TAVRIN_TRY(write_budgets(ctx, out, a));
    out.end_array();
    out.end_object();
    return Reply::text(out.take(), "application/json; charset=utf-8");
}

// An absent field passes as nullopt without calling `valid`. A present one is limited to 32
// characters and must pass `valid`.
template <class Check>
Result<std::optional<std::string>> scripted_word(const Json& body, const char* field, Check valid,
                                                 const char* words) {
    auto text = TAVRIN_TRY(optional_string(body, field, 32));
    if (text && !valid(*text)) return unprocessable(std::string(field) + " must be " + words);
    return text;
}

// Scripts one shop: any field left out returns to its unscripted behaviour.
Outcome script_shop(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto account_id = TAVRIN_TRY(required_string(body, "accountId", 64));
    // A new script replaces the shop's previous one whole. Omitted booleans become false and
    // omitted words become nullopt.
    ShopScript s;
    s.today_status =
        TAVRIN_TRY(scripted_word(body, "today", valid_today_status,
                                 "reported, partial, pending, unknown_timezone or unavailable"));
    s.budget_status = TAVRIN_TRY(
        scripted_word(body, "budget", valid_budget_status,
                      "available, partial, delayed, unavailable, initializing or unsupported"));
    s.retry_reason = TAVRIN_TRY(
        scripted_word(body, "retry", valid_retry_reason, "rate_limited or platform_unavailable"));
    s.currency_unknown = TAVRIN_TRY(optional_bool(body, "currencyUnknown")).value_or(false);
    s.reports_missing = TAVRIN_TRY(optional_bool(body, "reportsMissing")).value_or(false);
    s.sales_unsupported = TAVRIN_TRY(optional_bool(body, "salesUnsupported")).value_or(false);
    if (body.contains("campaigns")) {
        if (!body["campaigns"].is_array()) return unprocessable("campaigns must be a list");
        for (const auto& c : body["campaigns"]) {
            if (!c.is_object()) return unprocessable("each campaign must be an object");
            auto id = TAVRIN_TRY(required_string(c, "localId", 64));
            CampaignEvidence e;
            e.delivery_issue = TAVRIN_TRY(
                scripted_word(c, "deliveryIssue", valid_delivery_issue,
                              "payment, account_budget, portfolio_budget, campaign_budget, review, "
                              "incomplete, paused, schedule or unknown"));
            e.freshness = TAVRIN_TRY(
                scripted_word(c, "freshness", valid_freshness, "fresh, stale or unavailable"));
            // A repeated localId keeps its last entry. The id is not checked against existing
            // campaigns.
            s.campaigns[id] = e;
        }
    }
    ctx.svc.monitoring.set(account_id, std::move(s));
    return Reply::of({{"shops", ctx.svc.monitoring.list()}});
}

Outcome list_scripts(RequestContext& ctx) {
    return Reply::of({{"shops", ctx.svc.monitoring.list()}});
}

}  // namespace

void register_monitoring_routes(Router& r) {
    r.get("/ads/monitoring/today", Access::signed_in, today_performance, k_report_read);
    r.post("/ads/monitoring/today/refresh", Access::signed_in, request_today, k_report_read);
    r.get("/ads/monitoring/budgets", Access::signed_in, budget_monitor, k_budget_read);
}

// These control routes use open access with no scope list, unlike the /ads monitoring routes.
void register_monitoring_control_routes(Router& r) {
    r.get("/monitoring/shops", Access::open, list_scripts);
    r.post("/monitoring/shops", Access::open, script_shop);
}

}  // namespace sandbox
