// Ad accounts, their profiles (with sync), stores and brands.
#include "sandbox/accounts.hpp"
#include "sandbox/audit.hpp"
#include "sandbox/routes.hpp"

namespace sandbox {
namespace {

// Ends with the FROM and JOIN clauses and a trailing space, so callers append their WHERE.
// map_account reads columns by these positions.
constexpr const char* k_account_columns =
    "SELECT a.id, a.shop_id, a.is_active, a.auth_status, a.profile_id, a.account_name, "
    "a.platform_account_name, "
    "a.timezone, a.marketplace_id, a.currency_code, s.shop_name, s.seller_id "
    "FROM ad_accounts a JOIN shops s ON s.id = a.shop_id ";

// Column indexes must follow k_account_columns. isActive is true for any non-zero stored value.
Json map_account(const Row& r) {
    return {{"id", r.text(0)},
            {"shopId", r.text(1)},
            {"isActive", r.integer(2) != 0},
            {"authStatus", r.text(3)},
            {"profileId", r.text(4)},
            {"accountName", r.text(5)},
            {"platformAccountName", r.text(6)},
            {"timezone", r.text(7)},
            {"marketplaceId", r.text(8)},
            {"currencyCode", r.text(9)},
            {"shopName", r.text(10)},
            {"sellerId", r.text(11)}};
}

// Indexes follow the column order of the profile SELECTs in list_profiles and get_profile.
Json map_profile(const Row& r) {
    return {{"id", r.text(0)},          {"accountId", r.text(1)},
            {"countryCode", r.text(2)}, {"marketplaceId", r.text(3)},
            {"type", r.text(4)},        {"currencyCode", r.text(5)},
            {"timezone", r.text(6)}};
}

// Any ads permission lets a user see the accounts and what belongs to them.
const Scopes k_ads_read = {"ads:campaign:read", "ads:campaign:manage", "ads:report:read",
                           "ads:store:read"};
// Only this scope may disconnect an account or sync profiles.
const Scopes k_campaign_manage = {"ads:campaign:manage"};

Outcome list_accounts(RequestContext& ctx) {
    // Every page reads the account list, so its text is kept per organisation until any data
    // changes.
    const std::string& org = ctx.user().org_id;
    // One cache entry per organisation.
    const std::string key = "accounts:" + org;
    auto held = ctx.svc.db->hold();
    // A cached body is reused only while change_count still equals the count it was stored with.
    // Any write that changes that count makes every entry stale.
    std::int64_t version = ctx.svc.db->change_count();
    {
        std::lock_guard lock(ctx.svc.cache_mutex);
        auto it = ctx.svc.cache.find(key);
        if (it != ctx.svc.cache.end() && it->second.version == version) {
            return Reply::text(it->second.body, "application/json; charset=utf-8");
        }
    }
    Json out = Json::array();
    TAVRIN_TRY(
        ctx.svc.db->each(std::string(k_account_columns) + "WHERE a.org_id = ? ORDER BY a.position",
                         {org}, [&](const Row& rw) { out.push_back(map_account(rw)); }));
    // Invalid UTF-8 in stored text is replaced instead of throwing, so bad text cannot fail the
    // listing.
    std::string body = out.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::lock_guard lock(ctx.svc.cache_mutex);
    // The entry carries the count read before the query, so a write landing during the query makes
    // the next request rebuild it.
    ctx.svc.cache[key] = {version, body};
    return Reply::text(std::move(body), "application/json; charset=utf-8");
}

Outcome get_account(RequestContext& ctx) {
    // The lookup is limited to the caller's organisation, so another organisation's account reads
    // as not found.
    auto account = TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, ctx.param(1)));
    return Reply::of(std::move(account));
}

