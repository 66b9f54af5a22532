// Product targets (ASIN, category, brand, audience, content category), positive and negative.
#include "sandbox/ad_facts.hpp"
#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

constexpr const char* k_target_columns =
    "SELECT t.id, t.account_id, t.campaign_id, t.ad_group_id, t.amazon_target_id, t.target_kind, "
    "t.target_value, "
    "t.bid_micros, t.state, t.is_negative, t.level, t.updated_at, c.ad_type FROM "
    "ad_product_targets t "
    "JOIN ad_campaigns c ON c.id = t.campaign_id ";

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
    auto level = TAVRIN_TRY(level_param(ctx.req));
    auto window = TAVRIN_TRY(window_param(ctx.req));
    auto accounts = TAVRIN_TRY(scoped_accounts(ctx));
    Json out = Json::array();
    for (const auto& account : accounts) {
        auto days = TAVRIN_TRY(day_range_param(ctx.req, account.timezone, ctx.svc.now_ms()));
        auto totals = TAVRIN_TRY(
            leaf_totals(*ctx.svc.db, {account.id, type, campaign, days, window}, k_leaf_target));
        TAVRIN_TRY(ctx.svc.db->each(
            std::string(k_target_columns) +
                "WHERE t.account_id = ?1 AND (?2 IS NULL OR c.ad_type = ?2) AND (?3 IS NULL OR "
                "t.campaign_id = ?3) "
                "AND (?4 IS NULL OR t.ad_group_id = ?4) AND (?5 IS NULL OR t.is_negative = ?5) "
                "AND (?6 IS NULL OR t.state = ?6) AND (?7 IS NULL OR t.level = ?7) ORDER BY t.id",
            {account.id, nullable(type), nullable(campaign), nullable(group), nullable(negative),
             nullable(state), nullable(level)},
            [&](const Row& rw) {
                Json t = map_target(rw);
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

bool target_kind_allowed(AdType type, bool negative, const std::string& kind) {
    if (negative)
        return kind == "asin" || kind == "brand" ||
               (type == AdType::sponsored_products && kind == "category");
    switch (type) {
        case AdType::sponsored_products:
            return kind == "asin" || kind == "category" || kind == "brand";
        case AdType::sponsored_brands:
            return kind == "asin" || kind == "category" || kind == "brand" || kind == "audience";
        case AdType::sponsored_display:
            return kind == "asin" || kind == "category" || kind == "contentCategorySameAs" ||
                   kind == "audience" || kind == "contextual";
    }
    return false;
}

// A product target as Amazon takes it: a kind the ad type offers, a value where the kind needs
// one, no bid on negatives, and the same kind and value once per ad group (or campaign).
Outcome create_target(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    bool negative = TAVRIN_TRY(optional_bool(body, "isNegative")).value_or(false);
    auto level = TAVRIN_TRY(optional_string(body, "level", 16)).value_or("");
    if (!level.empty() && level != "campaign" && level != "adGroup")
        return unprocessable("level must be campaign or adGroup");
    bool campaign_level = level == "campaign";
    if (campaign_level && !negative)
        return unprocessable("only negative targets can be added at campaign level");
    auto parent = TAVRIN_TRY(
        child_parent(ctx, body, campaign_level ? ParentKind::campaign : ParentKind::ad_group));
    auto kind = TAVRIN_TRY(required_string(body, "targetKind", 32));
    if (!target_kind_allowed(parent.type, negative, kind)) {
        return unprocessable("targetKind " + kind + " is not offered for " +
                             (negative ? std::string("negative targets of ") : std::string()) +
                             std::string(ad_type_name(parent.type)) + " campaigns");
    }
    auto value = TAVRIN_TRY(optional_string(body, "targetValue", 200)).value_or("");
    while (!value.empty() && value.back() == ' ') value.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    if (value.empty() && (negative || parent.type != AdType::sponsored_products))
        return unprocessable("targetValue is required");
    auto bid = TAVRIN_TRY(create_bid(body, "bid"));
    if (negative && bid) return unprocessable("negative targets carry no bid");
    auto state = TAVRIN_TRY(create_state(body, "enabled"));
    Json after{{"targetKind", kind},
               {"targetValue", value},
               {"state", state},
               {"isNegative", negative},
               {"level", campaign_level ? "campaign" : "adGroup"}};
    if (bid) after["bid"] = money_from_micros(*bid);
    return create_child(
        ctx,
        {EntityKind::product_target, body, parent.account_id, after,
         [&]() -> Result<std::int64_t> {
             auto twins = TAVRIN_TRY(ctx.svc.db->scalar(
                 "SELECT COUNT(*) FROM ad_product_targets WHERE campaign_id = ?1 AND "
                 "ad_group_id IS ?2 AND target_kind = ?3 AND target_value = ?4 COLLATE "
                 "NOCASE AND is_negative = ?5 AND state <> 'archived'",
                 {parent.campaign_id, nullable(parent.ad_group_id), kind, value,
                  std::int64_t{negative ? 1 : 0}}));
             if (twins > 0)
                 return conflict("the " + kind + " target \"" + value + "\" already exists there");
             TAVRIN_TRY(ctx.svc.db->execute(
                 "INSERT INTO ad_product_targets (account_id, campaign_id, ad_group_id, "
                 "amazon_target_id, target_kind, target_value, bid_micros, state, "
                 "is_negative, level, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {parent.account_id, parent.campaign_id, nullable(parent.ad_group_id),
                  platform_digits(), kind, value, nullable(bid), state,
                  std::int64_t{negative ? 1 : 0}, campaign_level ? "campaign" : "adGroup",
                  ctx.svc.now_ms()}));
             return ctx.svc.db->scalar("SELECT last_insert_rowid()");
         },
         [&](std::int64_t id) { return target_record(ctx.svc, ctx.user(), id); }});
}

}  // namespace

void register_product_target_routes(Router& r) {
    r.post("/ads/product-targets", Access::signed_in, create_target,
           Scopes{"ads:product-target:create"});
    r.get("/ads/product-targets", Access::signed_in, list_targets,
          Scopes{"ads:campaign:read", "ads:campaign:manage"});
    r.patch("/ads/product-targets/([^/]+)", Access::signed_in, update_target,
            Scopes{"ads:product-target:manage", "ads:campaign:manage"});
}

}  // namespace sandbox
