#pragma once
// Query parameters every advertising list shares: the account (or every account of the
// organisation), the ad type, the local date range and the attribution window.
#include <optional>
#include <string>
#include <vector>

#include "sandbox/ad_metrics.hpp"
#include "sandbox/router.hpp"

namespace sandbox {

struct AccountRef {
    std::string id;
    std::string timezone;
    std::string currency;
};

// The account named by `accountId` (404 when the organisation has none such), or every account
// of the organisation when the parameter is absent. Brings each account's facts up to now.
Result<std::vector<AccountRef>> scoped_accounts(RequestContext& ctx);
Result<AccountRef> owned_account(RequestContext& ctx, const std::string& account_id);

Result<std::optional<AdType>> ad_type_param(const httplib::Request& req);
Result<AttributionWindow> window_param(const httplib::Request& req);
// `from` and `to` as local days; by default the seven complete days before today in `timezone`.
// Reports name the two parameters `startDate` and `endDate`.
Result<DayRange> day_range_param(const httplib::Request& req, const std::string& timezone,
                                 std::int64_t now_ms, const char* from_name = "from",
                                 const char* to_name = "to");
// The same for texts taken from a body rather than the query.
Result<DayRange> day_range_of(const std::optional<std::string>& from,
                              const std::optional<std::string>& to, const std::string& timezone,
                              std::int64_t now_ms, const char* from_name = "from",
                              const char* to_name = "to");
// An optional state filter among enabled, paused and archived.
Result<std::optional<std::string>> state_param(const httplib::Request& req,
                                               const char* name = "state");
// `level`: campaign (campaign-level negatives) or adGroup, when given.
Result<std::optional<std::string>> level_param(const httplib::Request& req);
// "true"/"false" when given.
Result<std::optional<bool>> bool_param(const httplib::Request& req, const char* name);
// An id of the given family, when given (422 when malformed).
Result<std::optional<std::int64_t>> id_param(const httplib::Request& req, const char* name,
                                             EntityKind kind);

// A campaign of the caller's organisation that still takes changes, named by its public id:
// 404 when there is no such campaign (or it belongs to another organisation), 422 when archived.
struct LiveCampaign {
    std::string account;
    std::int64_t id = 0;
    AdType type = AdType::sponsored_products;
    std::string targeting;
};
Result<LiveCampaign> live_campaign(RequestContext& ctx, const std::string& public_text);

std::optional<double> money_or_null(const Row& r, int column);

// A money amount given as a number or numeric text, within [min, max] micros and with at most two
// decimals; 422 naming the field otherwise.
Result<std::int64_t> money_field(const Json& value, const std::string& field,
                                 std::int64_t min_micros, std::int64_t max_micros);

}  // namespace sandbox
