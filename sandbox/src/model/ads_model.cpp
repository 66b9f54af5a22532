/*
 * Provides the model's value conversions: ad type and attribution-window names, public and
 * numbered entity ids, and money in micros. It also converts day numbers counted from 1970-01-01
 * to and from YYYY-MM-DD text, and finds local days and hours for a fixed table of time zones.
 * Each zone has a standard offset and no daylight rule, the North American rule or the European
 * rule; unknown names get offset 0. Every local day and hour is built on civil-date arithmetic and
 * on a division that rounds toward negative infinity, so timestamps before 1970 land on the
 * earlier day.
 */
#include "sandbox/ads_model.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace sandbox {
namespace {

// Civil-date conversions on the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Counts January and February as the last months of the previous year, so a leap day falls at
    // the end of the counted year. E.g. 1970-01-01 becomes year 1969, era 4, day-of-year 306, and
    // comes out as day 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Reverses days_from_civil: it shifts so day 0 is 0000-03-01, splits the result into 400-year eras
// of 146097 days, then recovers the year, the March-based month and the day; day 0 gives
// 1970-01-01.
Civil civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp + (mp < 10 ? 3 : -9);
    return {y + (m <= 2), m, d};
}

// Rounds toward negative infinity rather than zero, e.g. floor_div(-1, 7) is -1 where -1 / 7 is 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Day 0 (1970-01-01) gives (0 + 11) % 7 = 4, Thursday; the + 11 keeps the result non-negative,
// since day % 7 can be as low as -6 for negative days.
int weekday(std::int64_t day) {
    return static_cast<int>(((day % 7) + 11) % 7);
}  // 0 = Sunday

// The n-th (from 1) Sunday of a month, or the last one when n is 0.
std::int64_t sunday_of(std::int64_t year, unsigned month, int n) {
    // Finds the last day as the day before the first of the next month, wrapping December to
    // January of the next year, then steps back to that week's Sunday.
    if (n == 0) {
        std::int64_t last =
            days_from_civil(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1) - 1;
        return last - weekday(last);
    }
    // (7 - weekday) % 7 is 0 when the first is already a Sunday, so n = 1 returns the first
    // itself.
    std::int64_t first = days_from_civil(year, month, 1);
    return first + (7 - weekday(first)) % 7 + 7 * (n - 1);
}

// standard_hours is the offset from UTC outside daylight time, and rule picks the daylight window
// that zone_offset_ms applies.
struct Zone {
    const char* name;
    std::int64_t standard_hours;
    enum class Rule { none, north_america, europe } rule;
};

constexpr std::array<Zone, 12> k_zones = {{
    {"UTC", 0, Zone::Rule::none},
    {"Etc/UTC", 0, Zone::Rule::none},
    {"America/Los_Angeles", -8, Zone::Rule::north_america},
    {"America/Denver", -7, Zone::Rule::north_america},
    {"America/Chicago", -6, Zone::Rule::north_america},
    {"America/New_York", -5, Zone::Rule::north_america},
    {"Europe/London", 0, Zone::Rule::europe},
    {"Europe/Berlin", 1, Zone::Rule::europe},
    {"Europe/Paris", 1, Zone::Rule::europe},
    {"Europe/Madrid", 1, Zone::Rule::europe},
    {"Asia/Tokyo", 9, Zone::Rule::none},
    {"Asia/Shanghai", 8, Zone::Rule::none},
}};

// Matches the name exactly and case-sensitively against the table, and returns null for any other
// name.
const Zone* find_zone(std::string_view name) {
    for (const auto& z : k_zones) {
        if (name == z.name) return &z;
    }
    return nullptr;
}

}  // namespace

std::string_view ad_type_name(AdType type) {
    switch (type) {
        case AdType::sponsored_products:
            return "sponsoredProducts";
        case AdType::sponsored_brands:
            return "sponsoredBrands";
        case AdType::sponsored_display:
            return "sponsoredDisplay";
    }
    return "sponsoredProducts";
}

std::optional<AdType> parse_ad_type(std::string_view name) {
    if (name == "sponsoredProducts" || name == "sp") return AdType::sponsored_products;
    if (name == "sponsoredBrands" || name == "sb") return AdType::sponsored_brands;
    if (name == "sponsoredDisplay" || name == "sd") return AdType::sponsored_display;
    return std::nullopt;
}

std::string_view entity_family(EntityKind kind) {
    switch (kind) {
        case EntityKind::campaign:
            return "cmp";
        case EntityKind::ad_group:
            return "adg";
        case EntityKind::keyword:
            return "kw";
        case EntityKind::product_target:
            return "tgt";
        case EntityKind::product_ad:
            return "ad";
    }
    return "id";
}

// E.g. campaign 42 becomes "cmp-42"; parse_public_id accepts exactly this form.
std::string public_id(EntityKind kind, std::int64_t id) {
    return std::string(entity_family(kind)) + "-" + std::to_string(id);
}

// Requires the family prefix, a dash and at least one digit. It rejects leading zeros, more than
// 15 digits, trailing characters and values of zero or less, so "cmp-042" fails and each id has
// only one text form.
std::optional<std::int64_t> parse_public_id(EntityKind kind, std::string_view text) {
    std::string_view prefix = entity_family(kind);
    if (text.size() <= prefix.size() + 1 || text.substr(0, prefix.size()) != prefix ||
        text[prefix.size()] != '-') {
        return std::nullopt;
    }
    std::string_view digits = text.substr(prefix.size() + 1);
    if (digits.size() > 15 || digits.front() == '0') return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value <= 0)
        return std::nullopt;
    return value;
}

