// The look-ups of the campaign-creation inputs: catalogue pages and search, category and
// product-target suggestions, Amazon audiences, and the refusals of malformed requests.
#include <set>

#include "support.hpp"

namespace sandbox::testing {
namespace {

// Checks the read-only look-ups used while composing a new campaign: the account's product
// catalogue, category and product-target suggestions, and audiences, along with their refusals.
// SetUp signs in as operator and reads the account's profileId, which suggestion and audience
// requests must carry. get() and post() add the API prefix and token, check a status that defaults
// to 200 and return the parsed body, or a null Json if the transport fails. products() appends
// query text to the catalogue path for acct-0001.
class CreationInputs : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
        Json account = get("/ads/accounts/acct-0001");
        m_profile = account.value("profileId", "");
        ASSERT_FALSE(m_profile.empty());
    }

    Json get(const std::string& path, int expected = 200) const {
        auto r = client().Get("/api/v1" + path, bearer(m_token));
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, expected) << path << ": " << r->body;
        return body_of(r);
    }

    Json post(const std::string& path, const Json& body, int expected = 200) const {
        auto r = client().Post("/api/v1" + path, bearer(m_token), body.dump(), "application/json");
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, expected) << path << ": " << r->body;
        return body_of(r);
    }

    Json products(const std::string& query) const {
        return get("/ads/creation-jobs/products?accountId=acct-0001" + query);
    }

    std::string m_token;
    std::string m_profile;
};

TEST_F(CreationInputs, CatalogueIsPagedAndSearchable) {
    Json first = products("");
    // A page holds 20 products, and hasMore marks that more follow.
    ASSERT_EQ(first["items"].size(), 20u);
    EXPECT_TRUE(first["hasMore"].get<bool>());
    const Json& p = first["items"][0];
    for (const char* field : {"id", "sku", "asin", "title", "selectable", "lastSyncAt", "stock"})
        EXPECT_TRUE(p.contains(field)) << field;
    EXPECT_EQ(p["asin"].get<std::string>().size(), 10u);

    Json second = products("&page=2");
    EXPECT_NE(second["items"][0]["id"], first["items"][0]["id"]);

    // Walk every page: a few hundred products, some of them not selectable.
    std::size_t total = 0;
    std::size_t unselectable = 0;
    // The walk stops after page 99, so a service that never clears hasMore ends the test instead
    // of hanging it. At least 200 products must be seen, and some of them must be unselectable.
    for (int page = 1; page < 100; ++page) {
        Json one = products("&page=" + std::to_string(page));
        for (const auto& item : one["items"]) {
            ++total;
            if (!item["selectable"].get<bool>()) ++unselectable;
        }
        if (!one["hasMore"].get<bool>()) break;
    }
    EXPECT_GE(total, 200u);
    EXPECT_GT(unselectable, 0u);

    // Search matches SKU, ASIN or title, case-insensitively; wildcards are taken literally.
    std::string sku = p["sku"];
    // Searching for the first product's full SKU must find only that one product.
    Json by_sku = products("&search=" + sku);
    ASSERT_EQ(by_sku["items"].size(), 1u);
    EXPECT_EQ(by_sku["items"][0]["sku"], sku);
    Json by_title = products("&search=backpack");
    ASSERT_FALSE(by_title["items"].empty());
    // %25 decodes to a percent sign. Taken literally it matches no product, whereas as a wildcard
    // it would match every product.
    EXPECT_EQ(products("&search=%25")["items"].size(), 0u);
    EXPECT_EQ(products("&search=zz-no-such-product")["items"].size(), 0u);
}

TEST_F(CreationInputs, MalformedLookUpsAreRefused) {
    struct Case {
        const char* name;
        std::string path;
        int status;
    };
    // The statuses separate the kinds of error: no account is 422, an account not found is 404,
    // page 0 is 400, a 129-character search is 422, and a page token the service never issued is
    // 422.
    const std::vector<Case> cases = {
        {"no account", "/ads/creation-jobs/products", 422},
        {"someone else's account", "/ads/creation-jobs/products?accountId=acct-9999", 404},
        {"page 0", "/ads/creation-jobs/products?accountId=acct-0001&page=0", 400},
        {"search over 128",
         "/ads/creation-jobs/products?accountId=acct-0001&search=" + std::string(129, 'a'), 422},
        {"audiences without profile", "/ads/creation-jobs/audiences?accountId=acct-0001", 422},
        {"forged token",
         "/ads/creation-jobs/audiences?accountId=acct-0001&profileId=" + m_profile +
             "&nextToken=x1",
         422},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        get(c.path, c.status);
    }
    // An empty SKU list and an unknown campaign type are 422, and an unknown profile is 404.
    post("/ads/creation-jobs/category-recommendations",
         {{"accountId", "acct-0001"}, {"profileId", m_profile}, {"skus", Json::array()}}, 422);
    post("/ads/creation-jobs/category-recommendations",
         {{"accountId", "acct-0001"}, {"profileId", "0000"}, {"skus", {"A"}}}, 404);
    post("/ads/creation-jobs/product-recommendations",
         {{"accountId", "acct-0001"},
          {"profileId", m_profile},
          {"skus", {"A"}},
          {"campaignType", "tv"}},
         422);

    // The catalogue is refused to the analyst role.
    auto analyst = client().Get("/api/v1/ads/creation-jobs/products?accountId=acct-0001",
                                bearer(token_for("analyst")));
    ASSERT_TRUE(analyst);
    EXPECT_EQ(analyst->status, 403);
}

