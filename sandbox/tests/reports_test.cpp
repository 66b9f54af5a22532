// The campaign chart and the report rows by kind and dimension: they split the same facts the
// campaign's own figures sum, page as asked, and refuse malformed queries in words.
#include "support.hpp"

namespace sandbox::testing {
namespace {

// The campaign and chart routes take from/to, while the report routes take accountId with
// startDate/endDate. Both cover the same thirty days with a 7-day attribution window.
constexpr const char* k_range = "from=2026-11-01&to=2026-11-30&attributionWindow=7d";
constexpr const char* k_report_range =
    "accountId=acct-0001&startDate=2026-11-01&endDate=2026-11-30&attributionWindow=7d";

class ReportEndpoints : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
    }

    httplib::Result fetch(const std::string& path) const {
        return client().Get("/api/v1" + path, bearer(m_token));
    }

    // Returns the parsed body, or a null Json if there was no response. A non-200 status is
    // recorded but its body is still returned.
    Json get(const std::string& path) const {
        auto r = fetch(path);
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, 200) << path << ": " << r->body;
        return body_of(r);
    }

    // An enabled SP campaign of the first account with its figures over the test range.
    Json busy_campaign() const {
        Json list = get(std::string("/ads/campaigns?accountId=acct-0001&campaignType="
                                    "sponsoredProducts&state=enabled&") +
                        k_range);
        // Takes the first listed campaign with positive spend, so the sums compared against it are
        // non-zero.
        for (const auto& c : list) {
            if (c["metrics"]["spend"].get<double>() > 0) return c;
        }
        ADD_FAILURE() << "no SP campaign with spend";
        return Json();
    }

    // Adds up one numeric field over all rows. The tests use it to check that report splits match
    // a campaign's own totals.
    static double sum_of(const Json& rows, const char* field) {
        double total = 0;
        for (const auto& r : rows) total += r[field].get<double>();
        return total;
    }

    std::string m_token;
};

TEST_F(ReportEndpoints, ChartHasOnePointPerDayAddingUpToTheCampaign) {
    Json c = busy_campaign();
    Json points = get("/ads/campaigns/" + c["id"].get<std::string>() + "/chart?" + k_range);
    // Thirty points for thirty days, both ends included, with the first and last dates matching
    // the range.
    ASSERT_EQ(points.size(), 30u);
    EXPECT_EQ(points.front()["date"], "2026-11-01");
    EXPECT_EQ(points.back()["date"], "2026-11-30");
    double sales = 0;
    for (const auto& p : points) {
        // Sales may be null on some days, so only the numeric values are added.
        if (!p["sales"].is_null()) sales += p["sales"].get<double>();
    }
    // Daily spend and sales must each sum to the campaign's figures within 0.31.
    EXPECT_NEAR(sum_of(points, "spend"), c["metrics"]["spend"].get<double>(), 0.31);
    EXPECT_NEAR(sales, c["metrics"]["sales"].get<double>(), 0.31);
}

TEST_F(ReportEndpoints, AdGroupAndPlacementRowsSplitTheCampaign) {
    Json c = busy_campaign();
    std::string id = c["id"];
    Json groups = get("/ads/ad-groups?accountId=acct-0001&campaignId=" + id);
    std::set<std::string> group_ids;
    for (const auto& g : groups) group_ids.insert(g["id"].get<std::string>());

    Json by_group = get(std::string("/ads/reports?") + k_report_range +
                        "&reportKind=sp_adgroups&dimension=adGroup&granularity=total&limit=1000&"
                        "campaignId=" +
                        id);
    ASSERT_FALSE(by_group.empty());
    for (const auto& r : by_group) {
        // Every ad-group row's dimension must be one of this campaign's ad group ids. With total
        // granularity, every row has a null date.
        EXPECT_TRUE(group_ids.count(r["dimension"].get<std::string>())) << r.dump();
        EXPECT_EQ(r["reportKind"], "sp_adgroups");
        EXPECT_TRUE(r["date"].is_null());
    }
    EXPECT_NEAR(sum_of(by_group, "spend"), c["metrics"]["spend"].get<double>(), 0.05);

    Json by_placement = get(std::string("/ads/reports?") + k_report_range +
                            "&reportKind=sp_placement&dimension=placement&granularity=total&"
                            "campaignId=" +
                            id);
    ASSERT_FALSE(by_placement.empty());
    // At most three placement rows, each with a name and with cost equal to spend. Both spend and
    // sales must add up to the campaign's figures.
    EXPECT_LE(by_placement.size(), 3u);
    for (const auto& r : by_placement) {
        EXPECT_FALSE(r["placementName"].get<std::string>().empty());
        EXPECT_EQ(r["cost"], r["spend"]);
    }
    EXPECT_NEAR(sum_of(by_placement, "spend"), c["metrics"]["spend"].get<double>(), 0.05);
    EXPECT_NEAR(sum_of(by_placement, "sales"), c["metrics"]["sales"].get<double>(), 0.05);
}

