/*
 * Reads and records a campaign's placement bid adjustments, using the ad_changes log itself as the
 * store. The newest placement entry for the campaign holds the current values. With no entry,
 * fixed starting values derived from the campaign id are used. The configuration id is "plc-" plus
 * that log row's id, so each recorded change yields a new id, and "plc-0" marks the starting
 * values.
 */
#include "sandbox/placements.hpp"

#include <array>

#include "sandbox/ads_model.hpp"

namespace sandbox {
namespace {

constexpr std::array<const char*, 3> k_placement_keys = {
    "PLACEMENT_TOP", "PLACEMENT_REST_OF_SEARCH", "PLACEMENT_PRODUCT_PAGE"};

// The starting adjustments of a campaign that was never adjusted here: fixed per campaign, so a
// reset sandbox reads the same values again.
Json starting_placements(std::int64_t campaign_id) {
    // Example, campaign 13: 13 × 7 = 91, 91 % 10 = 1, giving 10 for TOP. 13 % 3 = 1 gives 5 for
    // REST_OF_SEARCH. 13 % 4 = 1 gives 10 for PRODUCT_PAGE.
    const std::array<std::int64_t, 3> values = {(campaign_id * 7 % 10) * 10, (campaign_id % 3) * 5,
                                                (campaign_id % 4) * 10};
    Json out = Json::array();
    for (std::size_t i = 0; i < k_placement_keys.size(); ++i)
        out.push_back({{"placement", k_placement_keys[i]}, {"percentage", values[i]}});
    return out;
}

Json record_data(const Json& placements) {
    return {{"placementBidding", placements}};
}

}  // namespace

// A process-wide mutex made on first use. Neither function in this file locks it; it is returned
// for callers to hold around a read and the record that follows.
std::mutex& placement_write_mutex() {
    static std::mutex m;
    return m;
}

Result<PlacementConfiguration> placement_configuration(App& a, std::int64_t campaign_id) {
    struct Latest {
        std::int64_t id;
        std::int64_t at;
        std::string after;
    };
    // Picks the newest entry by row id, not by its at time, so two entries with equal times still
    // resolve to the later insert.
    auto latest = TAVRIN_TRY(a.db->first<Latest>(
        "SELECT id, at, after FROM ad_changes WHERE entity_kind = ? AND entity_id = ? AND "
        "action = ? ORDER BY id DESC LIMIT 1",
        {std::string(entity_family(EntityKind::campaign)),
         public_id(EntityKind::campaign, campaign_id), std::string(k_placement_action)},
        [](const Row& r) {
            return Latest{r.integer(0), r.integer(1), r.text(2)};
        }));
    if (!latest) return PlacementConfiguration{"plc-0", 0, starting_placements(campaign_id)};
    // Parsing without exceptions yields a discarded value on bad JSON; that is not an object, so
    // it falls into the 500 below.
    Json after = Json::parse(latest->after, nullptr, false);
    if (!after.is_object() || !after.contains("placementBidding") ||
        !after["placementBidding"].is_array())
        return fail({500, "a placement record cannot be read"});
    return PlacementConfiguration{"plc-" + std::to_string(latest->id), latest->at,
                                  after["placementBidding"]};
}

Result<void> record_placements(App& a, const Principal& who, const PlacementRecord& record) {
    // before and after are wrapped under placementBidding, the same key placement_configuration
    // reads back.
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_changes (at, org_id, user_id, account_id, entity_kind, entity_id, action, "
        "before, after, source, outcome, platform_confirmed, request_key) VALUES (?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?)",
        {a.now_ms(), who.org_id, who.user_id, record.account_id,
         std::string(entity_family(EntityKind::campaign)),
         public_id(EntityKind::campaign, record.campaign_id), std::string(k_placement_action),
         record_data(record.before).dump(), record_data(record.after).dump(), record.source,
         record.outcome, std::int64_t{record.platform_confirmed ? 1 : 0},
         nullable(record.request_key)}));
    return success();
}

}  // namespace sandbox
