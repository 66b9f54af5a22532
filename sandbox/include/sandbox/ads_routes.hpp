#pragma once
// Registration of the advertising families and the bulk helper they share.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/ad_changes.hpp"
#include "sandbox/router.hpp"

namespace sandbox {

void register_campaign_routes(Router& r);
void register_ad_group_routes(Router& r);
void register_keyword_routes(Router& r);
void register_product_target_routes(Router& r);
void register_product_ad_routes(Router& r);
// Under /__sandbox: the simulated Amazon side's scripted outcomes and the change records.
void register_ads_control_routes(Router& r);

using BulkChange = std::function<ItemOutcome(
    const std::string& id, const std::string& action, const Json& payload,
    std::optional<std::string> expected, const std::optional<std::string>& key)>;
// Reads `ids`, `action` and `payload` (with `expectedVersions`), applies one change per distinct id
// and answers a bulk result; a repeated request key answers the first result.
Outcome run_bulk(RequestContext& ctx, const std::vector<std::string>& actions,
                 const std::string& operation, const BulkChange& change);

// PATCH of one child record: `bid` (`defaultBid` for ad groups) or `state`, with an optional
// `expectedVersion` and request key; answers the record as `load` reads it, with the outcome.
Outcome patch_child(RequestContext& ctx, EntityKind kind, const std::string& family,
                    const std::function<Result<Json>(std::int64_t)>& load);

// Where a new child record goes: its campaign, its ad group (none at campaign level) and the
// campaign's account and ad type.
struct ChildParent {
    std::string account_id;
    std::int64_t campaign_id = 0;
    std::optional<std::int64_t> ad_group_id;
    AdType type = AdType::sponsored_products;
};
enum class ParentKind { campaign, ad_group };
// Reads `campaignId` or `adGroupId` of a create body: 404 when the organisation has no such
// record, 409 when it (or its campaign) is archived, 422 when `campaignType` names another type.
Result<ChildParent> child_parent(RequestContext& ctx, const Json& body, ParentKind kind);
// An optional bid of a create body (absent or null: none); Amazon takes 0.02 to 1000.
Result<std::optional<std::int64_t>> create_bid(const Json& body, const char* field);
// `state` of a create body, enabled or paused; `fallback` when absent.
Result<std::string> create_state(const Json& body, const char* fallback);
// A required text without its surrounding blanks; 422 when nothing is left.
Result<std::string> required_text(const Json& body, const char* field, std::size_t max_length);
// A new Amazon identifier: 15 digits.
std::string platform_digits();

struct CreateSpec {
    EntityKind kind;
    const Json& body;
    std::string account_id;
    // The created values as the change record keeps them.
    Json after;
    // Runs inside the creation's transaction; answers the new record's id.
    std::function<Result<std::int64_t>()> insert;
    std::function<Result<Json>(std::int64_t)> load;
};
// Creates one record once per request key, leaves its change record and answers 201 with it.
Outcome create_child(RequestContext& ctx, const CreateSpec& spec);

}  // namespace sandbox
