/*
 * Finds ad keywords or product ads whose figures got worse between two periods, and stores
 * per-organisation limits for these warnings. For each account, basis_days picks the current and
 * comparison day ranges from the account's local day. pairs_of totals each record's metrics in
 * both ranges. find_warnings then tests eight warning kinds against the limits and keeps every
 * kind whose movement reaches its limit. Limits are saved per organisation, dimension and basis;
 * when no row is saved, the defaults apply.
 */
#include "sandbox/warnings.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "sandbox/ads_model.hpp"

namespace sandbox {

// The eight threshold columns are read and written in warning-kind order, so column i holds the
// limit of kind i.
const char k_warnings_schema[] = R"sql(
CREATE TABLE warning_thresholds (
  org_id TEXT NOT NULL,
  record_type TEXT NOT NULL,
  ftype TEXT NOT NULL,
  num_impressions REAL NOT NULL,
  num_clicks REAL NOT NULL,
  num_csrt REAL NOT NULL,
  num_acos REAL NOT NULL,
  absolute_num_impressions REAL NOT NULL,
  absolute_num_clicks REAL NOT NULL,
  absolute_num_csrt REAL NOT NULL,
  absolute_num_acos REAL NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (org_id, record_type, ftype)
);
CREATE TABLE warning_reminders (
  id INTEGER PRIMARY KEY,
  org_id TEXT NOT NULL,
  created_by TEXT NOT NULL,
  profile_id TEXT NOT NULL,
  campaign_id TEXT NOT NULL,
  campaign_key INTEGER NOT NULL,
  ad_group_id TEXT,
  product_ad_id TEXT,
  keyword_id TEXT,
  target_id TEXT,
  days TEXT NOT NULL,
  quota TEXT NOT NULL,
  fcondition TEXT NOT NULL,
  subtrahend TEXT NOT NULL,
  amount TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX warning_reminders_org ON warning_reminders(org_id, id);
)sql";

namespace {

constexpr std::int64_t k_days_per_year = 364;  // whole weeks, so weekdays line up
constexpr std::int64_t k_period_days = 7;

// The first four kinds measure relative change and the last four absolute change, over the same
// four figures in the same order. kind % 4 therefore selects the figure, and kind < 4 the relative
// form.
enum Kind : std::size_t {
    impressions_drop,
    clicks_drop,
    rate_drop,
    acos_rise,
    absolute_impressions_drop,
    absolute_clicks_drop,
    absolute_rate_drop,
    absolute_acos_rise,
};

// A zero or negative divisor gives no ratio, so a period without clicks or sales produces no rate
// instead of a rate of zero.
std::optional<double> ratio(std::int64_t numerator, std::int64_t divisor) {
    if (divisor <= 0) return std::nullopt;
    return static_cast<double>(numerator) / static_cast<double>(divisor);
}

// Keeps 1/scale precision, for example rounded(0.123456, 10000) = 1235 / 10000 = 0.1235.
double rounded(double value, double scale) {
    return std::round(value * scale) / scale;
}

struct Pair {
    MetricTotals current;
    MetricTotals previous;
};

// The figure a kind compares, when it has one in both periods.
struct Compared {
    double current = 0;
    double previous = 0;
};

// The figures are impressions, clicks, orders per click and spend per sales. Counts always
// compare. A rate compares only when both periods have it.
std::optional<Compared> compared(std::size_t kind, const Pair& p) {
    switch (kind % 4) {
        case 0:
            return Compared{static_cast<double>(p.current.impressions),
                            static_cast<double>(p.previous.impressions)};
        case 1:
            return Compared{static_cast<double>(p.current.clicks),
                            static_cast<double>(p.previous.clicks)};
        case 2: {
            auto now = ratio(p.current.orders, p.current.clicks);
            auto before = ratio(p.previous.orders, p.previous.clicks);
            if (!now || !before) return std::nullopt;
            return Compared{*now, *before};
        }
        default: {
            auto now = ratio(p.current.spend, p.current.sales);
            auto before = ratio(p.previous.spend, p.previous.sales);
            if (!now || !before) return std::nullopt;
            return Compared{*now, *before};
        }
    }
}

// How far a figure moved the wrong way, in the unit of its threshold; nothing when it did not.
std::optional<double> movement(std::size_t kind, const Compared& c) {
    // For example, impressions falling from 1000 to 800 give worse 200, so the relative drop is
    // 0.2. An ACOS rising from 0.25 to 0.30 gives 0.05, which is 5 points in absolute form.
    // Relative kinds need a positive previous figure so the division is defined.
    bool rise = kind == acos_rise || kind == absolute_acos_rise;
    double worse = rise ? c.current - c.previous : c.previous - c.current;
    if (worse <= 0) return std::nullopt;
    if (kind < absolute_impressions_drop) {
        if (c.previous <= 0) return std::nullopt;
        return worse / c.previous;
    }
    // Rates are compared in percentage points.
    if (kind == absolute_rate_drop || kind == absolute_acos_rise) return worse * 100;
    return worse;
}

struct Record {
    std::int64_t campaign_id = 0;
    std::string campaign_name;
    std::string text;
    std::optional<std::string> sku;
};

// Maps each record id to its campaign and display text. Keywords give the keyword text with no
// SKU, and negative keywords are left out. Product ads give the ASIN and SKU.
Result<std::unordered_map<std::int64_t, Record>> records_of(Database& db, WarningDimension d,
                                                            const std::string& account_id) {
    std::unordered_map<std::int64_t, Record> out;
    const std::string sql =
        d == WarningDimension::keyword
            ? "SELECT k.id, k.campaign_id, c.name, k.keyword_text, NULL FROM ad_keywords k JOIN "
              "ad_campaigns c ON c.id = k.campaign_id WHERE k.account_id = ? AND k.is_negative = 0"
            : "SELECT p.id, p.campaign_id, c.name, p.asin, p.sku FROM ad_product_ads p JOIN "
              "ad_campaigns c ON c.id = p.campaign_id WHERE p.account_id = ?";
    TAVRIN_TRY(db.each(sql, {account_id}, [&](const Row& r) {
        out[r.integer(0)] = Record{r.integer(1), r.text(2), r.text(3), r.optional_text(4)};
    }));
    return out;
}

// Totals each record in both ranges under the 7-day attribution window. A record seen in only one
// range keeps a default-constructed MetricTotals for the other. Rows keyed 0 are dropped.
Result<std::map<std::int64_t, Pair>> pairs_of(Database& db, const WarningSubject& s,
                                              WarningDimension d, const BasisDays& days) {
    std::map<std::int64_t, Pair> out;
    ReportSplit split =
        d == WarningDimension::keyword ? ReportSplit::keyword : ReportSplit::product;
    MetricQuery q{s.account_id, std::nullopt, std::nullopt, days.current, AttributionWindow::d7};
    for (const auto& row : TAVRIN_TRY(split_totals(db, q, split, false)))
        if (row.key != 0) out[row.key].current = row.metrics;
    q.days = days.comparison;
    for (const auto& row : TAVRIN_TRY(split_totals(db, q, split, false)))
        if (row.key != 0) out[row.key].previous = row.metrics;
    return out;
}

}  // namespace

// Unknown text gives nullopt so callers can reject it.
std::optional<WarningDimension> parse_dimension(std::string_view text) {
    if (text == "keyword") return WarningDimension::keyword;
    if (text == "product") return WarningDimension::product;
    return std::nullopt;
}

std::optional<WarningBasis> parse_basis(std::string_view text) {
    if (text == "yesterday") return WarningBasis::yesterday;
    if (text == "sequent") return WarningBasis::sequent;
    if (text == "co") return WarningBasis::co;
    return std::nullopt;
}

std::string_view dimension_name(WarningDimension d) {
    return d == WarningDimension::keyword ? "keyword" : "product";
}

std::string_view basis_name(WarningBasis b) {
    switch (b) {
        case WarningBasis::yesterday:
            return "yesterday";
        case WarningBasis::sequent:
            return "sequent";
        case WarningBasis::co:
            return "co";
    }
    // Reached only for values outside the three enumerators, which fall back to the yesterday
    // name.
    return "yesterday";
}

std::optional<std::size_t> warning_kind_index(std::string_view name) {
    for (std::size_t i = 0; i < k_warning_kinds.size(); ++i)
        if (name == k_warning_kinds[i]) return i;
    return std::nullopt;
}

Result<WarningThresholds> load_thresholds(Database& db, const std::string& org_id,
                                          WarningDimension d, WarningBasis b) {
    // Reads the eight reals in column order straight into the threshold array.
    auto saved = TAVRIN_TRY(db.first<WarningThresholds>(
        "SELECT num_impressions, num_clicks, num_csrt, num_acos, absolute_num_impressions, "
        "absolute_num_clicks, absolute_num_csrt, absolute_num_acos FROM warning_thresholds WHERE "
        "org_id = ? AND record_type = ? AND ftype = ?",
        {org_id, std::string(dimension_name(d)), std::string(basis_name(b))}, [](const Row& r) {
            WarningThresholds out{};
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = r.real(static_cast<int>(i));
            return out;
        }));
    return saved ? *saved : k_default_thresholds;
}

Result<void> save_thresholds(Database& db, const std::string& org_id, WarningDimension d,
                             WarningBasis b, const WarningThresholds& v, std::int64_t at_ms) {
    // An upsert on organisation, dimension and basis. Saving again replaces all eight limits and
    // updated_at.
    TAVRIN_TRY(db.execute(
        "INSERT INTO warning_thresholds (org_id, record_type, ftype, num_impressions, num_clicks, "
        "num_csrt, num_acos, absolute_num_impressions, absolute_num_clicks, absolute_num_csrt, "
        "absolute_num_acos, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT "
        "(org_id, record_type, ftype) DO UPDATE SET num_impressions = excluded.num_impressions, "
        "num_clicks = excluded.num_clicks, num_csrt = excluded.num_csrt, num_acos = "
        "excluded.num_acos, absolute_num_impressions = excluded.absolute_num_impressions, "
        "absolute_num_clicks = excluded.absolute_num_clicks, absolute_num_csrt = "
        "excluded.absolute_num_csrt, absolute_num_acos = excluded.absolute_num_acos, updated_at "
        "= excluded.updated_at",
        {org_id, std::string(dimension_name(d)), std::string(basis_name(b)), v[0], v[1], v[2], v[3],
         v[4], v[5], v[6], v[7], at_ms}));
    return success();
}

// With today = 1000: yesterday compares 999 with 998. sequent compares 993..999 with 986..992. co
// compares 993..999 with 629..635, which is 52 weeks earlier. Today itself is never included.
BasisDays basis_days(WarningBasis b, std::int64_t today) {
    DayRange last_day{today - 1, today - 1};
    DayRange last_week{today - k_period_days, today - 1};
    switch (b) {
        case WarningBasis::yesterday:
            return {last_day, {today - 2, today - 2}};
        case WarningBasis::sequent:
            return {last_week, {today - 2 * k_period_days, today - k_period_days - 1}};
        case WarningBasis::co:
            return {last_week, {last_week.from - k_days_per_year, last_week.to - k_days_per_year}};
    }
    return {last_day, {today - 2, today - 2}};
}

Result<std::vector<WarningRow>> find_warnings(Database& db, const std::vector<WarningSubject>& of,
                                              WarningDimension d, WarningBasis b,
                                              const WarningThresholds& limits,
                                              std::int64_t now_ms) {
    std::vector<WarningRow> out;
    for (const auto& subject : of) {
        // Each account's day comes from its own timezone, so at one moment accounts in different
        // zones compare different calendar days.
        auto days = basis_days(b, local_day(subject.timezone, now_ms));
        auto pairs = TAVRIN_TRY(pairs_of(db, subject, d, days));
        // An account with no totals skips the record query.
        if (pairs.empty()) continue;
        auto records = TAVRIN_TRY(records_of(db, d, subject.account_id));
        for (const auto& [key, pair] : pairs) {
            auto record = records.find(key);
            // Totals whose id has no record row are not reported.
            if (record == records.end()) continue;
            for (std::size_t kind = 0; kind < k_warning_kinds.size(); ++kind) {
                auto figures = compared(kind, pair);
                if (!figures) continue;
                auto moved = movement(kind, *figures);
                // Reaching the limit is enough. A relative drop of exactly 0.2 against a limit of
                // 0.2 is reported.
                if (!moved || *moved < limits[kind]) continue;
                // Rates keep four decimals and counts keep two. The delta is current minus
                // previous, so a drop is negative.
                bool rate = kind % 4 >= 2;
                double scale = rate ? 10000 : 100;
                out.push_back({kind, subject.profile_id, record->second.campaign_id,
                               record->second.campaign_name, key, record->second.text,
                               record->second.sku, rounded(figures->current, scale),
                               rounded(figures->previous, scale),
                               rounded(figures->current - figures->previous, scale)});
            }
        }
    }
    // Orders rows by kind, and within a kind by largest absolute change first. The stable sort
    // keeps discovery order for ties.
    std::stable_sort(out.begin(), out.end(), [](const WarningRow& a, const WarningRow& c) {
        if (a.kind != c.kind) return a.kind < c.kind;
        return std::abs(a.delta) > std::abs(c.delta);
    });
    return out;
}

}  // namespace sandbox
