// Sponsored Brands creatives: the account's SB ads, the creative versions Amazon holds for an ad
// (by type, in pages), new versions of each creative type, and the ad's review history.
#include <regex>

#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/sb_creatives.hpp"

namespace sandbox {
namespace {

// Serves Sponsored Brands creatives. sb_ad resolves an Amazon ad id to the internal ad row of an
// owned account, and each route starts from it except the ad listing. Both version listings share
// token_offset paging: they fetch one row more than a page, drop the surplus, and emit
// "o<offset+page>" as nextToken when the extra row exists. Each returned status comes from
// review_at, computed with the current time. create_version validates properties per creative type
// through creative_properties, stores a new version and reads back its creative id and version.
constexpr std::int64_t k_moderation_page = 20;
constexpr std::size_t k_headline_max = 50;
constexpr std::size_t k_brand_name_max = 30;

struct SbAd {
    std::int64_t id;
    std::string account_id;
};

// `adId` is the Amazon id of an SB ad of the account.
Result<SbAd> sb_ad(RequestContext& ctx, const std::string& account_id, const std::string& ad_id) {
    auto account = TAVRIN_TRY(owned_account(ctx, account_id));
    auto found = TAVRIN_TRY(ctx.svc.db->first<std::int64_t>(
        "SELECT p.id FROM ad_product_ads p JOIN ad_campaigns c ON c.id = p.campaign_id WHERE "
        "p.account_id = ? AND p.amazon_ad_id = ? AND c.ad_type = ?",
        {account.id, ad_id, static_cast<std::int64_t>(AdType::sponsored_brands)},
        [](const Row& r) { return r.integer(0); }));
    if (!found) return not_found("no Sponsored Brands ad " + ad_id + " in this account");
    return SbAd{*found, account.id};
}

// An opaque page token: the offset of the page's first row.
Result<std::int64_t> token_offset(const std::optional<std::string>& token) {
    if (!token || token->empty()) return std::int64_t{0};
    static const std::regex form("o([0-9]{1,9})");
    std::smatch m;
    if (!std::regex_match(*token, m, form)) return unprocessable("nextToken is not valid");
    return std::stoll(m[1].str());
}

std::string iso_or_empty(std::int64_t ms) {
    return iso8601(ms);
}

// An empty result tells the callers to leave moderationStatus out. Statuses other than these three
// are not mapped.
std::string moderation_of(const std::string& status) {
    if (status == "APPROVED_BY_MODERATION" || status == "PUBLISHED") return "approved";
    if (status == "REJECTED_BY_MODERATION") return "rejected";
    return "";
}

// Ads are listed account by account in scoped_accounts order, and by ad row id within each
// account. The name joins the campaign name and the ASIN with a middle dot.
Outcome list_ads(RequestContext& ctx) {
    auto accounts = TAVRIN_TRY(scoped_accounts(ctx));
    Json out = Json::array();
    for (const auto& account : accounts) {
        TAVRIN_TRY(ctx.svc.db->each(
            "SELECT p.amazon_ad_id, c.name, p.asin, p.state FROM ad_product_ads p JOIN "
            "ad_campaigns c ON c.id = p.campaign_id WHERE p.account_id = ? AND c.ad_type = ? "
            "ORDER BY p.id",
            {account.id, static_cast<std::int64_t>(AdType::sponsored_brands)}, [&](const Row& r) {
                out.push_back({{"adId", r.text(0)},
                               {"name", r.text(1) + " · " + r.text(2)},
                               {"state", r.text(3)},
                               {"adAccountId", account.id}});
            }));
    }
    return Reply::of(std::move(out));
}

Outcome list_versions(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto account_id = TAVRIN_TRY(required_string(body, "accountId", 64));
    auto ad_id = TAVRIN_TRY(required_string(body, "adId", 64));
    auto ad = TAVRIN_TRY(sb_ad(ctx, account_id, ad_id));
    auto limit = TAVRIN_TRY(optional_integer(body, "maxResults", 1, 100));
    auto token = TAVRIN_TRY(optional_string(body, "nextToken", 32));
    auto offset = TAVRIN_TRY(token_offset(token));
    std::optional<std::string> type;
    // A null filter is treated as absent. Otherwise the filter must be an object whose include
    // array holds exactly one known creative type string.
    if (auto filter = body.find("creativeTypeFilter"); filter != body.end() && !filter->is_null()) {
        const Json* include =
            filter->is_object() && filter->contains("include") ? &(*filter)["include"] : nullptr;
        if (!include || !include->is_array() || include->size() != 1 ||
            !(*include)[0].is_string() || !known_creative_type((*include)[0].get<std::string>()))
            return unprocessable(
                "creativeTypeFilter.include must name one of brandVideo, productCollection, "
                "storeSpotlight or video");
        type = (*include)[0].get<std::string>();
    }
    std::int64_t page = limit.value_or(100);
    std::int64_t now = ctx.svc.now_ms();
    Json items = Json::array();
    std::int64_t seen = 0;
    // Binding type with nullable makes ?2 NULL when there is no filter, which disables the type
    // condition. Ordering newest first with id as the tie-break keeps offsets stable between
    // pages.
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT creative_id, version, creative_type, properties, status, rejection_reason, "
        "created_at, review_due_at FROM ad_sb_creatives WHERE ad_id = ?1 AND (?2 IS NULL OR "
        "creative_type = ?2) ORDER BY created_at DESC, id DESC LIMIT ?3 OFFSET ?4",
        {ad.id, nullable(type), page + 1, offset}, [&](const Row& r) {
            // The query fetches page + 1 rows. The extra row only raises seen, which signals
            // another page. For example, maxResults 20 with 21 rows returned gives 20 items and
            // nextToken "o20".
            if (++seen > page) return;
            // Parsing without exceptions turns malformed stored properties into an empty object
            // instead of failing the whole listing.
            Json properties = Json::parse(r.text(3), nullptr, false);
            if (!properties.is_object()) properties = Json::object();
            std::string headline = properties.value("headline", "");
            auto review = review_at(r.text(4), r.optional_text(5), headline, r.integer(7), now);
            Json item{
                {"adId", ad_id},
                {"creativeId", r.text(0)},
                {"creativeVersion", std::to_string(r.integer(1))},
                {"creativeType", r.text(2)},
                {"creativeStatus", review.status},
                {"lastUpdateTime",
                 iso_or_empty(std::max(r.integer(6),
                                       review.status == r.text(4) ? r.integer(6) : r.integer(7)))},
                {"creationDate", iso_or_empty(r.integer(6))},
                {"creativeProperties", properties}};
            if (auto m = moderation_of(review.status); !m.empty()) item["moderationStatus"] = m;
            items.push_back(std::move(item));
        }));
    Json out{{"creatives", std::move(items)}};
    if (seen > page) out["nextToken"] = "o" + std::to_string(offset + page);
    return Reply::of(std::move(out));
}

