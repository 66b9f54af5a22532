// Placement bid adjustments of Sponsored Products campaigns: the configuration as the simulated
// Amazon side holds it, its history, and the update of one placement. Every accepted update is a
// record of the operation log (its `placementBidding` field, as the log compares it), and those
// records are the history: the current configuration is the latest record's `after`, or the
// campaign's starting values before any update. The id of that record is the version token an
// update must name.
#include <array>
#include <mutex>

#include "sandbox/ads_routes.hpp"
#include "sandbox/placements.hpp"
#include "sandbox/routes.hpp"

namespace sandbox {
namespace {

// Upper bound, inclusive, for an adjustment; change_of accepts 0 to 900.
constexpr std::int64_t k_max_percentage = 900;
constexpr std::array<const char*, 3> k_placement_keys = {
    "PLACEMENT_TOP", "PLACEMENT_REST_OF_SEARCH", "PLACEMENT_PRODUCT_PAGE"};

const Scopes k_read = {"ads:campaign:read", "ads:campaign:manage"};
const Scopes k_manage = {"ads:campaign:manage"};

// Campaign facts the placement routes need. public_text is the id exactly as it appeared in the
// path.
struct PlacementCampaign {
    std::int64_t id = 0;
    std::string public_text;
    std::string account;
    std::string name;
    std::string status;
    std::string strategy;
};

// An unparsable id, a campaign of another org and a missing campaign all answer the same not
// found. Non-SP campaigns answer 422 instead.
Result<PlacementCampaign> placement_campaign(RequestContext& ctx) {
    const std::string text = ctx.param(1);
    auto id = parse_public_id(EntityKind::campaign, text);
    if (!id) return not_found("no campaign " + text);
    struct Found {
        std::string account;
        std::int64_t type;
        std::string name;
        std::string status;
        std::string strategy;
    };
    auto found = TAVRIN_TRY(ctx.svc.db->first<Found>(
        "SELECT c.account_id, c.ad_type, c.name, c.status, c.bidding_strategy FROM ad_campaigns c "
        "JOIN ad_accounts a ON a.id = c.account_id WHERE c.id = ? AND a.org_id = ?",
        {*id, ctx.user().org_id}, [](const Row& r) {
            return Found{r.text(0), r.integer(1), r.text(2), r.text(3), r.text(4)};
        }));
    if (!found) return not_found("no campaign " + text);
    if (static_cast<AdType>(found->type) != AdType::sponsored_products)
        return unprocessable("placement adjustments exist for Sponsored Products campaigns only");
    return PlacementCampaign{*id,         text,          found->account,
                             found->name, found->status, found->strategy};
}

// The history answers a record's `placementBidding` under `dynamicBidding`, as the platform names
// it.
Json history_data(const std::string& stored) {
    // Unparsable or non-object text becomes null. A record without placementBidding still gets the
    // wrapper, holding null.
    Json data = Json::parse(stored, nullptr, false);
    if (!data.is_object()) return nullptr;
    return {{"dynamicBidding", {{"placementBidding", data.value("placementBidding", Json())}}}};
}

Json configuration_json(App& a, const PlacementCampaign& campaign,
                        const PlacementConfiguration& config) {
    // readAt is this response's time. expectedVersion is what a later update must send back.
    return {{"campaignId", campaign.public_text}, {"campaignName", campaign.name},
            {"readAt", iso8601(a.now_ms())},      {"strategy", campaign.strategy},
            {"expectedVersion", config.version},  {"placements", config.placements}};
}

Outcome get_placements(RequestContext& ctx) {
    auto campaign = TAVRIN_TRY(placement_campaign(ctx));
    auto config = TAVRIN_TRY(placement_configuration(ctx.svc, campaign.id));
    return Reply::of(configuration_json(ctx.svc, campaign, config));
}

Outcome get_history(RequestContext& ctx) {
    auto campaign = TAVRIN_TRY(placement_campaign(ctx));
    Json out = Json::array();
    // History is newest first by change id, limited to placement actions on this campaign within
    // the caller's org.
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT c.id, c.at, c.before, c.after, u.display_name FROM ad_changes c LEFT JOIN users u "
        "ON u.id = c.user_id WHERE c.org_id = ? AND c.entity_kind = ? AND c.entity_id = ? AND "
        "c.action = ? ORDER BY c.id DESC",
        {ctx.user().org_id, std::string(entity_family(EntityKind::campaign)), campaign.public_text,
         std::string(k_placement_action)},
        [&](const Row& r) {
            Json entry{{"id", std::to_string(r.integer(0))},
                       {"performedAt", iso8601(r.integer(1))},
                       {"beforeData", history_data(r.text(2))},
                       {"afterData", history_data(r.text(3))}};
            // Left out when the LEFT JOIN finds no user.
            if (!r.is_null(4)) entry["performedBy"] = r.text(4);
            out.push_back(std::move(entry));
        }));
    return Reply::of(std::move(out));
}

