#pragma once
// Metric warnings of the organisation: keywords and products whose figures fell (or whose ACOS
// rose) against a comparison basis by more than the saved thresholds, counted per warning kind and
// listed row by row, all summed from the fact table.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/ad_metrics.hpp"
#include "sandbox/database.hpp"

namespace sandbox {

extern const char k_warnings_schema[];

enum class WarningDimension { keyword, product };
// `yesterday`: yesterday against the day before; `sequent`: the last seven complete days against
// the seven before; `co`: the last seven complete days against the same days a year earlier.
enum class WarningBasis { yesterday, sequent, co };

std::optional<WarningDimension> parse_dimension(std::string_view text);
std::optional<WarningBasis> parse_basis(std::string_view text);
std::string_view dimension_name(WarningDimension d);
std::string_view basis_name(WarningBasis b);

// The eight warning kinds, in the order the summary lists them; each name is also the key of its
// threshold and of its detail list.
inline constexpr std::array<const char*, 8> k_warning_kinds = {
    "numImpressions",         "numClicks",         "numCSRT",         "numACOS",
    "absoluteNumImpressions", "absoluteNumClicks", "absoluteNumCSRT", "absoluteNumACOS"};
std::optional<std::size_t> warning_kind_index(std::string_view name);

// Relative thresholds are fractions (0.3 = 30 %); the absolute conversion-rate and ACOS
// thresholds are percentage points.
using WarningThresholds = std::array<double, 8>;
inline constexpr WarningThresholds k_default_thresholds = {0.3, 0.3, 0.3, 0.3, 1000, 100, 5, 30};

// The saved thresholds of a dimension and basis, or the defaults when none were saved.
Result<WarningThresholds> load_thresholds(Database& db, const std::string& org_id,
                                          WarningDimension d, WarningBasis b);
Result<void> save_thresholds(Database& db, const std::string& org_id, WarningDimension d,
                             WarningBasis b, const WarningThresholds& values, std::int64_t at_ms);

// The current and comparison days of a basis, relative to the local day `today`.
struct BasisDays {
    DayRange current;
    DayRange comparison;
};
BasisDays basis_days(WarningBasis b, std::int64_t today);

struct WarningSubject {
    std::string account_id;
    std::string timezone;
    std::string profile_id;
};

// One keyword or product whose figures crossed a threshold; `current`, `previous` and `delta` are
// the figure of its kind (rates as ratios).
struct WarningRow {
    std::size_t kind = 0;
    std::string profile_id;
    std::int64_t campaign_id = 0;
    std::string campaign_name;
    std::int64_t record_id = 0;
    std::string text;  // keyword text or ASIN
    std::optional<std::string> sku;
    double current = 0;
    double previous = 0;
    double delta = 0;
};

// Every warning of the accounts, all kinds, the largest change first within each kind.
Result<std::vector<WarningRow>> find_warnings(Database& db, const std::vector<WarningSubject>& of,
                                              WarningDimension d, WarningBasis b,
                                              const WarningThresholds& limits, std::int64_t now_ms);

}  // namespace sandbox
