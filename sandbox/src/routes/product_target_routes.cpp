// Product targets (ASIN, category, brand, audience, content category), positive and negative.
#include "sandbox/ad_facts.hpp"
#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

// Lists, edits and archives product targets, both positive and negative. Queries share
// k_target_columns joined to the campaign, and map_target reads those columns by index. The list
// also computes per-account metric totals for the requested days and window through leaf_totals.
// It attaches them by target id to positive targets only. Edit and archive delegate to patch_child
// and archive_child, which use target_record.
constexpr const char* k_target_columns =
    "SELECT t.id, t.account_id, t.campaign_id, t.ad_group_id, t.amazon_target_id, t.target_kind, "
    "t.target_value, "
    "t.bid_micros, t.state, t.is_negative, t.level, t.updated_at, c.ad_type FROM "
    "ad_product_targets t "
    "JOIN ad_campaigns c ON c.id = t.campaign_id ";

// adGroupId and bid are JSON null when their columns are null. A bid is converted from micros by
// money_from_micros, and isNegative is true for any nonzero value.
Json map_target(const Row& r) {
    return {{"id", public_id(EntityKind::product_target, r.integer(0))},
            {"adAccountId", r.text(1)},
            {"campaignId", public_id(EntityKind::campaign, r.integer(2))},
            {"adGroupId",
             r.is_null(3) ? Json(nullptr) : Json(public_id(EntityKind::ad_group, r.integer(3)))},
            {"amazonTargetId", r.text(4)},
            {"targetKind", r.text(5)},
            {"targetValue", r.text(6)},
            {"bid", r.is_null(7) ? Json(nullptr) : Json(money_from_micros(r.integer(7)))},
            {"state", r.text(8)},
            {"isNegative", r.integer(9) != 0},
            {"level", r.text(10)},
            {"updatedAt", version_text(r.integer(11))},
            {"campaignType", ad_type_name(static_cast<AdType>(r.integer(12)))}};
}

Outcome list_targets(RequestContext& ctx) {
    auto type = TAVRIN_TRY(ad_type_param(ctx.req));
    auto negative = TAVRIN_TRY(bool_param(ctx.req, "isNegative"));
    auto campaign = TAVRIN_TRY(id_param(ctx.req, "campaignId", EntityKind::campaign));
    auto group = TAVRIN_TRY(id_param(ctx.req, "adGroupId", EntityKind::ad_group));
    auto state = TAVRIN_TRY(state_param(ctx.req));
    auto window = TAVRIN_TRY(window_param(ctx.req));
    auto accounts = TAVRIN_TRY(scoped_accounts(ctx));
    Json out = Json::array();
    for (const auto& account : accounts) {
        // The day range is resolved in each account's own time zone, and the totals are fetched
        // per account.
        auto days = TAVRIN_TRY(day_range_param(ctx.req, account.timezone, ctx.svc.now_ms()));
        auto totals = TAVRIN_TRY(
            leaf_totals(*ctx.svc.db, {account.id, type, campaign, days, window}, k_leaf_target));
        // Absent filters are bound as NULL, so their "?n IS NULL" test drops that condition. Rows
        // are ordered by target id within each account.
        TAVRIN_TRY(ctx.svc.db->each(
            std::string(k_target_columns) +
                "WHERE t.account_id = ?1 AND (?2 IS NULL OR c.ad_type = ?2) AND (?3 IS NULL OR "
                "t.campaign_id = ?3) "
                "AND (?4 IS NULL OR t.ad_group_id = ?4) AND (?5 IS NULL OR t.is_negative = ?5) "
                "AND (?6 IS NULL OR t.state = ?6) ORDER BY t.id",
            {account.id, nullable(type), nullable(campaign), nullable(group), nullable(negative),
             nullable(state)},
            [&](const Row& rw) {
                Json t = map_target(rw);
                // Column 9 is is_negative. Negative targets get no metrics key, and a positive
                // target without totals gets an empty MetricTotals.
                if (rw.integer(9) == 0) {
                    auto it = totals.find(rw.integer(0));
                    t["metrics"] = metrics_json(it == totals.end() ? MetricTotals{} : it->second);
                }
                out.push_back(std::move(t));
            }));
    }
    return Reply::of(std::move(out));
}

Result<Json> target_record(App& a, const Principal& who, std::int64_t id) {
    // Joining ad_accounts on the caller's organisation makes targets in other organisations answer
    // not found.
    auto found = TAVRIN_TRY(a.db->first<Json>(
        std::string(k_target_columns) +
            "JOIN ad_accounts a ON a.id = t.account_id WHERE t.id = ? AND a.org_id = ?",
        {id, who.org_id}, map_target));
    if (!found) return not_found("no product target " + public_id(EntityKind::product_target, id));
    return std::move(*found);
}

Outcome update_target(RequestContext& ctx) {
    return patch_child(ctx, EntityKind::product_target, "product-targets",
                       [&](std::int64_t id) { return target_record(ctx.svc, ctx.user(), id); });
}

Outcome archive_one(RequestContext& ctx) {
    return archive_child(ctx, EntityKind::product_target, "product-targets",
                         [&](std::int64_t id) { return target_record(ctx.svc, ctx.user(), id); });
}

}  // namespace

// Gives code outside this file the same organisation-limited lookup.
Result<Json> load_product_target(App& a, const Principal& who, std::int64_t id) {
    return target_record(a, who, id);
}

void register_product_target_routes(Router& r) {
    r.get("/ads/product-targets", Access::signed_in, list_targets,
          Scopes{"ads:campaign:read", "ads:campaign:manage"});
    r.patch("/ads/product-targets/([^/]+)", Access::signed_in, update_target,
            Scopes{"ads:product-target:manage", "ads:campaign:manage"});
    // Archiving lists only the product-target delete scope, not the campaign manage scope.
    r.del("/ads/product-targets/([^/]+)", Access::signed_in, archive_one,
          Scopes{"ads:product-target:delete"});
}

}  // namespace sandbox
