#pragma once
// Shared vocabulary of the advertising model: ad types, public ids, money in micro-units and
// calendar days in an account's own time zone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sandbox/result.hpp"

namespace sandbox {

enum class AdType { sponsored_products = 1, sponsored_brands = 2, sponsored_display = 3 };

std::string_view ad_type_name(AdType type);
std::optional<AdType> parse_ad_type(std::string_view name);

// Records keep integer keys; the API shows them with a family prefix ("cmp-12").
enum class EntityKind { campaign, ad_group, keyword, product_target, product_ad };

std::string public_id(EntityKind kind, std::int64_t id);
std::optional<std::int64_t> parse_public_id(EntityKind kind, std::string_view text);
std::string_view entity_family(EntityKind kind);

// Ids of the service's own records: a prefix and at least four digits ("rule-0001").
std::string numbered_id(std::string_view prefix, std::int64_t id);
std::optional<std::int64_t> parse_numbered_id(std::string_view prefix, std::string_view text);

// Money travels as decimal numbers and is stored as integer micro-units.
constexpr std::int64_t k_micros = 1'000'000;
double money_from_micros(std::int64_t micros);
std::optional<std::int64_t> micros_from_money(double amount);

// Attribution windows select one of the sales/orders columns of the fact table.
enum class AttributionWindow { d1 = 0, d7 = 1, d14 = 2, d30 = 3 };
std::optional<AttributionWindow> parse_window(std::string_view text);
std::string_view window_column_suffix(AttributionWindow w);

// Offset of an IANA zone from UTC at a UTC instant, in milliseconds. Zones the sandbox does not
// know count as UTC.
std::int64_t zone_offset_ms(std::string_view zone, std::int64_t utc_ms);
bool zone_known(std::string_view zone);

// Days since 1970-01-01 and their YYYY-MM-DD text.
std::int64_t local_day(std::string_view zone, std::int64_t utc_ms);
int local_hour(std::string_view zone, std::int64_t utc_ms);
std::string day_text(std::int64_t day);
std::optional<std::int64_t> parse_day(std::string_view text);
// The UTC instant at which hour `hour` of local day `day` begins.
std::int64_t utc_of_local(std::string_view zone, std::int64_t day, int hour);

constexpr std::int64_t k_hour_ms = 3'600'000;
constexpr std::int64_t k_day_ms = 24 * k_hour_ms;

}  // namespace sandbox
