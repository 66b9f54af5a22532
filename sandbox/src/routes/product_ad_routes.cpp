// Product ads (the advertised ASINs and SKUs of ad groups).
#include <cctype>

#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

constexpr const char* k_ad_columns =
    "SELECT p.id, p.account_id, p.campaign_id, p.ad_group_id, p.amazon_ad_id, p.asin, p.sku, "
    "p.state, p.updated_at, "
    "c.ad_type FROM ad_product_ads p JOIN ad_campaigns c ON c.id = p.campaign_id ";

Json map_ad(const Row& r) {
    return {{"id", public_id(EntityKind::product_ad, r.integer(0))},
            {"adAccountId", r.text(1)},
            {"campaignId", public_id(EntityKind::campaign, r.integer(2))},
            {"adGroupId", public_id(EntityKind::ad_group, r.integer(3))},
            {"amazonAdId", r.text(4)},
            {"asin", r.text(5)},
            {"sku", r.is_null(6) ? Json(nullptr) : Json(r.text(6))},
            {"state", r.text(7)},
            {"updatedAt", version_text(r.integer(8))},
            {"campaignType", ad_type_name(static_cast<AdType>(r.integer(9)))}};
}

Outcome list_ads(RequestContext& ctx) {
    auto type = TAVRIN_TRY(ad_type_param(ctx.req));
    auto campaign = TAVRIN_TRY(id_param(ctx.req, "campaignId", EntityKind::campaign));
    auto group = TAVRIN_TRY(id_param(ctx.req, "adGroupId", EntityKind::ad_group));
    auto state = TAVRIN_TRY(state_param(ctx.req));
    auto accounts = TAVRIN_TRY(scoped_accounts(ctx));
    Json out = Json::array();
    for (const auto& account : accounts) {
        TAVRIN_TRY(ctx.svc.db->each(
            std::string(k_ad_columns) +
                "WHERE p.account_id = ?1 AND (?2 IS NULL OR c.ad_type = ?2) AND (?3 IS NULL OR "
                "p.campaign_id = ?3) "
                "AND (?4 IS NULL OR p.ad_group_id = ?4) AND (?5 IS NULL OR p.state = ?5) ORDER BY "
                "p.id",
            {account.id, nullable(type), nullable(campaign), nullable(group), nullable(state)},
            [&](const Row& rw) { out.push_back(map_ad(rw)); }));
    }
    return Reply::of(std::move(out));
}

Result<Json> ad_record(App& a, const Principal& who, std::int64_t id) {
    auto found = TAVRIN_TRY(a.db->first<Json>(
        std::string(k_ad_columns) +
            "JOIN ad_accounts a ON a.id = p.account_id WHERE p.id = ? AND a.org_id = ?",
        {id, who.org_id}, map_ad));
    if (!found) return not_found("no product ad " + public_id(EntityKind::product_ad, id));
    return std::move(*found);
}

Outcome update_ad(RequestContext& ctx) {
    return patch_child(ctx, EntityKind::product_ad, "product-ads",
                       [&](std::int64_t id) { return ad_record(ctx.svc, ctx.user(), id); });
}

// A product ad names the advertised ASIN or SKU of one ad group; Sponsored Brands ads come from
// the campaign creation wizard instead.
Outcome create_ad(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto parent = TAVRIN_TRY(child_parent(ctx, body, ParentKind::ad_group));
    if (parent.type == AdType::sponsored_brands)
        return unprocessable("Sponsored Brands ads are made with the campaign creation wizard");
    auto asin = TAVRIN_TRY(optional_string(body, "asin", 10)).value_or("");
    auto sku = TAVRIN_TRY(optional_string(body, "sku", 40)).value_or("");
    if (asin.empty() && sku.empty()) return unprocessable("asin or sku is required");
    if (!asin.empty()) {
        bool shaped = asin.size() == 10;
        for (char c : asin)
            shaped =
                shaped && (std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z'));
        if (!shaped) return unprocessable("asin must be 10 capital letters or digits");
    }
    auto state = TAVRIN_TRY(create_state(body, "enabled"));
    Json after{{"asin", asin}, {"state", state}};
    if (!sku.empty()) after["sku"] = sku;
    return create_child(
        ctx,
        {EntityKind::product_ad, body, parent.account_id, after,
         [&]() -> Result<std::int64_t> {
             auto twins = TAVRIN_TRY(ctx.svc.db->scalar(
                 "SELECT COUNT(*) FROM ad_product_ads WHERE ad_group_id = ?1 AND "
                 "((?2 <> '' AND asin = ?2) OR (?3 <> '' AND sku = ?3)) AND state <> "
                 "'archived'",
                 {*parent.ad_group_id, asin, sku}));
             if (twins > 0) return conflict("the ad group already advertises this product");
             TAVRIN_TRY(ctx.svc.db->execute(
                 "INSERT INTO ad_product_ads (account_id, campaign_id, ad_group_id, "
                 "amazon_ad_id, asin, sku, state, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 {parent.account_id, parent.campaign_id, *parent.ad_group_id, platform_digits(),
                  asin, sku.empty() ? SqlValue(nullptr) : SqlValue(sku), state, ctx.svc.now_ms()}));
             return ctx.svc.db->scalar("SELECT last_insert_rowid()");
         },
         [&](std::int64_t id) { return ad_record(ctx.svc, ctx.user(), id); }});
}

}  // namespace

void register_product_ad_routes(Router& r) {
    r.post("/ads/product-ads", Access::signed_in, create_ad, Scopes{"ads:ad:create"});
    r.get("/ads/product-ads", Access::signed_in, list_ads,
          Scopes{"ads:campaign:read", "ads:campaign:manage"});
    r.patch("/ads/product-ads/([^/]+)", Access::signed_in, update_ad,
            Scopes{"ads:campaign:manage"});
}

}  // namespace sandbox
