// Report rows read from the fact table: performance per ad group and per placement, as totals over
// the range or by day, in pages.
#include <charconv>

#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

const Scopes k_report_read = {"ads:campaign:read", "ads:report:read"};
constexpr std::int64_t k_default_limit = 100;
constexpr std::int64_t k_max_limit = 1000;

struct Placement {
    const char* code;
    const char* name;
};
constexpr Placement k_placements[k_placement_count] = {
    {"PLACEMENT_TOP", "Top of search (first page)"},
    {"PLACEMENT_REST_OF_SEARCH", "Rest of search"},
    {"PLACEMENT_PRODUCT_PAGE", "Product pages"},
};

// The report kinds served here, and what each splits by.
struct ReportKind {
    std::string name;
    AdType type;
    ReportSplit split;
};

Result<ReportKind> kind_param(const httplib::Request& req) {
    auto text = query(req, "reportKind");
    if (!text || text->empty()) return unprocessable("reportKind is required");
    if (*text == "sp_placement")
        return ReportKind{*text, AdType::sponsored_products, ReportSplit::placement};
    if (*text == "sp_adgroups")
        return ReportKind{*text, AdType::sponsored_products, ReportSplit::ad_group};
    if (*text == "sb_adgroups")
        return ReportKind{*text, AdType::sponsored_brands, ReportSplit::ad_group};
    if (*text == "sd_adgroups")
        return ReportKind{*text, AdType::sponsored_display, ReportSplit::ad_group};
    return unprocessable("reportKind " + *text +
                         " is not available; use sp_adgroups, sb_adgroups, sd_adgroups or "
                         "sp_placement");
}

Result<std::int64_t> count_param(const httplib::Request& req, const char* name,
                                 std::int64_t fallback, std::int64_t min, std::int64_t max) {
    auto text = query(req, name);
    if (!text || text->empty()) return fallback;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size() || value < min || value > max) {
        return unprocessable(std::string(name) + " must be a whole number from " +
                             std::to_string(min) + " to " + std::to_string(max));
    }
    return value;
}

Outcome list_report_rows(RequestContext& ctx) {
    auto kind = TAVRIN_TRY(kind_param(ctx.req));
    auto account_id = query(ctx.req, "accountId");
    if (!account_id || account_id->empty()) return unprocessable("accountId is required");
    const char* expected = kind.split == ReportSplit::placement ? "placement" : "adGroup";
    if (auto d = query(ctx.req, "dimension"); d && !d->empty() && *d != expected) {
        return unprocessable("the dimension of " + kind.name + " is " + expected);
    }
    auto granularity = query(ctx.req, "granularity").value_or("total");
    if (granularity.empty()) granularity = "total";
    if (granularity != "total" && granularity != "daily") {
        return unprocessable("granularity must be total or daily");
    }
    auto limit = TAVRIN_TRY(count_param(ctx.req, "limit", k_default_limit, 1, k_max_limit));
    auto offset = TAVRIN_TRY(count_param(ctx.req, "offset", 0, 0, 1'000'000'000));
    auto campaign = TAVRIN_TRY(id_param(ctx.req, "campaignId", EntityKind::campaign));
    auto window = TAVRIN_TRY(window_param(ctx.req));
    auto account = TAVRIN_TRY(owned_account(ctx, *account_id));
    auto days = TAVRIN_TRY(
        day_range_param(ctx.req, account.timezone, ctx.svc.now_ms(), "startDate", "endDate"));
    auto rows =
        TAVRIN_TRY(split_totals(*ctx.svc.db, {account.id, kind.type, campaign, days, window},
                                kind.split, granularity == "daily"));
    JsonWriter out;
    out.begin_array();
    auto first = std::min<std::size_t>(rows.size(), static_cast<std::size_t>(offset));
    auto last = std::min<std::size_t>(rows.size(), first + static_cast<std::size_t>(limit));
    for (std::size_t i = first; i < last; ++i) {
        const auto& row = rows[i];
        const auto& m = row.metrics;
        out.begin_object();
        out.key("date");
        row.day ? out.string(day_text(*row.day)) : out.null();
        out.key("reportKind").string(kind.name);
        if (kind.split == ReportSplit::placement) {
            const auto& p = k_placements[row.key % k_placement_count];
            out.key("dimension").string(p.code);
            out.key("placement").string(p.code);
            out.key("placementName").string(p.name);
        } else {
            out.key("dimension").string(public_id(EntityKind::ad_group, row.key));
        }
        out.key("impressions").number(m.impressions);
        out.key("clicks").number(m.clicks);
        out.key("cost").number(money_amount(m.spend));
        out.key("spend").number(money_amount(m.spend));
        out.key("sales").number(money_amount(m.sales));
        out.key("orders").number(m.orders);
        out.key("acos").optional_number(
            m.sales > 0 ? std::optional(static_cast<double>(m.spend) / static_cast<double>(m.sales))
                        : std::nullopt);
        out.end_object();
    }
    out.end_array();
    return Reply::text(out.take(), "application/json; charset=utf-8");
}

}  // namespace

void register_report_routes(Router& r) {
    r.get("/ads/reports", Access::signed_in, list_report_rows, k_report_read);
}

}  // namespace sandbox
