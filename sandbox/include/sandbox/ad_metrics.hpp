#pragma once
// Aggregates of the fact table: totals per campaign or clause, daily series, today's hours and
// search terms. Every figure of every page is one of these sums, so they agree wherever compared.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sandbox/ads_model.hpp"
#include "sandbox/database.hpp"
#include "sandbox/http.hpp"
#include "sandbox/json_writer.hpp"

namespace sandbox {

struct MetricTotals {
    std::int64_t impressions = 0;
    std::int64_t clicks = 0;
    std::int64_t spend = 0;  // micros
    std::int64_t sales = 0;  // micros
    std::int64_t orders = 0;
    MetricTotals& operator+=(const MetricTotals& o);
    bool operator==(const MetricTotals& o) const = default;
};

// A money amount as the API shows it: currency units rounded to cents.
double money_amount(std::int64_t micros);

// Counts, money and the ratios; a ratio is null when its divisor is not above zero.
void write_metrics(JsonWriter& out, const MetricTotals& m);
Json metrics_json(const MetricTotals& m);

struct DayRange {
    std::int64_t from = 0;
    std::int64_t to = 0;
};

struct MetricQuery {
    std::string account_id;
    std::optional<AdType> ad_type;
    std::optional<std::int64_t> campaign_id;
    DayRange days;
    AttributionWindow window = AttributionWindow::d7;
};

Result<std::unordered_map<std::int64_t, MetricTotals>> campaign_totals(Database& db,
                                                                       const MetricQuery& q);
Result<std::vector<std::pair<std::int64_t, MetricTotals>>> daily_series(Database& db,
                                                                        const MetricQuery& q);
// Totals per keyword (leaf kind 1) or product target (2).
Result<std::unordered_map<std::int64_t, MetricTotals>> leaf_totals(Database& db,
                                                                   const MetricQuery& q,
                                                                   int leaf_kind);
// Totals per campaign, ad group, keyword, product target, search term or advertised product (`key`
// the record's id; a product is the first product ad of its ad group, 0 when it has none) or per
// placement share (`key` 0..2), by day when `by_day`; rows ordered by key, then day. `label` is the
// record's own text (name, keyword, target, term, ASIN) where it has one. Placements are not in the
// fact table: each fact row is assigned to one of three placements by its leaf and hour, so the
// placement rows always add up to the campaign; so do the campaign, ad group and product rows.
struct KeyedTotals {
    std::int64_t key = 0;
    std::optional<std::int64_t> day;
    MetricTotals metrics;
    std::optional<std::string> label;
};
enum class ReportSplit { campaign, ad_group, placement, keyword, target, search_term, product };
inline constexpr int k_placement_count = 3;
// Restricts a split to the ad groups that advertise this ASIN and/or SKU.
struct ProductFilter {
    std::optional<std::string> asin;
    std::optional<std::string> sku;
};
Result<std::vector<KeyedTotals>> split_totals(Database& db, const MetricQuery& q, ReportSplit split,
                                              bool by_day, const ProductFilter& product = {});

// The 24 hours of one local day, summed over the query's campaigns.
Result<std::array<MetricTotals, 24>> hourly(Database& db, const MetricQuery& q, std::int64_t day);

struct SearchTermTotals {
    std::string term;
    int leaf_kind = 0;
    std::int64_t leaf_id = 0;
    std::int64_t campaign_id = 0;
    MetricTotals metrics;
    std::int64_t ad_group_id = 0;
};
// One row per search term of the leaves, the costliest first.
Result<std::vector<SearchTermTotals>> search_term_totals(Database& db, const MetricQuery& q);

}  // namespace sandbox