// The page size is fixed at k_moderation_page, and there is no type filter. The paging otherwise
// works as in list_versions.
Outcome list_moderations(RequestContext& ctx) {
    auto account_id = query(ctx.req, "accountId");
    auto ad_id = query(ctx.req, "adId");
    if (!account_id || account_id->empty()) return unprocessable("accountId is required");
    if (!ad_id || ad_id->empty()) return unprocessable("adId is required");
    auto ad = TAVRIN_TRY(sb_ad(ctx, *account_id, *ad_id));
    auto offset = TAVRIN_TRY(token_offset(query(ctx.req, "nextToken")));
    std::int64_t now = ctx.svc.now_ms();
    Json items = Json::array();
    std::int64_t seen = 0;
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT id, creative_id, version, properties, status, rejection_reason, created_at, "
        "review_due_at FROM ad_sb_creatives WHERE ad_id = ? ORDER BY created_at DESC, id DESC "
        "LIMIT ? OFFSET ?",
        {ad.id, k_moderation_page + 1, offset}, [&](const Row& r) {
            if (++seen > k_moderation_page) return;
            // Properties are parsed here only to find a headline for review_at; unparseable text
            // leaves the headline empty.
            Json properties = Json::parse(r.text(3), nullptr, false);
            std::string headline =
                properties.is_object() ? properties.value("headline", "") : std::string();
            auto review = review_at(r.text(4), r.optional_text(5), headline, r.integer(7), now);
            Json item{{"id", "mod-" + std::to_string(r.integer(0))},
                      {"adId", *ad_id},
                      {"creativeId", r.text(1)},
                      {"version", std::to_string(r.integer(2))},
                      {"status", review.status},
                      {"creationTime", iso_or_empty(r.integer(6))}};
            if (auto m = moderation_of(review.status); !m.empty()) item["moderationStatus"] = m;
            // A rejection reason is wrapped as a single-entry reasons array holding a message.
            if (review.rejection_reason)
                item["reasons"] = Json::array({{{"message", *review.rejection_reason}}});
            items.push_back(std::move(item));
        }));
    Json out{{"creativeModerations", std::move(items)}};
    if (seen > k_moderation_page)
        out["nextToken"] = "o" + std::to_string(offset + k_moderation_page);
    return Reply::of(std::move(out));
}