struct PlacementChange {
    std::string placement;
    std::int64_t percentage = 0;
};

Result<PlacementChange> change_of(const Json& body) {
    auto it = body.find("changes");
    // The list must hold exactly one object; a second change in the same request is rejected
    // rather than applied.
    if (it == body.end() || !it->is_array() || it->size() != 1 || !(*it)[0].is_object())
        return unprocessable("changes must hold exactly one placement change");
    const Json& change = (*it)[0];
    auto placement = TAVRIN_TRY(required_string(change, "placement", 64));
    bool known = false;
    for (const char* key : k_placement_keys) known = known || placement == key;
    if (!known) {
        return unprocessable(
            "placement must be PLACEMENT_TOP, PLACEMENT_REST_OF_SEARCH or "
            "PLACEMENT_PRODUCT_PAGE");
    }
    auto percentage = TAVRIN_TRY(optional_integer(change, "percentage", 0, k_max_percentage));
    if (!percentage) return unprocessable("percentage is required");
    return PlacementChange{placement, *percentage};
}

// The body is checked before the lock, so malformed requests never wait on it. The lock then
// covers read, compare and write, so two updates naming the same version cannot both pass the
// check.
Outcome update_placements(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto confirmed = TAVRIN_TRY(optional_bool(body, "confirmed"));
    if (!confirmed || !*confirmed)
        return unprocessable("the adjustment must be confirmed (confirmed: true)");
    auto expected = TAVRIN_TRY(required_string(body, "expectedVersion", 64));
    auto change = TAVRIN_TRY(change_of(body));

    std::lock_guard lock(placement_write_mutex());
    auto campaign = TAVRIN_TRY(placement_campaign(ctx));
    if (campaign.status == "archived")
        return unprocessable("the campaign " + campaign.public_text + " is archived");
    auto config = TAVRIN_TRY(placement_configuration(ctx.svc, campaign.id));
    // A stale version answers 409 and nothing is written.
    if (config.version != expected) {
        return conflict("The placement settings changed since they were read (version " + expected +
                        ", now " + config.version +
                        "); refresh them and review the current values before adjusting again.");
    }
    Json after = Json::array();
    bool changed = false;
    for (const Json& entry : config.placements) {
        Json next = entry;
        if (entry.value("placement", "") == change.placement) {
            // A missing percentage reads as -1, so any valid value counts as a change. A placement
            // absent from the configuration leaves `changed` false.
            changed = entry.value("percentage", std::int64_t{-1}) != change.percentage;
            next["percentage"] = change.percentage;
        }
        after.push_back(std::move(next));
    }
    // An unchanged value is rejected, so no record is written without a difference.
    if (!changed) {
        return unprocessable("the " + change.placement + " adjustment is already " +
                             std::to_string(change.percentage) + "%");
    }
    PlacementRecord record;
    record.account_id = campaign.account;
    record.campaign_id = campaign.id;
    record.before = config.placements;
    record.after = std::move(after);
    TAVRIN_TRY(record_placements(ctx.svc, ctx.user(), record));
    // Read again so the reply carries the new record's id as its expectedVersion.
    auto updated = TAVRIN_TRY(placement_configuration(ctx.svc, campaign.id));
    return Reply::of(configuration_json(ctx.svc, campaign, updated));
}

}  // namespace

// The three routes share one path built from k_segment. Reads list both read and manage scopes,
// while updates list manage alone.
void register_placement_routes(Router& r) {
    const std::string one = std::string("/ads/campaigns/") + k_segment + "/placements";
    r.get(one, Access::signed_in, get_placements, k_read);
    r.get(one + "/history", Access::signed_in, get_history, k_read);
    r.post(one, Access::signed_in, update_placements, k_manage);
}

}  // namespace sandbox