// Pads to at least four digits, e.g. prefix "X" and id 7 give "X-0007"; longer ids are written in
// full.
std::string numbered_id(std::string_view prefix, std::int64_t id) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld", static_cast<long long>(id));
    return std::string(prefix) + "-" + buffer;
}

// Accepts leading zeros, so padded text such as "X-0007" parses back to 7. It stops before a value
// above 10^12 is multiplied again, which bounds the result near 10^13, and it rejects zero.
std::optional<std::int64_t> parse_numbered_id(std::string_view prefix, std::string_view text) {
    if (text.size() <= prefix.size() + 1 || text.substr(0, prefix.size()) != prefix ||
        text[prefix.size()] != '-')
        return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = prefix.size() + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9' || value > 1'000'000'000'000) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (value <= 0) return std::nullopt;
    return value;
}

double money_from_micros(std::int64_t micros) {
    return static_cast<double>(micros) / static_cast<double>(k_micros);
}

// Rejects NaN, infinities and magnitudes beyond 10^12 before scaling, so the rounded product fits
// in int64; llround rounds halves away from zero.
std::optional<std::int64_t> micros_from_money(double amount) {
    if (!std::isfinite(amount) || std::fabs(amount) > 1e12) return std::nullopt;
    return static_cast<std::int64_t>(std::llround(amount * static_cast<double>(k_micros)));
}

std::optional<AttributionWindow> parse_window(std::string_view text) {
    if (text == "1d") return AttributionWindow::d1;
    if (text == "7d") return AttributionWindow::d7;
    if (text == "14d") return AttributionWindow::d14;
    if (text == "30d") return AttributionWindow::d30;
    return std::nullopt;
}

std::string_view window_column_suffix(AttributionWindow w) {
    switch (w) {
        case AttributionWindow::d1:
            return "1";
        case AttributionWindow::d7:
            return "7";
        case AttributionWindow::d14:
            return "14";
        case AttributionWindow::d30:
            return "30";
    }
    return "7";
}

bool zone_known(std::string_view zone) {
    return find_zone(zone) != nullptr;
}

// Returns the milliseconds to add to UTC to get local time. The daylight window is computed for
// the UTC calendar year of utc_ms, with begin and end both expressed as UTC instants.
std::int64_t zone_offset_ms(std::string_view zone, std::int64_t utc_ms) {
    const Zone* z = find_zone(zone);
    if (!z) return 0;
    std::int64_t standard = z->standard_hours * k_hour_ms;
    if (z->rule == Zone::Rule::none) return standard;
    std::int64_t year = civil_from_days(floor_div(utc_ms, k_day_ms)).year;
    std::int64_t begin = 0;
    std::int64_t end = 0;
    if (z->rule == Zone::Rule::north_america) {
        // From 02:00 local standard time on the second Sunday of March to 02:00 local daylight time
        // on the first Sunday of November.
        begin = sunday_of(year, 3, 2) * k_day_ms + 2 * k_hour_ms - standard;
        // Daylight time ends at 02:00 daylight time, so one more hour is subtracted; for New York
        // (standard -5) that is 06:00 UTC, against 07:00 UTC for the start.
        end = sunday_of(year, 11, 1) * k_day_ms + 2 * k_hour_ms - (standard + k_hour_ms);
    } else {
        // From 01:00 UTC on the last Sunday of March to 01:00 UTC on the last Sunday of October.
        begin = sunday_of(year, 3, 0) * k_day_ms + k_hour_ms;
        end = sunday_of(year, 10, 0) * k_day_ms + k_hour_ms;
    }
    // The window is half-open: the begin instant already counts as daylight time, and the end
    // instant is back to standard.
    return utc_ms >= begin && utc_ms < end ? standard + k_hour_ms : standard;
}

// Adds the offset before flooring, so the day follows the local calendar, including before 1970.
std::int64_t local_day(std::string_view zone, std::int64_t utc_ms) {
    return floor_div(utc_ms + zone_offset_ms(zone, utc_ms), k_day_ms);
}

// Takes the local time's remainder within its day, which floor_div keeps non-negative, then counts
// whole hours, giving 0 to 23.
int local_hour(std::string_view zone, std::int64_t utc_ms) {
    std::int64_t local = utc_ms + zone_offset_ms(zone, utc_ms);
    return static_cast<int>(floor_div(local - floor_div(local, k_day_ms) * k_day_ms, k_hour_ms));
}

// Formats as zero-padded YYYY-MM-DD; parse_day relies on this exact form for its round-trip check.
std::string day_text(std::int64_t day) {
    Civil c = civil_from_days(day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(c.year),
                  c.month, c.day);
    return buffer;
}

// Accepts only ten characters with dashes at positions 4 and 7 and digits elsewhere. The month is
// range-checked here; a day past the month's end is caught by the round trip below.
std::optional<std::int64_t> parse_day(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](std::size_t from, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    auto y = number(0, 4);
    auto m = number(5, 2);
    auto d = number(8, 2);
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1) return std::nullopt;
    std::int64_t day = days_from_civil(*y, static_cast<unsigned>(*m), static_cast<unsigned>(*d));
    // February 30 and the like do not survive the round trip.
    if (day_text(day) != text) return std::nullopt;
    return day;
}

// Converts in two steps. It first applies the offset of the local time read as if it were UTC,
// then the offset at that guessed instant, so the rule in force at the real instant decides. E.g.
// New York, 12:00 local in July: offset -4 h, result 16:00 UTC.
std::int64_t utc_of_local(std::string_view zone, std::int64_t day, int hour) {
    std::int64_t local = day * k_day_ms + hour * k_hour_ms;
    std::int64_t guess = local - zone_offset_ms(zone, local);
    return local - zone_offset_ms(zone, guess);
}

}  // namespace sandbox
