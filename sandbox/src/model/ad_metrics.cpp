/*
 * Sums advertising facts into metric totals and writes them out as JSON. Each query joins
 * ad_campaigns (alias c) with either the per-day table ad_campaign_days or the hourly fact table
 * ad_facts (alias x). It binds the account, ad type and campaign filters as ?1 to ?3 and the day
 * range, or the single day, from ?4. It selects the five sums built by sums(), so totals_at can
 * read them back from consecutive columns. split_totals adds key, label, join and filter fragments
 * from split_sql, and write_metrics turns any MetricTotals into counts, rounded money and derived
 * ratios.
 */
#include "sandbox/ad_metrics.hpp"

#include <cmath>

#include "sandbox/ad_facts.hpp"

namespace sandbox {
namespace {

// Builds the five aggregate columns in the order impressions, clicks, spend, sales, orders; sales
// and orders read the columns of the chosen attribution window, e.g. suffix "14" gives
// SUM(x.sales14) and SUM(x.orders14). totals_at depends on this exact order.
std::string sums(AttributionWindow w) {
    std::string n(window_column_suffix(w));
    return "SUM(x.impressions), SUM(x.clicks), SUM(x.spend), SUM(x.sales" + n + "), SUM(x.orders" +
           n + ")";
}

// The campaigns a query covers, as a join source named c.
constexpr const char* k_campaign_filter =
    " WHERE c.account_id = ?1 AND (?2 IS NULL OR c.ad_type = ?2) AND (?3 IS NULL OR c.id = ?3) ";

// Reads the five sums starting at column first, in the order sums() emits them, so first must
// point at the column right after the query's leading key columns.
MetricTotals totals_at(const Row& r, int first) {
    return {r.integer(first), r.integer(first + 1), r.integer(first + 2), r.integer(first + 3),
            r.integer(first + 4)};
}

// Binds NULL when the query has no ad type, which makes the "?2 IS NULL OR" clause of
// k_campaign_filter match every campaign; campaign_param does the same for ?3.
SqlValue type_param(const MetricQuery& q) {
    return nullable(q.ad_type);
}
SqlValue campaign_param(const MetricQuery& q) {
    return nullable(q.campaign_id);
}

// A zero or negative divisor yields no value, so a ratio with no basis (e.g. CTR with no
// impressions) is written as empty rather than as infinity or NaN.
std::optional<double> ratio(std::int64_t numerator, std::int64_t divisor) {
    if (divisor <= 0) return std::nullopt;
    return static_cast<double>(numerator) / static_cast<double>(divisor);
}

}  // namespace

// Converts to money and rounds to two decimal places, e.g. an amount of 12.3456 becomes
// round(1234.56) / 100 = 12.35.
double money_amount(std::int64_t micros) {
    return std::round(money_from_micros(micros) * 100) / 100;
}

// Adds each of the five counters, so callers can fold rows into a running total.
MetricTotals& MetricTotals::operator+=(const MetricTotals& o) {
    impressions += o.impressions;
    clicks += o.clicks;
    spend += o.spend;
    sales += o.sales;
    orders += o.orders;
    return *this;
}

// Writes the raw counts, then spend and sales as rounded money, then five ratios computed from the
// unrounded values. acos and roas divide micros by micros, so the units cancel: spend 2,000,000
// and sales 8,000,000 give acos 0.25 and roas 4.
void write_metrics(JsonWriter& out, const MetricTotals& m) {
    out.begin_object();
    out.key("impressions").number(m.impressions);
    out.key("clicks").number(m.clicks);
    out.key("spend").number(money_amount(m.spend));
    out.key("sales").number(money_amount(m.sales));
    out.key("orders").number(m.orders);
    out.key("ctr").optional_number(ratio(m.clicks, m.impressions));
    // CPC is money per click, so unlike the other ratios it converts spend out of micros before
    // dividing; it is empty when there are no clicks.
    out.key("cpc").optional_number(
        m.clicks > 0
            ? std::optional<double>(money_from_micros(m.spend) / static_cast<double>(m.clicks))
            : std::nullopt);
    out.key("cvr").optional_number(ratio(m.orders, m.clicks));
    out.key("acos").optional_number(ratio(m.spend, m.sales));
    out.key("roas").optional_number(ratio(m.sales, m.spend));
    out.end_object();
}

// Produces the same object as write_metrics, as a Json value, by writing the text and parsing it
// back.
Json metrics_json(const MetricTotals& m) {
    JsonWriter out;
    write_metrics(out, m);
    return Json::parse(out.text());
}

// Keys are campaign ids. The inner join on the day range leaves out campaigns with no day rows in
// the range, so callers must treat a missing key as zero activity.
Result<std::unordered_map<std::int64_t, MetricTotals>> campaign_totals(Database& db,
                                                                       const MetricQuery& q) {
    std::unordered_map<std::int64_t, MetricTotals> out;
    // Grouped in the order the account index yields the campaigns, so no sorting is needed.
    TAVRIN_TRY(
        db.each("SELECT c.id, " + sums(q.window) +
                    " FROM ad_campaigns c JOIN ad_campaign_days x ON x.campaign_id = c.id AND "
                    "x.day BETWEEN ?4 AND ?5" +
                    k_campaign_filter + "GROUP BY c.ad_type, c.id",
                {q.account_id, type_param(q), campaign_param(q), q.days.from, q.days.to},
                [&](const Row& rw) { out.emplace(rw.integer(0), totals_at(rw, 1)); }));
    return out;
}

// Yields one entry per day that has a row in ad_campaign_days, in ascending day order; days with
// no activity are absent rather than zero-filled.
Result<std::vector<std::pair<std::int64_t, MetricTotals>>> daily_series(Database& db,
                                                                        const MetricQuery& q) {
    std::vector<std::pair<std::int64_t, MetricTotals>> out;
    TAVRIN_TRY(
        db.each("SELECT x.day, " + sums(q.window) +
                    " FROM ad_campaigns c JOIN ad_campaign_days x ON x.campaign_id = c.id AND "
                    "x.day BETWEEN ?4 AND ?5" +
                    k_campaign_filter + "GROUP BY x.day ORDER BY x.day",
                {q.account_id, type_param(q), campaign_param(q), q.days.from, q.days.to},
                [&](const Row& rw) { out.emplace_back(rw.integer(0), totals_at(rw, 1)); }));
    return out;
}

// Sums ad_facts per leaf id for one leaf kind, bound as ?6, so keyword and product-target ids,
// which come from separate tables, are not mixed.
Result<std::unordered_map<std::int64_t, MetricTotals>> leaf_totals(Database& db,
                                                                   const MetricQuery& q,
                                                                   int leaf_kind) {
    std::unordered_map<std::int64_t, MetricTotals> out;
    TAVRIN_TRY(db.each("SELECT x.leaf_id, " + sums(q.window) +
                           " FROM ad_campaigns c JOIN ad_facts x ON x.campaign_id = c.id AND x.day "
                           "BETWEEN ?4 AND ?5" +
                           k_campaign_filter + "AND x.leaf_kind = ?6 GROUP BY x.leaf_id",
                       {q.account_id, type_param(q), campaign_param(q), q.days.from, q.days.to,
                        std::int64_t{leaf_kind}},
                       [&](const Row& rw) { out.emplace(rw.integer(0), totals_at(rw, 1)); }));
    return out;
}

namespace {

// Holds the SQL fragments that define one report split: key is the grouping expression, label the
// display expression (NULL when there is none), join an extra join source, and filter extra
// conditions appended after the campaign filter.
struct SplitSql {
    std::string key;
    std::string label;
    std::string join;
    std::string filter;
};

// The product split left-joins the lowest product-ad id of each ad group, so all of a group's
// facts count toward that one ad. Groups without product ads fall under key 0 with a NULL label.
// Placement keys are (leaf_id + hour) modulo k_placement_count.
SplitSql split_sql(ReportSplit split) {
    switch (split) {
        case ReportSplit::campaign:
            return {"x.campaign_id", "MIN(c.name)", "", ""};
        case ReportSplit::ad_group:
            return {"x.ad_group_id", "NULL", "", ""};
        case ReportSplit::placement:
            return {"((x.leaf_id + x.hour) % " + std::to_string(k_placement_count) + ")", "NULL",
                    "", ""};
        case ReportSplit::keyword:
            return {"x.leaf_id", "(SELECT keyword_text FROM ad_keywords WHERE id = x.leaf_id)", "",
                    " AND x.leaf_kind = " + std::to_string(k_leaf_keyword)};
        case ReportSplit::target:
            return {"x.leaf_id",
                    "(SELECT target_value FROM ad_product_targets WHERE id = x.leaf_id)", "",
                    " AND x.leaf_kind = " + std::to_string(k_leaf_target)};
        case ReportSplit::search_term:
            return {"x.term_id", "(SELECT term FROM ad_search_terms WHERE id = x.term_id)", "", ""};
        case ReportSplit::product:
            return {"COALESCE(pa.ad_id, 0)",
                    "(SELECT asin FROM ad_product_ads WHERE id = pa.ad_id)",
                    " LEFT JOIN (SELECT ad_group_id, MIN(id) AS ad_id FROM ad_product_ads WHERE "
                    "account_id = ?1 GROUP BY ad_group_id) pa ON pa.ad_group_id = x.ad_group_id",
                    ""};
    }
    // Reached only for values outside the listed enumerators, and groups everything under the
    // single key 0.
    return {"0", "NULL", "", ""};
}

}  // namespace

// Columns are key (0), day (1), label (2), then the five sums from column 3. With by_day false the
// day expression is NULL, so GROUP BY k, d yields one row per key; with it true, one row per key
// and day, ordered by key then day.
Result<std::vector<KeyedTotals>> split_totals(Database& db, const MetricQuery& q, ReportSplit split,
                                              bool by_day, const ProductFilter& product) {
    auto sql = split_sql(split);
    std::string day = by_day ? "x.day" : "NULL";
    // A product filter keeps the facts of the ad groups that advertise the product.
    const char* product_filter =
        " AND (?6 IS NULL OR x.ad_group_id IN (SELECT ad_group_id FROM ad_product_ads WHERE "
        "account_id = ?1 AND asin = ?6)) AND (?7 IS NULL OR x.ad_group_id IN (SELECT ad_group_id "
        "FROM ad_product_ads WHERE account_id = ?1 AND sku = ?7)) ";
    std::vector<KeyedTotals> out;
    TAVRIN_TRY(db.each(
        "SELECT " + sql.key + " AS k, " + day + " AS d, " + sql.label + ", " + sums(q.window) +
            " FROM ad_campaigns c JOIN ad_facts x ON x.campaign_id = c.id AND x.day "
            "BETWEEN ?4 AND ?5" +
            sql.join + k_campaign_filter + sql.filter + product_filter +
            "GROUP BY k, d ORDER BY k, d",
        {q.account_id, type_param(q), campaign_param(q), q.days.from, q.days.to,
         nullable(product.asin), nullable(product.sku)},
        [&](const Row& rw) {
            // A NULL day column leaves day empty; the label may also be NULL when the split has no
            // label expression.
            KeyedTotals t{rw.integer(0), std::nullopt, totals_at(rw, 3), rw.optional_text(2)};
            if (!rw.is_null(1)) t.day = rw.integer(1);
            out.push_back(std::move(t));
        }));
    return out;
}

// Unlike the range queries, ?4 binds a single day. Hours with no facts keep the zero totals from
// value-initialising the array, and any hour outside 0 to 23 is skipped so it cannot index past
// the array.
Result<std::array<MetricTotals, 24>> hourly(Database& db, const MetricQuery& q, std::int64_t day) {
    std::array<MetricTotals, 24> out{};
    TAVRIN_TRY(
        db.each("SELECT x.hour, " + sums(q.window) +
                    " FROM ad_campaigns c JOIN ad_facts x ON x.campaign_id = c.id AND x.day = ?4" +
                    k_campaign_filter + "GROUP BY x.hour",
                {q.account_id, type_param(q), campaign_param(q), day}, [&](const Row& rw) {
                    auto h = rw.integer(0);
                    if (h >= 0 && h < 24) out[static_cast<std::size_t>(h)] = totals_at(rw, 1);
                }));
    return out;
}

// Groups by search term and orders by total spend, highest first, with term id breaking ties so
// equal spends keep a stable order. leaf_kind, leaf_id, campaign_id and ad_group_id are not
// aggregated, so in SQLite each comes from one row of the group.
Result<std::vector<SearchTermTotals>> search_term_totals(Database& db, const MetricQuery& q) {
    std::vector<SearchTermTotals> out;
    TAVRIN_TRY(db.each(
        "SELECT s.term, x.leaf_kind, x.leaf_id, x.campaign_id, x.ad_group_id, " + sums(q.window) +
            " FROM ad_campaigns c JOIN ad_facts x ON x.campaign_id = c.id AND x.day "
            "BETWEEN ?4 AND ?5 "
            "JOIN ad_search_terms s ON s.id = x.term_id" +
            k_campaign_filter + "GROUP BY x.term_id ORDER BY SUM(x.spend) DESC, x.term_id",
        {q.account_id, type_param(q), campaign_param(q), q.days.from, q.days.to},
        [&](const Row& rw) {
            // Column 4 (the ad group) is passed last because the struct lists it after the totals,
            // which start at column 5.
            out.push_back({rw.text(0), static_cast<int>(rw.integer(1)), rw.integer(2),
                           rw.integer(3), totals_at(rw, 5), rw.integer(4)});
        }));
    return out;
}

}  // namespace sandbox
