// Look-ups behind the campaign-creation inputs: the account's shop catalogue, category and
// product-target suggestions for chosen products, and Amazon's standard audiences.
#include <algorithm>
#include <set>

#include "sandbox/ads_model.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/catalog.hpp"
#include "sandbox/routes.hpp"

namespace sandbox {
namespace {

// Catalogue pages hold 20 rows; list_products asks the database for 21 so the extra row can signal
// another page without a count query.
constexpr std::int64_t k_catalog_page = 20;
// Page size for the cursor that product_recommendations hands out and reads back through
// token_offset.
constexpr std::int64_t k_suggestion_page = 20;
// Page size for list_audiences, which pages the filtered audience list in memory rather than in
// SQL.
constexpr std::size_t k_audience_page = 10;
// The 128 in search_param's error text repeats this value, so change both together.
constexpr std::size_t k_search_max = 128;
// string_list applies this limit to both skus and asins, and its error text repeats the 100.
constexpr std::size_t k_max_products = 100;

// Creating campaigns and adding ads or targets all read these look-ups.
const Scopes k_creation_scopes{"ads:campaign:manage", "ads:ad-group:create", "ads:ad:create",
                               "ads:product-target:create"};

// Missing, empty and unknown account ids are all refused. An id that exists under another
// organisation gets the same not-found reply as one that does not exist at all.
Result<std::string> account_of(RequestContext& ctx, const std::optional<std::string>& account_id) {
    if (!account_id || account_id->empty()) return unprocessable("accountId is required");
    auto owned = TAVRIN_TRY(
        ctx.svc.db->scalar("SELECT COUNT(*) FROM ad_accounts WHERE org_id = ? AND id = ?",
                           {ctx.user().org_id, *account_id}));
    if (owned == 0) return not_found("no ad account " + *account_id);
    return *account_id;
}

// Call this only after account_of, because it checks the profile against an account id that is
// already known to belong to the caller's organisation.
Result<void> check_profile(RequestContext& ctx, const std::string& account_id,
                           const std::optional<std::string>& profile_id) {
    if (!profile_id || profile_id->empty()) return unprocessable("profileId is required");
    auto known = TAVRIN_TRY(
        ctx.svc.db->scalar("SELECT COUNT(*) FROM profiles WHERE account_id = ? AND id = ?",
                           {account_id, *profile_id}));
    if (known == 0) return not_found("no profile " + *profile_id + " for this ad account");
    return success();
}

// An absent search becomes the empty string, which callers treat as no filter. The length is
// counted in bytes, so multi-byte characters use up more than one of the 128.
Result<std::string> search_param(const httplib::Request& req) {
    auto search = query(req, "search").value_or("");
    if (search.size() > k_search_max) return unprocessable("search must be at most 128 characters");
    return search;
}

// A list of strings in the body (each non-blank, at most 100), absent meaning none.
Result<std::vector<std::string>> string_list(const Json& body, const char* field) {
    std::vector<std::string> out;
    // Both a missing field and a JSON null give an empty list. Callers decide whether an empty
    // list is acceptable.
    if (!body.contains(field) || body[field].is_null()) return out;
    const auto& list = body[field];
    if (!list.is_array()) return unprocessable(std::string(field) + " must be a list of texts");
    if (list.size() > k_max_products)
        return unprocessable(std::string(field) + " holds at most 100 entries");
    for (const auto& item : list) {
        // Each entry must be 1 to 64 bytes long. Duplicates are kept and passed on to callers.
        if (!item.is_string() || item.get<std::string>().empty() ||
            item.get<std::string>().size() > 64)
            return unprocessable(std::string(field) + " must hold texts of 1 to 64 characters");
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Paging tokens are "p" and an offset; anything else is refused rather than read as page one.
Result<std::size_t> token_offset(const std::string& token, const char* field) {
    // An empty token means the first page, at offset 0.
    if (token.empty()) return std::size_t{0};
    // Only "p" followed by 1 to 7 digits passes, so the largest offset is 9999999 and it fits
    // stoul. For example, "p20" gives offset 20, while "20" or "p" is refused.
    if (token.size() < 2 || token.size() > 8 || token[0] != 'p' ||
        !std::all_of(token.begin() + 1, token.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return unprocessable(std::string(field) + " is not a token this service issued");
    return static_cast<std::size_t>(std::stoul(token.substr(1)));
}

std::string like_pattern(const std::string& search) {
    std::string out = "%";
    for (char c : search) {
        if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('%');
    return out;
}

Outcome list_products(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_of(ctx, query(ctx.req, "accountId")));
    auto search = TAVRIN_TRY(search_param(ctx.req));
    // The page is bounded to 1..100000 and defaults to 1; page 3 reads from offset 40.
    auto page = TAVRIN_TRY(query_integer(ctx.req, "page", 1, 100000)).value_or(1);
    Json items = Json::array();
    std::int64_t seen = 0;
    // The numbered parameters let ?3 be reused for all three LIKE tests, and when ?2 is empty the
    // filter is skipped.
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT id, sku, asin, title, image_url, status, stock, price_micros, last_sync_at "
        "FROM catalog_products WHERE account_id = ?1 AND (?2 = '' OR sku LIKE ?3 ESCAPE '\\' "
        "OR asin LIKE ?3 ESCAPE '\\' OR title LIKE ?3 ESCAPE '\\') ORDER BY position "
        "LIMIT ?4 OFFSET ?5",
        {account, search, like_pattern(search), k_catalog_page + 1, (page - 1) * k_catalog_page},
        [&](const Row& r) {
            // The 21st row is only counted, not emitted; it is what makes hasMore true.
            if (++seen > k_catalog_page) return;
            // A product is selectable only when its status is "active" and its stock is above
            // zero.
            bool active = r.text(5) == "active";
            Json p{{"id", r.text(0)},
                   {"sku", r.text(1)},
                   {"asin", r.text(2)},
                   {"title", r.text(3)},
                   {"imageUrl", r.is_null(4) ? Json(nullptr) : Json(r.text(4))},
                   {"status", r.text(5)},
                   {"stock", r.integer(6)},
                   {"price", static_cast<double>(r.integer(7)) / 1e6},
                   {"selectable", active && r.integer(6) > 0},
                   {"lastSyncAt", iso8601(r.integer(8))}};
            items.push_back(std::move(p));
        }));
    return Reply::of({{"items", std::move(items)}, {"hasMore", seen > k_catalog_page}});
}

// Categories of the given SKUs (or ASINs), most common first.
Result<std::vector<std::string>> categories_of(RequestContext& ctx, const std::string& account,
                                               const std::vector<std::string>& values,
                                               const char* column) {
    // Pairs of category and hit count, kept in the order each category was first seen. A linear
    // search is enough for the at most 100 values.
    std::vector<std::pair<std::string, int>> counted;
    for (const auto& value : values) {
        // One lookup per value, taking the first matching row. Values with no catalogue product
        // are skipped, and duplicate values are counted again each time.
        auto category = TAVRIN_TRY(ctx.svc.db->first<std::string>(
            std::string("SELECT category_id FROM catalog_products WHERE account_id = ? AND ") +
                column + " = ?",
            {account, value}, [](const Row& r) { return r.text(0); }));
        if (!category) continue;
        auto it = std::find_if(counted.begin(), counted.end(),
                               [&](const auto& c) { return c.first == *category; });
        if (it == counted.end())
            counted.emplace_back(*category, 1);
        else
            ++it->second;
    }
    // The stable sort keeps ties in first-seen order. For example, values in categories A, B, B
    // give B (2) and then A (1).
    std::stable_sort(counted.begin(), counted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> out;
    for (const auto& c : counted) out.push_back(c.first);
    return out;
}

// Returns a pointer into the catalogue returned by catalog_categories(), or nullptr for an id that
// is not in it. Callers skip nullptr.
const CatalogCategory* category_by_id(const std::string& id) {
    for (const auto& c : catalog_categories())
        if (id == c.id) return &c;
    return nullptr;
}

// The path is turned into a JSON array of names, kept in stored order.
Json category_json(const CatalogCategory& c) {
    Json path = Json::array();
    for (const char* name : c.path) path.push_back(name);
    return {{"id", c.id}, {"name", c.name}, {"path", std::move(path)}};
}

Outcome category_recommendations(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto account_id = TAVRIN_TRY(optional_string(body, "accountId"));
    auto account = TAVRIN_TRY(account_of(ctx, account_id));
    auto profile_id = TAVRIN_TRY(optional_string(body, "profileId"));
    TAVRIN_TRY(check_profile(ctx, account, profile_id));
    auto skus = TAVRIN_TRY(string_list(body, "skus"));
    // Unlike the absent case in string_list, an empty list is an error here.
    if (skus.empty()) return unprocessable("skus must name at least one advertised SKU");
    auto own = TAVRIN_TRY(categories_of(ctx, account, skus, "sku"));
    // The products' own categories first, then the neighbours under the same top level.
    Json items = Json::array();
    // Shared by both passes, so each category appears once in the reply.
    std::set<std::string> listed;
    for (const auto& id : own) {
        if (const auto* c = category_by_id(id); c && listed.insert(id).second)
            items.push_back(category_json(*c));
    }
    // The second pass adds every catalogue category whose first path element matches an own
    // category's, in catalogue order. It relies on every category having at least one path entry.
    for (const auto& id : own) {
        const auto* mine = category_by_id(id);
        if (!mine) continue;
        for (const auto& c : catalog_categories()) {
            if (std::string(c.path.front()) == mine->path.front() && listed.insert(c.id).second)
                items.push_back(category_json(c));
        }
    }
    return Reply::of({{"items", std::move(items)}});
}

Outcome product_recommendations(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto account_id = TAVRIN_TRY(optional_string(body, "accountId"));
    auto account = TAVRIN_TRY(account_of(ctx, account_id));
    auto profile_id = TAVRIN_TRY(optional_string(body, "profileId"));
    TAVRIN_TRY(check_profile(ctx, account, profile_id));
    // A missing campaignType means sponsoredProducts.
    auto type = TAVRIN_TRY(optional_string(body, "campaignType")).value_or("sponsoredProducts");
    if (!parse_ad_type(type))
        return unprocessable(
            "campaignType must be sponsoredProducts, sponsoredBrands or sponsoredDisplay");
    auto skus = TAVRIN_TRY(string_list(body, "skus"));
    auto asins = TAVRIN_TRY(string_list(body, "asins"));
    // Sponsored Brands requests are keyed by ASIN; the other types are keyed by SKU.
    bool brands = type == "sponsoredBrands";
    if (brands ? asins.empty() : skus.empty())
        return unprocessable(brands ? "asins must name the brand's advertised ASINs"
                                    : "skus must name at least one advertised SKU");
    auto cursor_text = TAVRIN_TRY(optional_string(body, "cursor"));
    auto cursor = TAVRIN_TRY(token_offset(cursor_text.value_or(""), "cursor"));
    auto categories =
        TAVRIN_TRY(categories_of(ctx, account, brands ? asins : skus, brands ? "asin" : "sku"));
    // Suggestions are the other live products of the same categories; the advertised ones are
    // not suggested as their own targets.
    std::set<std::string> advertised(asins.begin(), asins.end());
    // Advertised SKUs are mapped to their ASINs, so the exclusion set holds ASINs in both modes.
    // SKUs with no product are simply not excluded.
    for (const auto& sku : skus) {
        auto asin = TAVRIN_TRY(ctx.svc.db->first<std::string>(
            "SELECT asin FROM catalog_products WHERE account_id = ? AND sku = ?", {account, sku},
            [](const Row& r) { return r.text(0); }));
        if (asin) advertised.insert(*asin);
    }
    static constexpr std::array<const char*, 4> k_themes = {
        "Similar items", "Frequently viewed together", "Complements", "Top sellers in category"};
    // Every suggestion from every category is gathered first, and the cursor slice is cut
    // afterwards.
    std::vector<Json> all;
    for (const auto& category : categories) {
        TAVRIN_TRY(ctx.svc.db->each(
            "SELECT asin, position FROM catalog_products WHERE account_id = ? AND category_id = ? "
            "AND status = 'active' ORDER BY position",
            {account, category}, [&](const Row& r) {
                auto asin = r.text(0);
                if (advertised.count(asin)) return;
                // Themes come from the catalogue position. For example, position 3 gives "Top
                // sellers in category" plus "Similar items", because 3 is divisible by 3, while
                // positions 0, 7, 14 and so on end up with no themes.
                auto position = static_cast<std::size_t>(r.integer(1));
                Json themes = Json::array();
                themes.push_back(k_themes[position % k_themes.size()]);
                if (position % 3 == 0) themes.push_back(k_themes[(position + 1) % k_themes.size()]);
                if (position % 7 == 0) themes = Json::array();
                all.push_back({{"asin", asin}, {"themes", std::move(themes)}});
            }));
    }
    Json items = Json::array();
    // For example, with 45 suggestions and cursor "p20", items 20 to 39 are returned.
    for (std::size_t i = cursor; i < all.size() && i < cursor + k_suggestion_page; ++i)
        items.push_back(all[i]);
    // nextCursor is set only while suggestions remain. In the example above it is "p40", and from
    // "p40" the next page is null.
    std::size_t next = cursor + k_suggestion_page;
    return Reply::of(
        {{"items", std::move(items)},
         {"nextCursor", next < all.size() ? Json("p" + std::to_string(next)) : Json(nullptr)}});
}

// Both strings are lowered byte by byte with std::tolower. Under the default C locale only ASCII
// letters fold, so non-ASCII text must match exactly.
bool contains_folded(const std::string& text, const std::string& needle) {
    auto fold = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    return fold(text).find(fold(needle)) != std::string::npos;
}

Outcome list_audiences(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_of(ctx, query(ctx.req, "accountId")));
    // The profile must belong to the account, even though the standard audiences do not depend on
    // either.
    TAVRIN_TRY(check_profile(ctx, account, query(ctx.req, "profileId")));
    auto search = TAVRIN_TRY(search_param(ctx.req));
    auto offset = TAVRIN_TRY(token_offset(query(ctx.req, "nextToken").value_or(""), "nextToken"));
    std::vector<const StandardAudience*> matching;
    // An audience matches when the search appears in its name, its description or any element of
    // its path. An empty search matches every audience.
    for (const auto& a : standard_audiences()) {
        bool hit = search.empty() || contains_folded(a.name, search) ||
                   contains_folded(a.description, search) ||
                   std::any_of(a.path.begin(), a.path.end(),
                               [&](const std::string& p) { return contains_folded(p, search); });
        if (hit) matching.push_back(&a);
    }
    Json items = Json::array();
    // The audiences are paged from the offset in steps of 10. An offset past the end gives an
    // empty page.
    for (std::size_t i = offset; i < matching.size() && i < offset + k_audience_page; ++i) {
        const auto& a = *matching[i];
        items.push_back(
            {{"id", a.id}, {"name", a.name}, {"path", a.path}, {"description", a.description}});
    }
    // nextToken uses the same "p" format that token_offset accepts, and it is null on the last
    // page.
    std::size_t next = offset + k_audience_page;
    return Reply::of(
        {{"items", std::move(items)},
         {"nextToken", next < matching.size() ? Json("p" + std::to_string(next)) : Json(nullptr)}});
}

}  // namespace

// All four look-ups need a signed-in caller and share the campaign-creation scopes.
void register_creation_input_routes(Router& r) {
    r.get("/ads/creation-jobs/products", Access::signed_in, list_products, k_creation_scopes);
    r.post("/ads/creation-jobs/category-recommendations", Access::signed_in,
           category_recommendations, k_creation_scopes);
    r.post("/ads/creation-jobs/product-recommendations", Access::signed_in, product_recommendations,
           k_creation_scopes);
    r.get("/ads/creation-jobs/audiences", Access::signed_in, list_audiences, k_creation_scopes);
}

}  // namespace sandbox