// Every whole-campaign split of a kind adds up to the campaign list of its ad type, whatever the
// dimension the user picked; keyword and target rows split only their own leaves.
TEST_F(ReportEndpoints, SplitsAddUpToTheCampaignList) {
    // Each pair of ad type and report kind is checked with the dimension chosen for it, including
    // keywords split by placement. The tolerance grows with the row count at 0.006 per row plus
    // 0.05, so 200 rows may differ from the campaign total by up to 1.25.
    struct Case {
        const char* type;
        const char* kind;
        const char* dimension;
    };
    const Case cases[] = {
        {"sponsoredProducts", "sp_campaigns", "campaign"},
        {"sponsoredProducts", "sp_advertised_product", "product"},
        {"sponsoredProducts", "sp_search_term", "searchTerm"},
        {"sponsoredProducts", "sp_keywords", "placement"},
        {"sponsoredBrands", "sb_campaigns", "campaign"},
        {"sponsoredDisplay", "sd_adgroups", "adGroup"},
    };
    for (const auto& c : cases) {
        Json list = get(std::string("/ads/campaigns?accountId=acct-0001&limit=1000&campaignType=") +
                        c.type + "&" + k_range);
        double spend = 0;
        for (const auto& campaign : list) spend += campaign["metrics"]["spend"].get<double>();
        Json rows = get(std::string("/ads/reports?") + k_report_range + "&reportKind=" + c.kind +
                        "&dimension=" + c.dimension + "&granularity=total&limit=1000");
        ASSERT_FALSE(rows.empty()) << c.kind;
        EXPECT_NEAR(sum_of(rows, "spend"), spend, 0.006 * static_cast<double>(rows.size()) + 0.05)
            << c.kind << " by " << c.dimension;
        EXPECT_EQ(rows[0]["reportKind"], c.kind);
    }
    // Without a dimension parameter, every keyword row still names its leaf as a string.
    Json keywords = get(std::string("/ads/reports?") + k_report_range +
                        "&reportKind=sp_keywords&granularity=total&limit=1000");
    ASSERT_FALSE(keywords.empty());
    for (const auto& r : keywords) EXPECT_TRUE(r["dimension"].is_string()) << r.dump();
}

