// The report overview of the dashboard: per account, the period's totals, its daily series and the
// campaigns that spent most, all summed from the same fact table as the campaign list.
#include <algorithm>

#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/shop_accounts.hpp"

namespace sandbox {
namespace {

// Scopes passed when the overview route is registered.
const Scopes k_report_read = {"ads:campaign:read", "ads:report:read"};
// How many highest-spending campaigns each account reports.
constexpr std::size_t k_top_campaigns = 5;

// When sales are unsupported, sales and orders are written as null instead of being omitted, so
// every object keeps the same keys.
void write_counts(JsonWriter& out, const MetricTotals& m, bool with_sales) {
    out.key("impressions").number(m.impressions);
    out.key("clicks").number(m.clicks);
    out.key("spend").number(money_amount(m.spend));
    out.key("sales");
    with_sales ? out.number(money_amount(m.sales)) : out.null();
    out.key("orders");
    with_sales ? out.number(m.orders) : out.null();
}

Result<void> write_account(RequestContext& ctx, JsonWriter& out, const ShopAccount& account,
                           AttributionWindow window) {
    // The day range is resolved in each account's own timezone, so one request can cover different
    // instants for accounts in different zones.
    auto days = TAVRIN_TRY(day_range_param(ctx.req, account.timezone, ctx.svc.now_ms()));
    MetricQuery q{account.id, std::nullopt, std::nullopt, days, window};
    // When reports are missing, no query runs: totals stay zero and the series and top campaigns
    // stay empty, but the account is still written.
    bool missing = account.script.reports_missing;
    std::unordered_map<std::int64_t, MetricTotals> by_campaign;
    std::vector<std::pair<std::int64_t, MetricTotals>> series;
    if (!missing) {
        by_campaign = TAVRIN_TRY(campaign_totals(*ctx.svc.db, q));
        series = TAVRIN_TRY(daily_series(*ctx.svc.db, q));
    }
    MetricTotals total;
    std::vector<std::pair<std::int64_t, MetricTotals>> spenders;
    for (const auto& [id, m] : by_campaign) {
        total += m;
        // Campaigns with zero spend count toward the totals but never rank.
        if (m.spend > 0) spenders.emplace_back(id, m);
    }
    // Sorts by spend descending, then by lower id. For example, campaigns 7 and 3 that both spent
    // 10 come out as 3 before 7.
    std::sort(spenders.begin(), spenders.end(), [](const auto& a, const auto& b) {
        return a.second.spend != b.second.spend ? a.second.spend > b.second.spend
                                                : a.first < b.first;
    });
    if (spenders.size() > k_top_campaigns) spenders.resize(k_top_campaigns);
    bool with_sales = !account.script.sales_unsupported;

    out.begin_object();
    out.key("accountId").string(account.id);
    out.key("accountName").string(account.name);
    out.key("profileId").string(account.profile_id);
    out.key("currency");
    account.currency ? out.string(*account.currency) : out.null();
    out.key("timezone");
    account.shown_timezone ? out.string(*account.shown_timezone) : out.null();
    // The summary object also encloses timeSeries and topCampaigns. The first of the two final
    // end_object calls closes it, and the second closes the account.
    out.key("summary").begin_object();
    write_counts(out, total, with_sales);
    out.key("timeSeries").begin_array();
    for (const auto& [day, m] : series) {
        out.begin_object();
        out.key("date").string(day_text(day));
        write_counts(out, m, with_sales);
        out.end_object();
    }
    out.end_array();
    // The names of the few top campaigns in one statement; the ids are integers of our own.
    std::unordered_map<std::int64_t, std::string> names;
    if (!spenders.empty()) {
        std::string ids;
        for (const auto& entry : spenders) {
            // For example, ids 12 and 5 build the text "12,5".
            ids += (ids.empty() ? "" : ",") + std::to_string(entry.first);
        }
        TAVRIN_TRY(ctx.svc.db->each("SELECT id, name FROM ad_campaigns WHERE id IN (" + ids + ")",
                                    {}, [&](const Row& r) { names[r.integer(0)] = r.text(1); }));
    }
    out.key("topCampaigns").begin_array();
    for (const auto& [id, m] : spenders) {
        out.begin_object();
        out.key("campaignId").string(public_id(EntityKind::campaign, id));
        // operator[] gives an empty name for an id that had no row.
        out.key("campaignName").string(names[id]);
        out.key("spend").number(money_amount(m.spend));
        out.key("sales");
        with_sales ? out.number(money_amount(m.sales)) : out.null();
        out.key("clicks").number(m.clicks);
        out.end_object();
    }
    out.end_array();
    out.end_object();
    out.end_object();
    return success();
}

Outcome report_overview(RequestContext& ctx) {
    auto window = TAVRIN_TRY(window_param(ctx.req));
    // The value from hold() lives until the reply is built, spanning the queries of every account.
    auto held = ctx.svc.db->hold();
    auto accounts = TAVRIN_TRY(shop_accounts(ctx));
    JsonWriter out;
    out.begin_object();
    out.key("accounts").begin_array();
    // The first account that fails aborts the whole reply, and the JSON written so far is dropped.
    for (const auto& account : accounts) TAVRIN_TRY(write_account(ctx, out, account, window));
    out.end_array();
    out.end_object();
    return Reply::text(out.take(), "application/json; charset=utf-8");
}

}  // namespace

void register_dashboard_routes(Router& r) {
    r.get("/ads/reports/overview", Access::signed_in, report_overview, k_report_read);
}

}  // namespace sandbox
