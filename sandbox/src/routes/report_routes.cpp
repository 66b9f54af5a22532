// Report rows read from the fact table by kind, dimension and granularity, in pages; the report
// tasks of an account with new requests and retries; and which kinds accept new requests.
#include <charconv>

#include "sandbox/accounts.hpp"
#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/audit.hpp"
#include "sandbox/report_tasks.hpp"

namespace sandbox {
namespace {

// Serves report data and report tasks under the scopes defined here. The listing route validates
// the query, totals fact rows through split_totals by the chosen dimension, then pages the rows in
// memory by offset and limit. The task routes each confirm the account belongs to the caller's
// organisation before they list, create or retry report tasks. A new request must also name a kind
// that appears in the reports service's request_kinds, which the capabilities route returns.
const Scopes k_report_read = {"ads:campaign:read", "ads:report:read"};
const Scopes k_report_tasks = {"ads:report:read"};
// Used when limit is absent or empty; a given limit must lie from 1 to k_max_limit, so 0 and 1001
// are rejected rather than clamped.
constexpr std::int64_t k_default_limit = 100;
constexpr std::int64_t k_max_limit = 1000;

struct Placement {
    const char* code;
    const char* name;
};
// Indexed by a placement row's key modulo k_placement_count, so every key maps to one of these
// entries.
constexpr Placement k_placements[k_placement_count] = {
    {"PLACEMENT_TOP", "Top of search (first page)"},
    {"PLACEMENT_REST_OF_SEARCH", "Rest of search"},
    {"PLACEMENT_PRODUCT_PAGE", "Product pages"},
};

struct Dimension {
    const char* name;
    ReportSplit split;
};
// Searched in order by exact, case-sensitive name; k_dimension_list below must name the same
// entries for its error text to stay accurate.
constexpr Dimension k_dimensions[] = {
    {"campaign", ReportSplit::campaign},   {"adGroup", ReportSplit::ad_group},
    {"placement", ReportSplit::placement}, {"keyword", ReportSplit::keyword},
    {"target", ReportSplit::target},       {"searchTerm", ReportSplit::search_term},
    {"product", ReportSplit::product},
};
constexpr const char* k_dimension_list =
    "campaign, adGroup, placement, keyword, target, searchTerm or product";

std::optional<Dimension> find_dimension(const std::string& name) {
    for (const auto& d : k_dimensions) {
        if (name == d.name) return d;
    }
    return std::nullopt;
}

bool ends_with(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail.data(), tail.size()) == 0;
}

// The dimension a report kind splits by unless another is asked for.
const char* default_dimension(const std::string& kind) {
    if (ends_with(kind, "_adgroups")) return "adGroup";
    if (ends_with(kind, "_placement")) return "placement";
    if (ends_with(kind, "_search_term")) return "searchTerm";
    if (ends_with(kind, "_keywords")) return "keyword";
    if (ends_with(kind, "_targeting")) return "target";
    if (ends_with(kind, "_product")) return "product";
    return "campaign";
}

// Chooses the ad type by prefix only: "sb_" and "sd_" map to their types, and any other kind
// counts as Sponsored Products.
AdType kind_ad_type(const std::string& kind) {
    if (kind.rfind("sb_", 0) == 0) return AdType::sponsored_brands;
    if (kind.rfind("sd_", 0) == 0) return AdType::sponsored_display;
    return AdType::sponsored_products;
}

// An absent value and an empty value are both reported as missing. Any other value must pass
// is_known_report_kind.
Result<std::string> report_kind(const std::optional<std::string>& text) {
    if (!text || text->empty()) return unprocessable("reportKind is required");
    if (!is_known_report_kind(*text)) {
        return unprocessable("reportKind " + *text +
                             " is not available; use an ad type and a report kind such as "
                             "sp_campaigns, sb_keywords or sd_advertised_product");
    }
    return *text;
}

// An explicit dimension overrides the kind's default, but it is checked against the same table, so
// an unknown name is rejected even when the default would have been valid.
Result<Dimension> dimension_of(const std::string& kind, const std::optional<std::string>& text) {
    std::string name = text && !text->empty() ? *text : default_dimension(kind);
    auto found = find_dimension(name);
    if (!found) return unprocessable(std::string("dimension must be ") + k_dimension_list);
    return *found;
}

// The fallback is supplied by the caller: listing rows defaults to "total", and requesting a
// report defaults to "daily".
Result<std::string> granularity_of(const std::optional<std::string>& text, const char* fallback) {
    std::string value = text && !text->empty() ? *text : fallback;
    if (value != "total" && value != "daily") {
        return unprocessable("granularity must be total or daily");
    }
    return value;
}

// Absent or empty text yields the fallback. from_chars must consume the whole text, so "10abc", "
// 10" and "+10" are rejected, and so is any value outside min to max.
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

// Treats an empty query value as absent, so "?asin=" does not filter by an empty ASIN.
std::optional<std::string> text_param(const httplib::Request& req, const char* name) {
    auto text = query(req, name);
    if (text && text->empty()) text.reset();
    return text;
}

void write_label(JsonWriter& out, const std::optional<std::string>& label) {
    label ? out.string(*label) : out.null();
}

// Validation runs before the account lookup, so a malformed query fails without touching the
// account. The day range is resolved in the account's own timezone relative to the service clock.
Outcome list_report_rows(RequestContext& ctx) {
    auto kind = TAVRIN_TRY(report_kind(query(ctx.req, "reportKind")));
    auto account_id = query(ctx.req, "accountId");
    if (!account_id || account_id->empty()) return unprocessable("accountId is required");
    auto dimension = TAVRIN_TRY(dimension_of(kind, query(ctx.req, "dimension")));
    auto granularity = TAVRIN_TRY(granularity_of(query(ctx.req, "granularity"), "total"));
    auto limit = TAVRIN_TRY(count_param(ctx.req, "limit", k_default_limit, 1, k_max_limit));
    auto offset = TAVRIN_TRY(count_param(ctx.req, "offset", 0, 0, 1'000'000'000));
    auto campaign = TAVRIN_TRY(id_param(ctx.req, "campaignId", EntityKind::campaign));
    auto window = TAVRIN_TRY(window_param(ctx.req));
    auto account = TAVRIN_TRY(owned_account(ctx, *account_id));
    auto days = TAVRIN_TRY(
        day_range_param(ctx.req, account.timezone, ctx.svc.now_ms(), "startDate", "endDate"));
    MetricQuery q{account.id, kind_ad_type(kind), campaign, days, window};
    ProductFilter product{text_param(ctx.req, "asin"), text_param(ctx.req, "sku")};
    auto rows =
        TAVRIN_TRY(split_totals(*ctx.svc.db, q, dimension.split, granularity == "daily", product));
    // Purchased-product reports carry conversions only.
    bool conversions_only = ends_with(kind, "_purchased_product");
    JsonWriter out;
    out.begin_array();
    // Paging happens after all rows are loaded, and both ends are clamped to the row count. For
    // example, 120 rows with offset 150 give first = last = 120, which produces an empty array.
    // first + limit cannot overflow because limit is at most 1000.
    auto first = std::min<std::size_t>(rows.size(), static_cast<std::size_t>(offset));
    auto last = std::min<std::size_t>(rows.size(), first + static_cast<std::size_t>(limit));
    for (std::size_t i = first; i < last; ++i) {
        const auto& row = rows[i];
        const auto& m = row.metrics;
        out.begin_object();
        out.key("date");
        // Total-granularity rows carry no day, so their date is written as null.
        row.day ? out.string(day_text(*row.day)) : out.null();
        out.key("reportKind").string(kind);
        // Placement rows repeat the placement code under "dimension" and "placement", and ad-group
        // rows show the public ad-group id. Every other split writes the row's label, or null when
        // the row has none.
        if (dimension.split == ReportSplit::placement) {
            const auto& p = k_placements[row.key % k_placement_count];
            out.key("dimension").string(p.code);
            out.key("placement").string(p.code);
            out.key("placementName").string(p.name);
        } else if (dimension.split == ReportSplit::ad_group) {
            out.key("dimension").string(public_id(EntityKind::ad_group, row.key));
        } else {
            out.key("dimension");
            write_label(out, row.label);
        }
        // Delivery metrics are written as nulls rather than omitted, so every row has the same
        // keys. cost and spend both carry the spend amount.
        if (conversions_only) {
            out.key("impressions").null();
            out.key("clicks").null();
            out.key("cost").null();
            out.key("spend").null();
        } else {
            out.key("impressions").number(m.impressions);
            out.key("clicks").number(m.clicks);
            out.key("cost").number(money_amount(m.spend));
            out.key("spend").number(money_amount(m.spend));
        }
        out.key("sales").number(money_amount(m.sales));
        out.key("orders").number(m.orders);
        // acos is raw spend divided by raw sales: spend 30 and sales 120 give 0.25. It is null
        // when sales are zero, which avoids dividing by zero, and it is null for conversions-only
        // kinds.
        out.key("acos").optional_number(
            !conversions_only && m.sales > 0
                ? std::optional(static_cast<double>(m.spend) / static_cast<double>(m.sales))
                : std::nullopt);
        out.end_object();
    }
    out.end_array();
    return Reply::text(out.take(), "application/json; charset=utf-8");
}

Outcome capabilities(RequestContext& ctx) {
    return Reply::of({{"requestKinds", ctx.svc.reports.request_kinds()}});
}

// The result of account_json is discarded; the call only serves to fail the request when the
// account is not in the caller's organisation.
Outcome list_tasks(RequestContext& ctx) {
    auto account_id = query(ctx.req, "accountId");
    if (!account_id || account_id->empty()) return unprocessable("accountId is required");
    TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, *account_id));
    auto tasks = TAVRIN_TRY(list_report_tasks(ctx.svc, *account_id));
    return Reply::of(std::move(tasks));
}

// The text is limited to 10 characters and must also parse as a day, which lets request_report
// below dereference parse_day without a further check.
Result<std::string> date_field(const Json& body, const char* field) {
    auto text = TAVRIN_TRY(required_string(body, field, 10));
    if (!parse_day(text)) return unprocessable(std::string(field) + " must be a date YYYY-MM-DD");
    return text;
}

// Cheap body checks come first, then the account lookup and its connection state, and last whether
// the kind accepts new requests. The audit entry is written only after the task has been created.
Outcome request_report(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto account_id = TAVRIN_TRY(required_string(body, "accountId", 128));
    auto kind_text = TAVRIN_TRY(optional_string(body, "reportKind", 64));
    auto kind = TAVRIN_TRY(report_kind(kind_text));
    auto from = TAVRIN_TRY(date_field(body, "startDate"));
    auto to = TAVRIN_TRY(date_field(body, "endDate"));
    // The dates are compared as parsed days rather than as strings. A start equal to the end is
    // allowed and covers one day.
    if (*parse_day(from) > *parse_day(to)) {
        return unprocessable("startDate must not be after endDate");
    }
    auto dimension_text = TAVRIN_TRY(optional_string(body, "dimension", 32));
    auto dimension = TAVRIN_TRY(dimension_of(kind, dimension_text));
    auto granularity_text = TAVRIN_TRY(optional_string(body, "granularity", 16));
    auto granularity = TAVRIN_TRY(granularity_of(granularity_text, "daily"));
    auto account = TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, account_id));
    if (!account.value("isActive", false)) {
        return conflict("ad account " + account_id +
                        " is not connected; reconnect it before requesting reports");
    }
    auto kinds = ctx.svc.reports.request_kinds();
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
        return unprocessable("new requests for " + kind + " are not accepted");
    }
    auto task = TAVRIN_TRY(
        create_report_task(ctx.svc, {account_id, kind, from, to, dimension.name, granularity}));
    std::string id = task["id"];
    audit(ctx.svc, &ctx.user(), "report.request", "report-task:" + id,
          {{"accountId", account_id}, {"reportKind", kind}, {"from", from}, {"to", to}});
    return Reply::of({{"jobId", id}, {"task", std::move(task)}}, 201);
}

// ctx.param(1) is the task id captured by the route pattern. The account's organisation is checked
// before the retry, and the audit records the same id.
Outcome retry_task(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto account_id = TAVRIN_TRY(required_string(body, "accountId", 128));
    TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, account_id));
    auto task = TAVRIN_TRY(retry_report_task(ctx.svc, account_id, ctx.param(1)));
    audit(ctx.svc, &ctx.user(), "report.retry", "report-task:" + ctx.param(1),
          {{"accountId", account_id}});
    return Reply::of({{"jobId", ctx.param(1)}, {"task", std::move(task)}});
}

}  // namespace

// The listing needs a scope from k_report_read; the capabilities and task routes need only the
// report read scope.
void register_report_routes(Router& r) {
    r.get("/ads/reports", Access::signed_in, list_report_rows, k_report_read);
    r.get("/ads/reports/capabilities", Access::signed_in, capabilities, k_report_tasks);
    r.get("/ads/reports/tasks", Access::signed_in, list_tasks, k_report_tasks);
    r.post("/ads/reports/request", Access::signed_in, request_report, k_report_tasks);
    r.post("/ads/reports/tasks/([^/]+)/retry", Access::signed_in, retry_task, k_report_tasks);
}

}  // namespace sandbox
