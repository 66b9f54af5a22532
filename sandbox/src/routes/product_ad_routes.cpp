// Product ads (the advertised ASINs and SKUs of ad groups).
#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

// Lists, edits and archives product ads. Every query starts from k_ad_columns, a SELECT that joins
// each ad to its campaign for the ad type. map_ad reads that row by column index, so the column
// order and the indexes must match. Edit and archive delegate to patch_child and archive_child,
// which fetch the record through ad_record.
constexpr const char* k_ad_columns =
    "SELECT p.id, p.account_id, p.campaign_id, p.ad_group_id, p.amazon_ad_id, p.asin, p.sku, "
    "p.state, p.updated_at, "
    "c.ad_type FROM ad_product_ads p JOIN ad_campaigns c ON c.id = p.campaign_id ";

// A null sku becomes JSON null. Numeric ids become public ids of their own kind, and updated_at is
// rendered by version_text.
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
        // Absent filters are bound as NULL, which makes each "?n IS NULL" test true and drops that
        // condition. Results come account by account, ordered by ad id within each account.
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
    // The extra join limits the lookup to accounts of the caller's organisation, so an ad in
    // another organisation answers not found, like one that does not exist.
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

Outcome archive_one(RequestContext& ctx) {
    return archive_child(ctx, EntityKind::product_ad, "product-ads",
                         [&](std::int64_t id) { return ad_record(ctx.svc, ctx.user(), id); });
}

}  // namespace

// Gives code outside this file the same organisation-limited lookup.
Result<Json> load_product_ad(App& a, const Principal& who, std::int64_t id) {
    return ad_record(a, who, id);
}

void register_product_ad_routes(Router& r) {
    r.get("/ads/product-ads", Access::signed_in, list_ads,
          Scopes{"ads:campaign:read", "ads:campaign:manage"});
    r.patch("/ads/product-ads/([^/]+)", Access::signed_in, update_ad,
            Scopes{"ads:ad:manage", "ads:campaign:manage"});
    // Archiving lists only ads:ad:delete, not the campaign manage scope that the edit route also
    // lists.
    r.del("/ads/product-ads/([^/]+)", Access::signed_in, archive_one, Scopes{"ads:ad:delete"});
}

}  // namespace sandbox