// A product query keeps the ad groups advertising the product; purchased-product rows carry
// conversions only.
TEST_F(ReportEndpoints, ProductQueriesAndPurchasedProducts) {
    std::string base = std::string("/ads/reports?") + k_report_range + "&granularity=total";
    Json products = get(base + "&reportKind=sp_advertised_product&limit=1000");
    ASSERT_GT(products.size(), 1u);
    std::string asin;
    // Keeps the last product row whose dimension is a string and uses it as the asin filter.
    for (const auto& r : products) {
        if (r["dimension"].is_string()) asin = r["dimension"];
    }
    ASSERT_FALSE(asin.empty());
    Json one = get(base + "&reportKind=sp_advertised_product&asin=" + asin);
    ASSERT_FALSE(one.empty());
    // Filtering to one asin must lower total spend and still include a row for that asin. An
    // unknown asin must give an empty list.
    EXPECT_LT(sum_of(one, "spend"), sum_of(products, "spend"));
    bool found = false;
    for (const auto& r : one) found = found || r["dimension"] == asin;
    EXPECT_TRUE(found) << one.dump();
    EXPECT_TRUE(get(base + "&reportKind=sp_advertised_product&asin=B000NOSUCH").empty());

    Json purchased = get(base + "&reportKind=sp_purchased_product");
    ASSERT_FALSE(purchased.empty());
    // Only the first purchased-product row is checked: impressions, spend and acos must be null,
    // and orders must be a number.
    EXPECT_TRUE(purchased[0]["impressions"].is_null());
    EXPECT_TRUE(purchased[0]["spend"].is_null());
    EXPECT_TRUE(purchased[0]["acos"].is_null());
    EXPECT_TRUE(purchased[0]["orders"].is_number());
}

TEST_F(ReportEndpoints, PagesAreSlicesOfTheWholeReport) {
    std::string base = std::string("/ads/reports?") + k_report_range +
                       "&reportKind=sp_adgroups&dimension=adGroup&granularity=daily";
    Json all = get(base + "&limit=1000");
    // More than three daily rows are needed so the two-row page at offset 1 fits inside the whole
    // report. An offset equal to the row count must give an empty page.
    ASSERT_GT(all.size(), 3u);
    EXPECT_FALSE(all[0]["date"].is_null());
    Json page = get(base + "&limit=2&offset=1");
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0], all[1]);
    EXPECT_EQ(page[1], all[2]);
    EXPECT_TRUE(get(base + "&limit=10&offset=" + std::to_string(all.size())).empty());
}

TEST_F(ReportEndpoints, MalformedQueriesAreRefusedInWords) {
    struct Case {
        std::string path;
        int status;
        const char* words;
    };
    std::string ok = std::string("/ads/reports?") + k_report_range;
    // Built from a real campaign id, so in the chart case only the `from` value is wrong.
    std::string chart = "/ads/campaigns/" + busy_campaign()["id"].get<std::string>() + "/chart";
    const Case cases[] = {
        {"/ads/reports?reportKind=sp_adgroups", 422, "accountId is required"},
        {ok, 422, "reportKind is required"},
        {ok + "&reportKind=sp_everything", 422, "not available"},
        {ok + "&reportKind=sp_adgroups&dimension=adgroup", 422, "dimension must be"},
        {ok + "&reportKind=sp_adgroups&granularity=hourly", 422, "granularity"},
        {ok + "&reportKind=sp_adgroups&limit=0", 422, "limit"},
        {ok + "&reportKind=sp_adgroups&limit=1001", 422, "limit"},
        {ok + "&reportKind=sp_adgroups&limit=12abc", 422, "limit"},
        {ok + "&reportKind=sp_adgroups&offset=-1", 422, "offset"},
        {ok + "&reportKind=sp_adgroups&campaignId=nope", 422, "campaignId"},
        {"/ads/reports?accountId=acct-0001&reportKind=sp_adgroups&startDate=11/01/2026", 422,
         "startDate"},
        {"/ads/reports?accountId=acct-0001&reportKind=sp_adgroups&startDate=2026-11-05&"
         "endDate=2026-11-01",
         422, "startDate must not be after endDate"},
        {"/ads/reports?accountId=acct-9999&reportKind=sp_adgroups", 404, "acct-9999"},
        {"/ads/campaigns/cmp-999999/chart", 404, "cmp-999999"},
        {chart + "?from=yesterday", 422, "from"},
    };
    // Each malformed query must get its status and a message containing the expected words.
    for (const auto& c : cases) {
        auto r = fetch(c.path);
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, c.status) << c.path << ": " << r->body;
        EXPECT_NE(message_of(r).find(c.words), std::string::npos) << c.path << ": " << r->body;
    }
}

}  // namespace
}  // namespace sandbox::testing