Outcome disconnect(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto confirmed = TAVRIN_TRY(optional_bool(body, "confirmed"));
    // A missing or false confirmed is refused with 422.
    if (!confirmed.value_or(false))
        return unprocessable("confirm the disconnect by sending confirmed: true");
    // The UPDATE filters only by id, so this ownership check must come first. Another
    // organisation's account then gives not found and stays untouched.
    auto account = TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, ctx.param(1)));
    // Disconnecting twice leaves the same state, so a repeated request is harmless.
    TAVRIN_TRY(ctx.svc.db->execute(
        "UPDATE ad_accounts SET is_active = 0, auth_status = 'disconnected' WHERE id = ?",
        {ctx.param(1)}));
    audit(ctx.svc, &ctx.user(), "account.disconnect", "account:" + ctx.param(1));
    // Read again so the reply shows the state after the update.
    auto updated = TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, ctx.param(1)));
    return Reply::of({{"disconnected", true}, {"account", std::move(updated)}});
}

// The profiles of one account (when given) or of every account of the organisation.
Outcome list_profiles(RequestContext& ctx) {
    // An empty accountId counts as absent. A given one must belong to the caller's organisation.
    auto account_id = query(ctx.req, "accountId");
    if (account_id && !account_id->empty()) {
        TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, *account_id));
    } else {
        account_id.reset();
    }
    Json out = Json::array();
    // ?2 IS NULL makes the account filter optional. Only synced profiles are listed, by account
    // position and then insertion order.
    TAVRIN_TRY(
        ctx.svc.db->each("SELECT p.id, p.account_id, p.country_code, p.marketplace_id, p.type, "
                         "p.currency_code, p.timezone "
                         "FROM profiles p JOIN ad_accounts a ON a.id = p.account_id "
                         "WHERE a.org_id = ?1 AND p.synced = 1 AND (?2 IS NULL OR p.account_id = "
                         "?2) ORDER BY a.position, p.rowid",
                         {ctx.user().org_id, nullable(account_id)},
                         [&](const Row& rw) { out.push_back(map_profile(rw)); }));
    return Reply::of(std::move(out));
}

Outcome get_profile(RequestContext& ctx) {
    auto found = TAVRIN_TRY(
        ctx.svc.db->first<Json>("SELECT p.id, p.account_id, p.country_code, p.marketplace_id, "
                                "p.type, p.currency_code, p.timezone "
                                "FROM profiles p JOIN ad_accounts a ON a.id = p.account_id WHERE "
                                "a.org_id = ? AND p.id = ? AND p.synced = 1",
                                {ctx.user().org_id, ctx.param(1)}, map_profile));
    if (!found) return not_found("no profile " + ctx.param(1));
    return Reply::of(std::move(*found));
}

Outcome sync_profiles(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto account_id = TAVRIN_TRY(required_string(body, "accountId", 128));
    auto account = TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, account_id));
    // Syncing needs both an active account and authStatus "active". Otherwise it answers 409.
    if (!account["isActive"].get<bool>() || account["authStatus"] != "active") {
        return conflict(
            "the account's Amazon Ads authorization is not active; reauthorize it before syncing");
    }
    // Marks every stored profile of the account as synced. The reported count covers all of the
    // account's profiles.
    TAVRIN_TRY(
        ctx.svc.db->execute("UPDATE profiles SET synced = 1 WHERE account_id = ?", {account_id}));
    auto count = TAVRIN_TRY(
        ctx.svc.db->scalar("SELECT COUNT(*) FROM profiles WHERE account_id = ?", {account_id}));
    audit(ctx.svc, &ctx.user(), "profile.sync", "account:" + account_id, {{"synced", count}});
    return Reply::of({{"synced", count}});
}

// The profiles a store or brand query covers: the given profile, else every profile of the account.
Result<std::optional<std::string>> scoped_profile(RequestContext& ctx,
                                                  std::optional<std::string>& account_id) {
    // Empty values count as absent, and at least one of the two is required. When both are given,
    // the listing filters on both, so a profile of a different account yields an empty list.
    auto profile_id = query(ctx.req, "profileId");
    account_id = query(ctx.req, "accountId");
    if (profile_id && profile_id->empty()) profile_id.reset();
    if (account_id && account_id->empty()) account_id.reset();
    if (!profile_id && !account_id) return unprocessable("profileId or accountId is required");
    if (account_id) {
        TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, *account_id));
    }
    if (profile_id) {
        auto owned =
            TAVRIN_TRY(ctx.svc.db->scalar("SELECT COUNT(*) FROM profiles p JOIN ad_accounts a ON "
                                          "a.id = p.account_id WHERE a.org_id = ? AND p.id = ?",
                                          {ctx.user().org_id, *profile_id}));
        // A profile outside the caller's organisation reads as not found.
        if (owned == 0) return not_found("no profile " + *profile_id);
    }
    // The account id travels back through the reference parameter.
    return profile_id;
}

