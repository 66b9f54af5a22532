// Ad groups of campaigns.
#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

// The text ends with a space and has no WHERE, so callers append joins and conditions. Its column
// order fixes the indexes map_group reads.
constexpr const char* k_group_columns =
    "SELECT g.id, g.account_id, g.campaign_id, g.name, g.state, g.default_bid_micros, "
    "g.amazon_ad_group_id, "
    "g.updated_at, c.ad_type FROM ad_groups g JOIN ad_campaigns c ON c.id = g.campaign_id ";

// A NULL default bid becomes JSON null instead of 0; updatedAt is written with version_text.
Json map_group(const Row& r) {
    return {{"id", public_id(EntityKind::ad_group, r.integer(0))},
            {"adAccountId", r.text(1)},
            {"campaignId", public_id(EntityKind::campaign, r.integer(2))},
            {"name", r.text(3)},
            {"state", r.text(4)},
            {"defaultBid", r.is_null(5) ? Json(nullptr) : Json(money_from_micros(r.integer(5)))},
            {"amazonAdGroupId", r.text(6)},
            {"updatedAt", version_text(r.integer(7))},
            {"campaignType", ad_type_name(static_cast<AdType>(r.integer(8)))}};
}

// Each optional filter becomes a "?N IS NULL OR …" clause, so an absent filter matches everything.
// The query runs once per scoped account, so the output is grouped in account order and sorted by
// id within each account.
Outcome list_groups(RequestContext& ctx) {
    auto type = TAVRIN_TRY(ad_type_param(ctx.req));
    auto campaign = TAVRIN_TRY(id_param(ctx.req, "campaignId", EntityKind::campaign));
    auto state = TAVRIN_TRY(state_param(ctx.req));
    auto accounts = TAVRIN_TRY(scoped_accounts(ctx));
    Json out = Json::array();
    for (const auto& account : accounts) {
        TAVRIN_TRY(ctx.svc.db->each(
            std::string(k_group_columns) +
                "WHERE g.account_id = ?1 AND (?2 IS NULL OR c.ad_type = ?2) AND (?3 IS NULL OR "
                "g.campaign_id = ?3) "
                "AND (?4 IS NULL OR g.state = ?4) ORDER BY g.id",
            {account.id, nullable(type), nullable(campaign), nullable(state)},
            [&](const Row& rw) { out.push_back(map_group(rw)); }));
    }
    return Reply::of(std::move(out));
}

// The join on the caller's org_id makes a group from another organisation look missing (404).
Result<Json> group_record(App& a, const Principal& who, std::int64_t id) {
    auto found = TAVRIN_TRY(a.db->first<Json>(
        std::string(k_group_columns) +
            "JOIN ad_accounts a ON a.id = g.account_id WHERE g.id = ? AND a.org_id = ?",
        {id, who.org_id}, map_group));
    if (!found) return not_found("no ad group " + public_id(EntityKind::ad_group, id));
    return std::move(*found);
}

Outcome update_group(RequestContext& ctx) {
    return patch_child(ctx, EntityKind::ad_group, "ad-groups",
                       [&](std::int64_t id) { return group_record(ctx.svc, ctx.user(), id); });
}

Outcome archive_one(RequestContext& ctx) {
    return archive_child(ctx, EntityKind::ad_group, "ad-groups",
                         [&](std::int64_t id) { return group_record(ctx.svc, ctx.user(), id); });
}

}  // namespace

Result<Json> load_ad_group(App& a, const Principal& who, std::int64_t id) {
    return group_record(a, who, id);
}

// DELETE goes to archive_child, so the group is archived rather than removed. PATCH accepts either
// the ad-group or the campaign manage scope.
void register_ad_group_routes(Router& r) {
    r.get("/ads/ad-groups", Access::signed_in, list_groups,
          Scopes{"ads:campaign:read", "ads:campaign:manage"});
    r.patch("/ads/ad-groups/([^/]+)", Access::signed_in, update_group,
            Scopes{"ads:ad-group:manage", "ads:campaign:manage"});
    r.del("/ads/ad-groups/([^/]+)", Access::signed_in, archive_one, Scopes{"ads:ad-group:delete"});
}

}  // namespace sandbox