// A required text that is not blank.
Result<std::string> filled_text(const Json& body, const char* field, std::size_t max_length) {
    auto text = TAVRIN_TRY(required_string(body, field, max_length));
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return unprocessable(std::string(field) + " is required");
    return text;
}

// The list must be an array of min to max entries. The error names one count when min equals max,
// for example "3", and a range otherwise, for example "1 to 3". Entries are checked in order, the
// first failure is returned, and otherwise the checked values are collected in order.
Result<Json> text_list(const Json& body, const char* field, std::size_t min, std::size_t max,
                       const std::function<Result<Json>(const Json&)>& check) {
    auto it = body.find(field);
    if (it == body.end() || !it->is_array())
        return unprocessable(std::string(field) + " must be a list");
    if (it->size() < min || it->size() > max) {
        std::string count =
            min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
        return unprocessable(std::string(field) + " must hold " + count + " entries");
    }
    Json out = Json::array();
    for (const auto& entry : *it) out.push_back(TAVRIN_TRY(check(entry)));
    return out;
}

// An ASIN must be exactly 10 uppercase letters or digits; lowercase is rejected, not normalised.
Result<Json> asin_entry(const Json& entry) {
    static const std::regex form("[A-Z0-9]{10}");
    if (!entry.is_string() || !std::regex_match(entry.get<std::string>(), form))
        return unprocessable("asins must be ASINs of 10 capital letters and digits");
    return entry;
}

Result<Json> asset_entry(const Json& entry) {
    if (!entry.is_string() || entry.get<std::string>().empty() ||
        entry.get<std::string>().size() > 128)
        return unprocessable("videoAssetIds must hold asset ids");
    return entry;
}

// The entry is returned with storePageUrl renamed to url. The https prefix check is
// case-sensitive.
Result<Json> subpage_entry(const Json& entry) {
    if (!entry.is_object()) return unprocessable("subpages must hold pageTitle and storePageUrl");
    auto title = TAVRIN_TRY(filled_text(entry, "pageTitle", 128));
    auto url = TAVRIN_TRY(filled_text(entry, "storePageUrl", 2048));
    if (url.rfind("https://", 0) != 0)
        return unprocessable("storePageUrl must be an https address");
    return Json{{"pageTitle", title}, {"url", url}};
}

// A pairwise comparison; the lists it receives hold at most three entries.
Result<void> no_repeats(const Json& list, const char* field) {
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (list[i] == list[j])
                return unprocessable(std::string(field) + " lists an entry twice");
    return success();
}

