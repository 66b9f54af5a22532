// Sponsored Brands creatives over HTTP: the SB ads of an account, their creative versions by type
// and page, new versions with Amazon's checks, and the review that decides them.
#include "support.hpp"

namespace sandbox::testing {
namespace {

// `base` with the fields of `extra` added.
Json with(Json base, const Json& extra) {
    // The fields of `extra` overwrite any of the same name in `base`. `base` is taken by value, so
    // the caller's object stays as it was.
    base.update(extra);
    return base;
}

// Each test starts from a fresh service, signs in as operator and takes the first Sponsored Brands
// ad of acct-0001. That ad is the default target of every creative request the test sends.
class SbCreatives : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
        auto ads =
            client().Get("/api/v1/ads/creatives/sb-ads?accountId=acct-0001", bearer(m_token));
        ASSERT_TRUE(ads);
        ASSERT_EQ(ads->status, 200) << ads->body;
        Json list = body_of(ads);
        // Two seeded ads are required, but only the first one is used as the default target.
        ASSERT_GE(list.size(), 2u);
        m_ad = list[0]["adId"].get<std::string>();
    }

    // `accountId` and `adId` are filled in only when the body lacks them. This lets a case send an
    // unknown `adId` and check the not-found message.
    httplib::Result post(const std::string& path, Json body) const {
        if (!body.contains("accountId")) body["accountId"] = "acct-0001";
        if (!body.contains("adId")) body["adId"] = m_ad;
        return client().Post("/api/v1/ads/creatives/" + path, bearer(m_token), body.dump(),
                             "application/json");
    }

    // Lists the creative versions of one type through list-amazon for the fixture's ad. `extra`
    // merges in paging fields such as `maxResults` and `nextToken`. When the request fails
    // outright, a failure is recorded and an empty Json is returned so the test can go on.
    Json versions(const std::string& type, const Json& extra = Json::object()) const {
        Json body{{"creativeTypeFilter", {{"include", {type}}}}};
        body.update(extra);
        auto r = post("list-amazon", body);
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, 200) << r->body;
        return body_of(r);
    }

    // Reads the review history of the fixture's ad. Each record carries a status and, once
    // rejected, the reasons.
    Json moderations() const {
        auto r = client().Get("/api/v1/ads/creatives/moderations?accountId=acct-0001&adId=" + m_ad,
                              bearer(m_token));
        EXPECT_TRUE(r);
        return body_of(r);
    }

    std::string m_token;
    std::string m_ad;
};

TEST_F(SbCreatives, SeededVersionsCarryTheirReviewAndPageByToken) {
    Json brand = versions("brandVideo");
    // The seeded brandVideo creative has exactly two versions. With no `maxResults`, both fit on
    // one page, so no `nextToken` comes back.
    ASSERT_EQ(brand["creatives"].size(), 2u);
    // Newest first: the second version awaits review, the first was refused.
    EXPECT_EQ(brand["creatives"][0]["creativeStatus"], "PENDING_MODERATION");
    EXPECT_EQ(brand["creatives"][1]["creativeStatus"], "REJECTED_BY_MODERATION");
    EXPECT_EQ(brand["creatives"][1]["moderationStatus"], "rejected");
    EXPECT_EQ(brand["creatives"][1]["creativeVersion"], "1");
    EXPECT_FALSE(brand.contains("nextToken"));

    // There are two seeded productCollection versions and one per page. The first page holds one
    // version plus a token, and the second page holds the other version and no token.
    Json first = versions("productCollection", {{"maxResults", 1}});
    ASSERT_EQ(first["creatives"].size(), 1u);
    ASSERT_TRUE(first.contains("nextToken"));
    Json second =
        versions("productCollection", {{"maxResults", 1}, {"nextToken", first["nextToken"]}});
    ASSERT_EQ(second["creatives"].size(), 1u);
    EXPECT_NE(first["creatives"][0]["creativeVersion"], second["creatives"][0]["creativeVersion"]);
    EXPECT_FALSE(second.contains("nextToken"));

    Json history = moderations();
    bool reasoned = false;
    // `reasoned` is overwritten on each rejected record, so the last rejected record in the
    // history must give a message mentioning a superlative.
    for (const auto& record : history["creativeModerations"]) {
        if (record.value("moderationStatus", "") == "rejected") {
            reasoned = record["reasons"][0]["message"].get<std::string>().find("superlative") !=
                       std::string::npos;
        }
    }
    EXPECT_TRUE(reasoned) << history.dump();
}

