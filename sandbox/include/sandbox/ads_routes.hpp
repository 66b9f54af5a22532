#pragma once
// Registration of the advertising families and the bulk helper they share.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/ad_changes.hpp"
#include "sandbox/router.hpp"

namespace sandbox {

void register_campaign_routes(router& r);
void register_ad_group_routes(router& r);
void register_keyword_routes(router& r);
void register_product_target_routes(router& r);
void register_product_ad_routes(router& r);
// Under /__sandbox: the simulated Amazon side's scripted outcomes and the change records.
void register_ads_control_routes(router& r);

using BulkChange = std::function<ItemOutcome(const std::string& id, const std::string& action, const json& payload,
                                             std::optional<std::string> expected, const std::optional<std::string>& key)>;
// Reads `ids`, `action` and `payload` (with `expectedVersions`), applies one change per distinct id
// and answers a bulk result; a repeated request key answers the first result.
outcome run_bulk(request_context& ctx, const std::vector<std::string>& actions, const std::string& operation,
                 const BulkChange& change);

// PATCH of one child record: `bid` (`defaultBid` for ad groups) or `state`, with an optional
// `expectedVersion` and request key; answers the record as `load` reads it, with the outcome.
outcome patch_child(request_context& ctx, EntityKind kind, const std::string& family,
                    const std::function<result<json>(std::int64_t)>& load);

}  // namespace sandbox