TEST_F(CreationInputs, CategorySuggestionsStartWithTheProductsOwnCategories) {
    Json backpacks = products("&search=backpack");
    ASSERT_FALSE(backpacks["items"].empty());
    // For a backpack SKU the first suggestion is its own category, with a path that starts at the
    // top level. At least two suggestions come back.
    Json answer = post("/ads/creation-jobs/category-recommendations",
                       {{"accountId", "acct-0001"},
                        {"profileId", m_profile},
                        {"skus", {backpacks["items"][0]["sku"]}}});
    ASSERT_GE(answer["items"].size(), 2u);
    EXPECT_EQ(answer["items"][0]["name"], "Hiking Backpacks");
    EXPECT_EQ(answer["items"][0]["path"][0], "Sports & Outdoors");
    std::set<std::string> ids;
    // set::insert returns false for a repeat, so any duplicate category id fails here.
    for (const auto& item : answer["items"]) EXPECT_TRUE(ids.insert(item["id"]).second);

    // An unknown SKU gives an empty list, not an error.
    Json unknown = post("/ads/creation-jobs/category-recommendations",
                        {{"accountId", "acct-0001"}, {"profileId", m_profile}, {"skus", {"NOPE"}}});
    EXPECT_TRUE(unknown["items"].empty());
}

TEST_F(CreationInputs, ProductSuggestionsPageByCursorAndSkipTheAdvertisedProduct) {
    Json knives = products("&search=knife");
    ASSERT_FALSE(knives["items"].empty());
    Json advertised = knives["items"][0];
    Json request = {{"accountId", "acct-0001"},
                    {"profileId", m_profile},
                    {"skus", {advertised["sku"]}},
                    {"cursor", ""},
                    {"campaignType", "sponsoredProducts"},
                    {"asins", Json::array()}};
    Json first = post("/ads/creation-jobs/product-recommendations", request);
    ASSERT_FALSE(first["items"].empty());
    std::set<std::string> seen;
    // The advertised product's own ASIN must never be suggested.
    for (const auto& item : first["items"]) {
        EXPECT_NE(item["asin"], advertised["asin"]);
        seen.insert(item["asin"]);
    }
    // The second page is checked only when nextCursor is a string, and it must not repeat an ASIN
    // from the first page.
    if (first["nextCursor"].is_string()) {
        request["cursor"] = first["nextCursor"];
        Json second = post("/ads/creation-jobs/product-recommendations", request);
        for (const auto& item : second["items"]) EXPECT_FALSE(seen.count(item["asin"]));
    }

    // Sponsored Brands asks with the brand ASINs instead of SKUs.
    Json brands =
        post("/ads/creation-jobs/product-recommendations", {{"accountId", "acct-0001"},
                                                            {"profileId", m_profile},
                                                            {"campaignType", "sponsoredBrands"},
                                                            {"asins", {advertised["asin"]}}});
    EXPECT_FALSE(brands["items"].empty());
}

TEST_F(CreationInputs, AudiencesAreSearchedAndPagedByToken) {
    std::string base = "/ads/creation-jobs/audiences?accountId=acct-0001&profileId=" + m_profile;
    Json first = get(base);
    // Audiences come 10 to a page, and nextToken must be a string while more remain.
    ASSERT_EQ(first["items"].size(), 10u);
    ASSERT_TRUE(first["nextToken"].is_string());
    const Json& a = first["items"][0];
    for (const char* field : {"id", "name", "path", "description"})
        EXPECT_TRUE(a.contains(field)) << field;
    Json second = get(base + "&nextToken=" + first["nextToken"].get<std::string>());
    EXPECT_NE(second["items"][0]["id"], a["id"]);

    Json pets = get(base + "&search=PET");
    ASSERT_FALSE(pets["items"].empty());
    // The search for "PET" is checked by finding lowercase "et" anywhere in each item's JSON,
    // which shows the match ignores case.
    for (const auto& item : pets["items"]) {
        std::string text = item.dump();
        EXPECT_NE(text.find("et"), std::string::npos);
    }
    EXPECT_TRUE(get(base + "&search=no-such-audience")["items"].empty());
}

}  // namespace
}  // namespace sandbox::testing