Outcome list_stores(RequestContext& ctx) {
    std::optional<std::string> account_id;
    auto profile_id = TAVRIN_TRY(scoped_profile(ctx, account_id));
    Json out = Json::array();
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT s.store_name, s.entity_id, s.brand_entity_id, s.store_page_id, s.store_page_url, "
        "s.store_page_name, "
        "s.state, s.profile_id FROM stores s JOIN profiles p ON p.id = s.profile_id "
        "WHERE (?1 IS NULL OR s.profile_id = ?1) AND (?2 IS NULL OR p.account_id = ?2) ORDER BY "
        "s.rowid",
        {nullable(profile_id), nullable(account_id)}, [&](const Row& rw) {
            out.push_back({{"storeName", rw.text(0)},
                           {"entityId", rw.text(1)},
                           {"brandEntityId", rw.text(2)},
                           {"storePageId", rw.text(3)},
                           {"storePageUrl", rw.text(4)},
                           {"storePageName", rw.text(5)},
                           {"state", rw.text(6)},
                           {"profileId", rw.text(7)}});
        }));
    return Reply::of(std::move(out));
}

Outcome list_brands(RequestContext& ctx) {
    std::optional<std::string> account_id;
    auto profile_id = TAVRIN_TRY(scoped_profile(ctx, account_id));
    Json out = Json::array();
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT b.id, b.brand_entity_id, b.brand_name, b.brand_registry_name, b.profile_id "
        "FROM brands b JOIN profiles p ON p.id = b.profile_id "
        "WHERE (?1 IS NULL OR b.profile_id = ?1) AND (?2 IS NULL OR p.account_id = ?2) ORDER BY "
        "b.rowid",
        {nullable(profile_id), nullable(account_id)}, [&](const Row& rw) {
            Json b{{"id", rw.text(0)},
                   {"brandEntityId", rw.text(1)},
                   {"brandName", rw.text(2)},
                   {"name", rw.text(2)},
                   {"profileId", rw.text(4)}};
            // A NULL registry name becomes JSON null. name repeats brandName.
            b["brandRegistryName"] = rw.is_null(3) ? Json(nullptr) : Json(rw.text(3));
            out.push_back(std::move(b));
        }));
    return Reply::of(std::move(out));
}

}  // namespace

// Finds an account only within the given organisation. Unknown ids and ids of other organisations
// both give not found.
Result<Json> account_json(App& a, const std::string& org_id, const std::string& account_id) {
    auto found = TAVRIN_TRY(
        a.db->first<Json>(std::string(k_account_columns) + "WHERE a.org_id = ? AND a.id = ?",
                          {org_id, account_id}, map_account));
    if (!found) return not_found("no ad account " + account_id);
    return std::move(*found);
}

// Every reading GET route takes k_ads_read, any ads permission, and both writing POST routes take
// k_campaign_manage. The sync POST and the profile GET use different methods, so their paths do
// not compete.
void register_account_routes(Router& r) {
    r.get("/ads/accounts", Access::signed_in, list_accounts, k_ads_read);
    r.get("/ads/accounts/([^/]+)", Access::signed_in, get_account, k_ads_read);
    r.post("/ads/accounts/([^/]+)/disconnect", Access::signed_in, disconnect, k_campaign_manage);
    r.get("/ads/profiles", Access::signed_in, list_profiles, k_ads_read);
    r.post("/ads/profiles/sync", Access::signed_in, sync_profiles, k_campaign_manage);
    r.get("/ads/profiles/([^/]+)", Access::signed_in, get_profile, k_ads_read);
    r.get("/ads/stores", Access::signed_in, list_stores, k_ads_read);
    r.get("/ads/brands", Access::signed_in, list_brands, k_ads_read);
}

}  // namespace sandbox