// The creative properties of a new version of `type`, checked as Amazon would.
Result<Json> creative_properties(const std::string& type, const Json& body) {
    Json p = Json::object();
    if (type != "video") {
        p["brandName"] = TAVRIN_TRY(filled_text(body, "brandName", k_brand_name_max));
        p["brandLogoAssetId"] = TAVRIN_TRY(filled_text(body, "brandLogoAssetID", 128));
        auto headline = TAVRIN_TRY(optional_string(body, "headlineText", k_headline_max));
        if (headline && !headline->empty()) p["headline"] = *headline;
    }
    if (type == "brandVideo" || type == "video")
        p["videoAssetIds"] = TAVRIN_TRY(text_list(body, "videoAssetIds", 1, 1, asset_entry));
    if (type == "brandVideo") p["asins"] = TAVRIN_TRY(text_list(body, "asins", 1, 3, asin_entry));
    if (type == "productCollection") {
        // A collection shows exactly three products.
        p["asins"] = TAVRIN_TRY(text_list(body, "asins", 3, 3, asin_entry));
        auto image = TAVRIN_TRY(optional_string(body, "customImageAssetID", 128));
        if (image && !image->empty()) p["customImageAssetId"] = *image;
    }
    if (type == "storeSpotlight")
        p["subpages"] = TAVRIN_TRY(text_list(body, "subpages", 3, 3, subpage_entry));
    // Duplicate ASINs are checked only after the count check, so a list of the wrong length
    // reports the count first.
    if (p.contains("asins")) TAVRIN_TRY(no_repeats(p["asins"], "asins"));
    return p;
}

// The lambda captures the type by value, so each registered route keeps its own creative type.
Handler create_version(std::string type) {
    return [type](RequestContext& ctx) -> Outcome {
        auto body = TAVRIN_TRY(parse_json_object(ctx.req));
        auto account_id = TAVRIN_TRY(required_string(body, "accountId", 64));
        auto ad_id = TAVRIN_TRY(required_string(body, "adId", 64));
        auto ad = TAVRIN_TRY(sb_ad(ctx, account_id, ad_id));
        auto properties = TAVRIN_TRY(creative_properties(type, body));
        // The returned row id is used to read back the creative id and version that
        // add_creative_version stored. The reply reports the new version as PENDING_MODERATION.
        auto row = TAVRIN_TRY(add_creative_version(*ctx.svc.db, ad.account_id, ad.id, type,
                                                   properties.dump(), ctx.svc.now_ms()));
        auto created = TAVRIN_TRY(ctx.svc.db->first<Json>(
            "SELECT creative_id, version FROM ad_sb_creatives WHERE id = ?", {row},
            [&](const Row& r) {
                return Json{{"adId", ad_id},
                            {"creativeId", r.text(0)},
                            {"creativeVersion", std::to_string(r.integer(1))},
                            {"creativeType", type},
                            {"creativeStatus", "PENDING_MODERATION"}};
            }));
        if (!created) return internal_error("the new creative version was not stored");
        return Reply::of(std::move(*created), 201);
    };
}

}  // namespace

// Listing accepts any of three read or manage scopes, while each creation route requires
// ads:creative:create.
void register_sb_creative_routes(Router& r) {
    const Scopes read{"ads:creative:read", "ads:creative:manage", "ads:campaign:read"};
    r.get("/ads/creatives/sb-ads", Access::signed_in, list_ads, read);
    r.post("/ads/creatives/list-amazon", Access::signed_in, list_versions, read);
    r.get("/ads/creatives/moderations", Access::signed_in, list_moderations, read);
    const Scopes create{"ads:creative:create"};
    r.post("/ads/creatives/brand-video", Access::signed_in, create_version("brandVideo"), create);
    r.post("/ads/creatives/product-collection", Access::signed_in,
           create_version("productCollection"), create);
    r.post("/ads/creatives/store-spotlight", Access::signed_in, create_version("storeSpotlight"),
           create);
    r.post("/ads/creatives/video", Access::signed_in, create_version("video"), create);
}

}  // namespace sandbox
