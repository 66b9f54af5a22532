// Ad groups of campaigns.
#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

constexpr const char* k_group_columns =
    "SELECT g.id, g.account_id, g.campaign_id, g.name, g.state, g.default_bid_micros, g.amazon_ad_group_id, "
    "g.updated_at, c.ad_type FROM ad_groups g JOIN ad_campaigns c ON c.id = g.campaign_id ";

json map_group(const row& r) {
  return {{"id", public_id(EntityKind::ad_group, r.integer(0))},
          {"adAccountId", r.text(1)},
          {"campaignId", public_id(EntityKind::campaign, r.integer(2))},
          {"name", r.text(3)},
          {"state", r.text(4)},
          {"defaultBid", r.is_null(5) ? json(nullptr) : json(money_from_micros(r.integer(5)))},
          {"amazonAdGroupId", r.text(6)},
          {"updatedAt", version_text(r.integer(7))},
          {"campaignType", ad_type_name(static_cast<AdType>(r.integer(8)))}};
}

outcome list_groups(request_context& ctx) {
  if (auto ok = require_scope(ctx.user(), {"ads:campaign:read", "ads:campaign:manage"}); !ok) return ok.error();
  auto type = ad_type_param(ctx.req);
  if (!type) return type.error();
  auto campaign = id_param(ctx.req, "campaignId", EntityKind::campaign);
  if (!campaign) return campaign.error();
  auto state = state_param(ctx.req);
  if (!state) return state.error();
  auto accounts = scoped_accounts(ctx);
  if (!accounts) return accounts.error();
  json out = json::array();
  for (const auto& account : *accounts) {
    auto r = ctx.svc.db->each(
        std::string(k_group_columns) +
            "WHERE g.account_id = ?1 AND (?2 IS NULL OR c.ad_type = ?2) AND (?3 IS NULL OR g.campaign_id = ?3) "
            "AND (?4 IS NULL OR g.state = ?4) ORDER BY g.id",
        {account.id, *type ? sql_value(static_cast<std::int64_t>(**type)) : sql_value(nullptr),
         *campaign ? sql_value(**campaign) : sql_value(nullptr), nullable(*state)},
        [&](const row& rw) { out.push_back(map_group(rw)); });
    if (!r) return r.error();
  }
  return reply::of(std::move(out));
}

result<json> group_record(app& a, const principal& who, std::int64_t id) {
  auto found = a.db->first<json>(std::string(k_group_columns) +
                                     "JOIN ad_accounts a ON a.id = g.account_id WHERE g.id = ? AND a.org_id = ?",
                                 {id, who.org_id}, map_group);
  if (!found) return found.error();
  if (!*found) return not_found("no ad group " + public_id(EntityKind::ad_group, id));
  return std::move(**found);
}

outcome update_group(request_context& ctx) {
  if (auto ok = require_scope(ctx.user(), {"ads:campaign:manage"}); !ok) return ok.error();
  return patch_child(ctx, EntityKind::ad_group, "ad-groups",
                     [&](std::int64_t id) { return group_record(ctx.svc, ctx.user(), id); });
}

}  // namespace

void register_ad_group_routes(router& r) {
  r.get("/ads/ad-groups", access::signed_in, list_groups);
  r.patch("/ads/ad-groups/([^/]+)", access::signed_in, update_group);
}

}  // namespace sandbox
