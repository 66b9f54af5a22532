// Product targets (ASIN, category, brand, audience, content category), positive and negative.
#include "sandbox/ad_facts.hpp"
#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

constexpr const char* k_target_columns =
    "SELECT t.id, t.account_id, t.campaign_id, t.ad_group_id, t.amazon_target_id, t.target_kind, t.target_value, "
    "t.bid_micros, t.state, t.is_negative, t.level, t.updated_at, c.ad_type FROM ad_product_targets t "
    "JOIN ad_campaigns c ON c.id = t.campaign_id ";

json map_target(const row& r) {
  return {{"id", public_id(EntityKind::product_target, r.integer(0))},
          {"adAccountId", r.text(1)},
          {"campaignId", public_id(EntityKind::campaign, r.integer(2))},
          {"adGroupId", r.is_null(3) ? json(nullptr) : json(public_id(EntityKind::ad_group, r.integer(3)))},
          {"amazonTargetId", r.text(4)},
          {"targetKind", r.text(5)},
          {"targetValue", r.text(6)},
          {"bid", r.is_null(7) ? json(nullptr) : json(money_from_micros(r.integer(7)))},
          {"state", r.text(8)},
          {"isNegative", r.integer(9) != 0},
          {"level", r.text(10)},
          {"updatedAt", version_text(r.integer(11))},
          {"campaignType", ad_type_name(static_cast<AdType>(r.integer(12)))}};
}

outcome list_targets(request_context& ctx) {
  if (auto ok = require_scope(ctx.user(), {"ads:campaign:read", "ads:campaign:manage"}); !ok) return ok.error();
  auto type = ad_type_param(ctx.req);
  if (!type) return type.error();
  auto negative = bool_param(ctx.req, "isNegative");
  if (!negative) return negative.error();
  auto campaign = id_param(ctx.req, "campaignId", EntityKind::campaign);
  if (!campaign) return campaign.error();
  auto group = id_param(ctx.req, "adGroupId", EntityKind::ad_group);
  if (!group) return group.error();
  auto state = state_param(ctx.req);
  if (!state) return state.error();
  auto window = window_param(ctx.req);
  if (!window) return window.error();
  auto accounts = scoped_accounts(ctx);
  if (!accounts) return accounts.error();
  json out = json::array();
  for (const auto& account : *accounts) {
    auto days = day_range_param(ctx.req, account.timezone, ctx.svc.now_ms());
    if (!days) return days.error();
    auto totals = leaf_totals(*ctx.svc.db, {account.id, *type, *campaign, *days, *window}, k_leaf_target);
    if (!totals) return totals.error();
    auto r = ctx.svc.db->each(
        std::string(k_target_columns) +
            "WHERE t.account_id = ?1 AND (?2 IS NULL OR c.ad_type = ?2) AND (?3 IS NULL OR t.campaign_id = ?3) "
            "AND (?4 IS NULL OR t.ad_group_id = ?4) AND (?5 IS NULL OR t.is_negative = ?5) "
            "AND (?6 IS NULL OR t.state = ?6) ORDER BY t.id",
        {account.id, *type ? sql_value(static_cast<std::int64_t>(**type)) : sql_value(nullptr),
         *campaign ? sql_value(**campaign) : sql_value(nullptr), *group ? sql_value(**group) : sql_value(nullptr),
         *negative ? sql_value(std::int64_t{**negative ? 1 : 0}) : sql_value(nullptr), nullable(*state)},
        [&](const row& rw) {
          json t = map_target(rw);
          if (rw.integer(9) == 0) {
            auto it = totals->find(rw.integer(0));
            t["metrics"] = metrics_json(it == totals->end() ? MetricTotals{} : it->second);
          }
          out.push_back(std::move(t));
        });
    if (!r) return r.error();
  }
  return reply::of(std::move(out));
}

result<json> target_record(app& a, const principal& who, std::int64_t id) {
  auto found = a.db->first<json>(std::string(k_target_columns) +
                                     "JOIN ad_accounts a ON a.id = t.account_id WHERE t.id = ? AND a.org_id = ?",
                                 {id, who.org_id}, map_target);
  if (!found) return found.error();
  if (!*found) return not_found("no product target " + public_id(EntityKind::product_target, id));
  return std::move(**found);
}

outcome update_target(request_context& ctx) {
  if (auto ok = require_scope(ctx.user(), {"ads:product-target:manage", "ads:campaign:manage"}); !ok) {
    return ok.error();
  }
  return patch_child(ctx, EntityKind::product_target, "product-targets",
                     [&](std::int64_t id) { return target_record(ctx.svc, ctx.user(), id); });
}

}  // namespace

void register_product_target_routes(router& r) {
  r.get("/ads/product-targets", access::signed_in, list_targets);
  r.patch("/ads/product-targets/([^/]+)", access::signed_in, update_target);
}

}  // namespace sandbox