TEST_F(SbCreatives, RefusesWhatAmazonWouldRefuse) {
    Json logo{{"brandName", "Tavrin"}, {"brandLogoAssetID", "logo-1"}};
    auto page = [](int n) {
        return Json{{"pageTitle", "Page " + std::to_string(n)},
                    {"storePageUrl", "https://www.amazon.com/stores/page/" + std::to_string(n)}};
    };
    struct Case {
        const char* path;
        Json body;
        const char* message;
    };
    // Each case pairs a body with the exact error message expected. Building on `logo` keeps the
    // brand fields valid, so only the listed fault is tested. The unknown-ad case overrides the
    // fixture's `adId`.
    const Case cases[] = {
        {"product-collection", with(logo, {{"asins", {"B000000001"}}}),
         "asins must hold 3 entries"},
        {"product-collection", with(logo, {{"asins", {"B000000001", "B000000001", "B000000002"}}}),
         "asins lists an entry twice"},
        {"brand-video", with(logo, {{"asins", {"B000000001"}}}), "videoAssetIds must be a list"},
        {"store-spotlight", with(logo, {{"subpages", {page(1), page(2)}}}),
         "subpages must hold 3 entries"},
        {"video", Json::object(), "videoAssetIds must be a list"},
        {"video",
         {{"videoAssetIds", {"v1"}}, {"adId", "999999999999999"}},
         "no Sponsored Brands ad 999999999999999 in this account"},
        {"brand-video", {{"brandName", "  "}}, "brandName is required"},
    };
    for (const auto& c : cases) {
        auto r = post(c.path, c.body);
        ASSERT_TRUE(r);
        EXPECT_GE(r->status, 400) << c.path << " " << c.body.dump();
        EXPECT_EQ(message_of(r), c.message) << c.path << " " << c.body.dump();
    }
    // None of the refused video requests may leave a version behind.
    EXPECT_TRUE(versions("video")["creatives"].empty());
}

TEST_F(SbCreatives, ANewVersionWaitsForReviewAndIsDecidedLater) {
    Json logo{{"brandName", "Tavrin"}, {"brandLogoAssetID", "logo-1"}};
    auto fine = post("product-collection",
                     with(logo, {{"headlineText", "Sleep well"},
                                 {"asins", {"B000000001", "B000000002", "B000000003"}}}));
    ASSERT_TRUE(fine);
    ASSERT_EQ(fine->status, 201) << fine->body;
    // The product collection already has two seeded versions, so the new one is numbered 3.
    EXPECT_EQ(body_of(fine)["creativeVersion"], "3");
    // A headline with a superlative is still accepted on creation with 201. It is refused only
    // later, when the review decides.
    auto boast = post("brand-video", with(logo, {{"headlineText", "The BEST pillow"},
                                                 {"videoAssetIds", {"v1"}},
                                                 {"asins", {"B000000001"}}}));
    ASSERT_TRUE(boast);
    ASSERT_EQ(boast->status, 201) << boast->body;

    EXPECT_EQ(versions("productCollection")["creatives"][0]["creativeStatus"],
              "PENDING_MODERATION");
    // Advancing the sandbox clock by 16 minutes lets the pending review reach its decision. Entry
    // 0 is the newest version, the one just created.
    ASSERT_TRUE(control("/clock/advance", {{"ms", 16 * 60 * 1000}}));
    EXPECT_EQ(versions("productCollection")["creatives"][0]["creativeStatus"],
              "APPROVED_BY_MODERATION");
    Json video = versions("brandVideo")["creatives"][0];
    EXPECT_EQ(video["creativeStatus"], "REJECTED_BY_MODERATION");
    // The refused version keeps the headline exactly as it was sent.
    EXPECT_EQ(video["creativeProperties"]["headline"], "The BEST pillow");
}

}  // namespace
}  // namespace sandbox::testing
