/*
 * Shared helpers for the ad routes: they find ad accounts and campaigns within the caller's
 * organisation, and they turn query parameters and JSON money values into checked values. Each
 * query parser returns an empty optional when its parameter is absent or empty, and an
 * unprocessable error when it is present but malformed. Routes can therefore pass the result
 * straight into "?N IS NULL" style filters. Account lookups also call fill_facts for the account
 * before returning it. Date ranges default to the seven local days that end yesterday.
 */
#include "sandbox/ad_scope.hpp"

#include <cstdlib>

#include "sandbox/ad_facts.hpp"

namespace sandbox {

// Any fill_facts error other than a 404 fails the request; a 404 from fill_facts is ignored and
// the account is still returned.
Result<AccountRef> owned_account(RequestContext& ctx, const std::string& account_id) {
    auto found = TAVRIN_TRY(ctx.svc.db->first<AccountRef>(
        "SELECT id, timezone, currency_code FROM ad_accounts WHERE org_id = ? AND id = ?",
        {ctx.user().org_id, account_id}, [](const Row& r) {
            return AccountRef{r.text(0), r.text(1), r.text(2)};
        }));
    if (!found) return not_found("no ad account " + account_id);
    if (auto r = fill_facts(*ctx.svc.db, account_id, ctx.svc.now_ms());
        !r && r.error().status != 404)
        return fail(r.error());
    return std::move(*found);
}

// An archived campaign is refused as unprocessable. A campaign of another organisation gives the
// same 404 as a missing one.
Result<LiveCampaign> live_campaign(RequestContext& ctx, const std::string& public_text) {
    auto id = parse_public_id(EntityKind::campaign, public_text);
    if (!id) return not_found("no campaign " + public_text);
    struct Found {
        std::string account;
        std::int64_t type;
        std::string status;
        std::string targeting;
    };
    auto found = TAVRIN_TRY(ctx.svc.db->first<Found>(
        "SELECT c.account_id, c.ad_type, c.status, c.targeting_type FROM ad_campaigns c JOIN "
        "ad_accounts a ON a.id = c.account_id WHERE c.id = ? AND a.org_id = ?",
        {*id, ctx.user().org_id}, [](const Row& r) {
            return Found{r.text(0), r.integer(1), r.text(2), r.text(3)};
        }));
    if (!found) return not_found("no campaign " + public_text);
    if (found->status == "archived")
        return unprocessable("the campaign " + public_text + " is archived");
    return LiveCampaign{found->account, *id, static_cast<AdType>(found->type), found->targeting};
}

// When accountId is given, the result is only that account, or a 404 if the organisation does not
// own it. Otherwise every account is returned in position order. The ids are collected first and
// checked after each() finishes, so owned_account, and with it fill_facts, runs once per account
// outside the row callback.
Result<std::vector<AccountRef>> scoped_accounts(RequestContext& ctx) {
    std::vector<AccountRef> out;
    auto account_id = query(ctx.req, "accountId");
    if (account_id && !account_id->empty()) {
        auto one = TAVRIN_TRY(owned_account(ctx, *account_id));
        out.push_back(std::move(one));
        return out;
    }
    std::vector<std::string> ids;
    TAVRIN_TRY(ctx.svc.db->each("SELECT id FROM ad_accounts WHERE org_id = ? ORDER BY position",
                                {ctx.user().org_id},
                                [&](const Row& rw) { ids.push_back(rw.text(0)); }));
    for (const auto& id : ids) {
        auto one = TAVRIN_TRY(owned_account(ctx, id));
        out.push_back(std::move(one));
    }
    return out;
}

Result<std::optional<AdType>> ad_type_param(const httplib::Request& req) {
    auto text = query(req, "campaignType");
    if (!text || text->empty()) return std::optional<AdType>();
    auto type = parse_ad_type(*text);
    if (!type)
        return unprocessable(
            "campaignType must be sponsoredProducts, sponsoredBrands or sponsoredDisplay");
    return std::optional<AdType>(*type);
}

Result<AttributionWindow> window_param(const httplib::Request& req) {
    auto text = query(req, "attributionWindow");
    // Without attributionWindow, the 7-day window is used.
    if (!text || text->empty()) return AttributionWindow::d7;
    auto w = parse_window(*text);
    if (!w) return unprocessable("attributionWindow must be 1d, 7d, 14d or 30d");
    return *w;
}

Result<DayRange> day_range_param(const httplib::Request& req, const std::string& timezone,
                                 std::int64_t now_ms, const char* from_name, const char* to_name) {
    return day_range_of(query(req, from_name), query(req, to_name), timezone, now_ms, from_name,
                        to_name);
}

Result<DayRange> day_range_of(const std::optional<std::string>& from,
                              const std::optional<std::string>& to, const std::string& timezone,
                              std::int64_t now_ms, const char* from_name, const char* to_name) {
    // The default is the seven local days before today. For example, if today is day 100, the
    // range is days 93 to 99, and from or to may each override one end.
    std::int64_t today = local_day(timezone, now_ms);
    DayRange range{today - 7, today - 1};
    if (from && !from->empty()) {
        auto d = parse_day(*from);
        if (!d) return unprocessable(std::string(from_name) + " must be a date written YYYY-MM-DD");
        range.from = *d;
    }
    if (to && !to->empty()) {
        auto d = parse_day(*to);
        if (!d) return unprocessable(std::string(to_name) + " must be a date written YYYY-MM-DD");
        range.to = *d;
    }
    if (range.from > range.to) {
        return unprocessable(std::string(from_name) + " must not be after " + to_name);
    }
    // The difference between the two day numbers may be at most 366; a reversed range was already
    // refused above.
    if (range.to - range.from > 366) return unprocessable("a date range covers at most 366 days");
    return range;
}

Result<std::optional<std::string>> state_param(const httplib::Request& req, const char* name) {
    auto text = query(req, name);
    if (!text || text->empty()) return std::optional<std::string>();
    // archived is accepted here as a filter, unlike create_state, which refuses it at creation.
    if (*text != "enabled" && *text != "paused" && *text != "archived") {
        return unprocessable(std::string(name) + " must be enabled, paused or archived");
    }
    return text;
}

Result<std::optional<bool>> bool_param(const httplib::Request& req, const char* name) {
    auto text = query(req, name);
    if (!text || text->empty()) return std::optional<bool>();
    if (*text == "true") return std::optional<bool>(true);
    if (*text == "false") return std::optional<bool>(false);
    return unprocessable(std::string(name) + " must be true or false");
}

Result<std::optional<std::string>> level_param(const httplib::Request& req) {
    auto text = query(req, "level");
    if (!text || text->empty()) return std::optional<std::string>();
    if (*text != "campaign" && *text != "adGroup")
        return unprocessable("level must be campaign or adGroup");
    return text;
}

Result<std::optional<std::int64_t>> id_param(const httplib::Request& req, const char* name,
                                             EntityKind kind) {
    auto text = query(req, name);
    // An absent or empty parameter gives an empty optional, which disables the matching SQL
    // filter.
    if (!text || text->empty()) return std::optional<std::int64_t>();
    auto id = parse_public_id(kind, *text);
    // An id of the right form that names nothing simply matches nothing; a malformed one is
    // refused.
    if (!id) return unprocessable(std::string(name) + " is not a valid id");
    return id;
}

std::optional<double> money_or_null(const Row& r, int column) {
    // A NULL column maps to nullopt, so callers can emit JSON null instead of 0.
    if (r.is_null(column)) return std::nullopt;
    return money_from_micros(r.integer(column));
}

// Accepts a JSON number, or a string of at most 32 characters that strtod consumes entirely.
// "1.50" passes; "1.5x" and "" are refused. After conversion, the micros must lie within
// [min_micros, max_micros] and be a multiple of 10'000.
Result<std::int64_t> money_field(const Json& value, const std::string& field,
                                 std::int64_t min_micros, std::int64_t max_micros) {
    double amount = 0;
    if (value.is_number()) {
        amount = value.get<double>();
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        char* end = nullptr;
        // strtod is not called for an empty or over-long string. It skips leading whitespace, so "
        // 1.5" is accepted, while trailing characters leave end short of the text's end and are
        // refused.
        amount = text.empty() || text.size() > 32 ? 0 : std::strtod(text.c_str(), &end);
        if (text.empty() || text.size() > 32 || end != text.c_str() + text.size()) {
            return unprocessable(field + " must be a number");
        }
    } else {
        return unprocessable(field + " must be a number");
    }
    auto micros = micros_from_money(amount);
    if (!micros || *micros < min_micros || *micros > max_micros) {
        // The lower bound is printed via std::to_string cut to four characters; the upper bound is
        // printed as max_micros divided by k_micros using integer division.
        return unprocessable(field + " must be between " +
                             std::to_string(money_from_micros(min_micros)).substr(0, 4) + " and " +
                             std::to_string(max_micros / k_micros));
    }
    if (*micros % 10'000 != 0) return unprocessable(field + " has at most two decimals");
    return *micros;
}

}  // namespace sandbox
