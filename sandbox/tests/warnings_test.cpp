// Metric diagnostics: thresholds kept per dimension and basis, reminder rules, warnings summed from
// the fact table, top performers and the series of one SKU.
#include "support.hpp"

namespace sandbox::testing {
namespace {

class Warnings : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
    }

    // GET and DELETE send no body, and any other method posts the body as JSON. An empty token
    // means the operator's token, and the status is checked against expected.
    Json call(const std::string& method, const std::string& path, const Json& body = Json(),
              int expected = 200, const std::string& token = "") const {
        auto c = client();
        std::string url = "/api/v1" + path;
        const auto& who = token.empty() ? m_token : token;
        auto r = method == "GET"      ? c.Get(url, bearer(who))
                 : method == "DELETE" ? c.Delete(url, bearer(who))
                                      : c.Post(url, bearer(who), body.dump(), "application/json");
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, expected)
            << method << " " << path << " " << body.dump() << ": " << r->body;
        return body_of(r);
    }

    // The first account's profile, seller, marketplace and one SP campaign with a SKU advertised.
    struct Demo {
        std::string profile;
        std::string seller;
        std::string marketplace;
        std::string campaign;
        std::string sku;
    };
    // The fields are filled from acct-0001 and its first product ad with a string sku. Any field
    // stays empty if the account has no such ad.
    Demo demo() const {
        Demo d;
        Json account = call("GET", "/ads/accounts/acct-0001");
        d.profile = account.value("profileId", "");
        d.seller = account.value("sellerId", "");
        d.marketplace = account.value("marketplaceId", "");
        for (const Json& ad : call("GET", "/ads/product-ads?accountId=acct-0001")) {
            // Ads without a string sku are skipped, because the SKU series test needs one.
            if (!ad["sku"].is_string()) continue;
            d.sku = ad["sku"];
            d.campaign = ad.value("campaignId", "");
            break;
        }
        return d;
    }

    Json reminder(const Demo& d) const {
        // The field names are sent exactly as written here, and the service echoes them back.
        return {{"profileid", d.profile}, {"campaingsid", d.campaign},
                {"adgroupid", "all"},     {"days", "7"},
                {"quota", "acos"},        {"fcondition", "lg"},
                {"subtrahend", "last1"},  {"amount", "30"}};
    }

    // The values in v go to keys in order: the four ratio thresholds, then the four absolute ones.
    // For example, v[3] = 0.4 becomes numACOS.
    static Json thresholds(const std::string& dimension, const std::string& basis,
                           std::array<double, 8> v) {
        const char* keys[] = {
            "numImpressions",         "numClicks",         "numCSRT",         "numACOS",
            "absoluteNumImpressions", "absoluteNumClicks", "absoluteNumCSRT", "absoluteNumACOS"};
        Json out{{"recordType", dimension}, {"ftype", basis}};
        for (std::size_t i = 0; i < v.size(); ++i) out[keys[i]] = v[i];
        return out;
    }

    std::string m_token;
};

TEST_F(Warnings, ThresholdsAreKeptPerDimensionAndBasisAndAnEmptyOneIsRefused) {
    // A basis that was never saved returns the seeded defaults.
    Json fresh = call("GET", "/ads/warnings/date?recordType=product&ftype=sequent");
    EXPECT_EQ(fresh["numImpressions"], 0.3);
    EXPECT_EQ(fresh["absoluteNumClicks"], 100);
    EXPECT_EQ(fresh["absoluteNumACOS"], 30);

    Json saved = thresholds("product", "sequent", {0.5, 0.25, 0.1, 0.4, 200, 20, 2.5, 12.75});
    // The text "0.25" is stored as the number 0.25, as the read below shows.
    saved["numClicks"] = "0.25";  // numeric text is read as the number
    call("POST", "/ads/warnings/date", saved);
    Json read = call("GET", "/ads/warnings/date?recordType=product&ftype=sequent");
    EXPECT_EQ(read["numImpressions"], 0.5);
    EXPECT_EQ(read["numClicks"], 0.25);
    EXPECT_EQ(read["absoluteNumACOS"], 12.75);
    // Another basis of the same dimension keeps its own values.
    EXPECT_EQ(call("GET", "/ads/warnings/date?recordType=product&ftype=co")["numImpressions"], 0.3);

    struct Case {
        const char* field;
        Json value;
        const char* message;
    };
    // The cases are an empty string and null, which are both missing, a ratio above 1, a number
    // followed by letters, and a negative absolute value.
    const Case cases[] = {
        {"numCSRT", "", "numCSRT is required"},
        {"absoluteNumClicks", nullptr, "absoluteNumClicks is required"},
        {"numACOS", 1.5, "numACOS must be between 0 and 1"},
        {"absoluteNumImpressions", "12abc", "absoluteNumImpressions must be a number"},
        {"absoluteNumCSRT", -1, "absoluteNumCSRT must be between 0 and 1000000000"},
    };
    for (const auto& c : cases) {
        // Each case starts from a copy of saved, so exactly one field is wrong.
        Json bad = saved;
        bad[c.field] = c.value;
        Json answer = call("POST", "/ads/warnings/date", bad, 422);
        EXPECT_EQ(answer.value("message", ""), c.message) << c.field;
    }
    // Nothing refused was kept.
    EXPECT_EQ(call("GET", "/ads/warnings/date?recordType=product&ftype=sequent")["numCSRT"], 0.1);
    // Leaving out ftype gives 422.
    call("GET", "/ads/warnings/date?recordType=brand", Json(), 422);
    // The analyst may read thresholds but gets 403 when saving them.
    call("POST", "/ads/warnings/date", saved, 403, token_for("analyst"));
}

TEST_F(Warnings, ReminderRulesAreCreatedListedSearchedAndDeleted) {
    Demo d = demo();
    ASSERT_FALSE(d.campaign.empty());
    Json created = call("POST", "/ads/warnings/remind", reminder(d), 201);
    EXPECT_EQ(created["campaingsid"], d.campaign);
    EXPECT_EQ(created["profileid"], d.profile);
    EXPECT_EQ(created["amount"], "30");
    EXPECT_EQ(created["adgroupid"], "all");
    EXPECT_TRUE(created["createTime"].is_string());
    // Defaults fill what the form left out.
    Json minimal{{"profileid", d.profile}, {"campaingsid", d.campaign}};
    // Defaults fill in quota cost, days 1 and amount 100.
    Json second = call("POST", "/ads/warnings/remind", minimal, 201);
    EXPECT_EQ(second["quota"], "cost");
    EXPECT_EQ(second["days"], "1");
    EXPECT_EQ(second["amount"], "100");

    struct Case {
        const char* field;
        Json value;
        int status;
        const char* message;
    };
    // The unknown campaign case has an empty message, which the loop reads as "check only the
    // status".
    const Case cases[] = {
        {"amount", "12abc", 422, "amount must be a whole number, written in digits"},
        {"amount", "1.5", 422, "amount must be a whole number, written in digits"},
        {"amount", " ", 422, "amount is required"},
        {"campaingsid", "  ", 422, "campaingsid is required"},
        {"profileid", "", 422, "profileid is required"},
        {"days", "2", 422, "days must be one of 1, 3, 7, 14, 30"},
        {"quota", "roas", 422, "quota must be one of click, cost, acos, cr, ctr, impressions"},
        {"campaingsid", "cmp-999999", 422, ""},
        {"profileid", "0000", 404, "no advertising profile 0000"},
    };
    for (const auto& c : cases) {
        Json bad = reminder(d);
        bad[c.field] = c.value;
        Json answer = call("POST", "/ads/warnings/remind", bad, c.status);
        // *c.message is the first character, so an empty message skips the text check.
        if (*c.message) {
            EXPECT_EQ(answer.value("message", ""), c.message) << c.field;
        }
    }

    Json list = call("GET", "/ads/warnings/remind-list?page=1&pageSize=20");
    EXPECT_EQ(list["total"], 2);
    ASSERT_EQ(list["records"].size(), 2u);
    // The list is newest first: the second rule created leads page 1.
    EXPECT_EQ(list["records"][0]["id"], second["id"]);
    Json paged = call("GET", "/ads/warnings/remind-list?page=2&pageSize=1");
    ASSERT_EQ(paged["records"].size(), 1u);
    // Page 2 with one record per page holds the older rule.
    EXPECT_EQ(paged["records"][0]["id"], created["id"]);
    // The search "ALL" finds only the rule whose adgroupid is "all", so the search ignores case.
    Json found = call("GET", "/ads/warnings/remind-list?search=ALL");
    EXPECT_EQ(found["total"], 1);
    EXPECT_EQ(call("GET", "/ads/warnings/remind-list?search=nothing-like-this")["total"], 0);

    const std::string one = "/ads/warnings/remind/" + created["id"].get<std::string>();
    // The analyst gets 403, the operator's delete gets 204, and a repeat gets 404 because the rule
    // is gone.
    call("DELETE", one, Json(), 403, token_for("analyst"));
    call("DELETE", one, Json(), 204);
    call("DELETE", one, Json(), 404);
    EXPECT_EQ(call("GET", "/ads/warnings/remind-list")["total"], 1);
    EXPECT_FALSE(call("GET", "/ads/warnings/remind-users").empty());
}

TEST_F(Warnings, WarningCountsMatchTheirDetailListsAndFollowTheThresholds) {
    // Each dimension is checked on its own, with its thresholds saved under the sequent basis.
    for (const std::string dimension : {"keyword", "product"}) {
        // Low thresholds so the seeded facts raise warnings of most kinds.
        call("POST", "/ads/warnings/date",
             thresholds(dimension, "sequent", {0.01, 0.01, 0.01, 0.01, 1, 1, 0.1, 0.1}));
        Json summary = call("GET", "/ads/warnings/" + dimension + "-warning?ftype=sequent");
        std::int64_t all = 0;
        for (const char* kind :
             {"numImpressions", "numClicks", "numCSRT", "numACOS", "absoluteNumImpressions",
              "absoluteNumClicks", "absoluteNumCSRT", "absoluteNumACOS"}) {
            Json detail =
                call("POST", "/ads/warnings/" + dimension + "-warning/detail/sequent/" + kind,
                     {{"page", 1}, {"pageSize", 200}});
            // Each kind's count in the summary equals the total of its detail list; pageSize 200
            // only sets how many rows come back.
            EXPECT_EQ(detail["total"], summary[kind]) << dimension << " " << kind;
            all += summary[kind].get<std::int64_t>();
            // ACOS kinds warn when the figure rises, and the other kinds warn when it falls.
            bool rise = std::string(kind).find("ACOS") != std::string::npos;
            for (const Json& row : detail["records"]) {
                double delta = row["delta"];
                EXPECT_TRUE(rise ? delta > 0 : delta < 0) << row.dump();
                // Keyword rows name their keyword, and product rows name their asin.
                EXPECT_TRUE(row.contains(dimension == "keyword" ? "keyword" : "asin"));
                EXPECT_FALSE(row.value("profileid", "").empty());
                EXPECT_EQ(row["campaingsid"].get<std::string>().rfind("cmp-", 0), 0u);
            }
        }
        EXPECT_GT(all, 0) << dimension;
        // The highest thresholds leave only total drops.
        call("POST", "/ads/warnings/date",
             thresholds(dimension, "sequent", {1, 1, 1, 1, 1e9, 1e9, 1e9, 1e9}));
        Json quiet = call("GET", "/ads/warnings/" + dimension + "-warning?ftype=sequent");
        // No drop reaches 1e9, so both absolute counts become zero.
        EXPECT_EQ(quiet["absoluteNumImpressions"], 0);
        EXPECT_EQ(quiet["absoluteNumClicks"], 0);
        // A ratio of 1 still catches figures that fell to nothing.
        EXPECT_LE(quiet["numImpressions"], summary["numImpressions"]);
    }
    // An unknown basis gives 422, and an unknown period and kind in the detail path give 404.
    call("GET", "/ads/warnings/keyword-warning?ftype=weekly", Json(), 422);
    call("POST", "/ads/warnings/keyword-warning/detail/yesterday/numSpend", Json::object(), 404);
}

TEST_F(Warnings, TopPerformersSendAcosAsARatio) {
    Demo d = demo();
    Json top = call("GET", "/ads/warnings/top5?profileid=" + d.profile + "&ftype=sequent");
    ASSERT_FALSE(top.empty());
    EXPECT_LE(top.size(), 5u);
    // 1e18 is a starting bound larger than any sales figure, so the first row always passes the
    // descending check.
    double last_sales = 1e18;
    for (const Json& row : top) {
        double sales = row["sales"];
        EXPECT_LE(sales, last_sales);
        last_sales = sales;
        if (sales > 0) {
            // ACOS must equal spend / sales as a ratio. For example, spend 25 and sales 100 give
            // 0.25, not 25, and the bound of 10 rejects a percentage.
            EXPECT_NEAR(row["acos"].get<double>(), row["spend"].get<double>() / sales, 0.001);
            EXPECT_LT(row["acos"].get<double>(), 10.0);
        }
        EXPECT_TRUE(row["type"] == "SP" || row["type"] == "SB" || row["type"] == "SD");
    }
    call("GET", "/ads/warnings/top5?profileid=0000", Json(), 404);
}

TEST_F(Warnings, OneSkuHasADailyCpcAndSalesSeries) {
    Demo d = demo();
    ASSERT_FALSE(d.sku.empty());
    const std::string query =
        "?sellerid=" + d.seller + "&sku=" + d.sku + "&marketplaceid=" + d.marketplace;
    Json cpc = call("GET", "/ads/warnings/cpc-data" + query);
    // The series holds 30 days, and each date string sorts strictly after the one before it.
    ASSERT_EQ(cpc.size(), 30u);
    for (std::size_t i = 1; i < cpc.size(); ++i)
        EXPECT_LT(cpc[i - 1]["date"].get<std::string>(), cpc[i]["date"].get<std::string>());
    for (const Json& day : cpc) {
        // A day with no clicks has a null cpc; otherwise cpc is spend / clicks within 0.01.
        if (day["clicks"] == 0) {
            EXPECT_TRUE(day["cpc"].is_null());
        } else {
            EXPECT_NEAR(day["cpc"].get<double>(),
                        day["spend"].get<double>() / day["clicks"].get<double>(), 0.01);
        }
    }
    Json orders = call("GET", "/ads/warnings/saleorder" + query);
    ASSERT_EQ(orders.size(), 30u);
    // Ad orders never exceed all orders for a day.
    for (const Json& day : orders) EXPECT_GE(day["orderCount"], day["adOrders"]);

    // An unknown SKU gives an empty series rather than an error. Missing seller and marketplace
    // give 422, and an unknown seller gives 404.
    EXPECT_TRUE(call("GET", "/ads/warnings/cpc-data?sellerid=" + d.seller +
                                "&sku=NO-SUCH-SKU&marketplaceid=" + d.marketplace)
                    .empty());
    call("GET", "/ads/warnings/cpc-data?sku=" + d.sku, Json(), 422);
    call("GET", "/ads/warnings/cpc-data?sellerid=NOBODY&sku=x&marketplaceid=" + d.marketplace,
         Json(), 404);
}

TEST_F(Warnings, SummaryFiguresCountTheOrganisation) {
    EXPECT_FALSE(call("GET", "/ads/warnings/group").empty());
    // The organisation's seed has enabled campaigns, and SP campaigns for the adcams basis.
    EXPECT_GT(call("GET", "/ads/warnings/sum-enabled-by-type")["totalEnabled"], 0);
    EXPECT_GT(call("POST", "/ads/warnings/sum-by-type",
                   {{"campaignType", "SP"}, {"ftype", "adcams"}})["count"],
              0);
    call("POST", "/ads/warnings/sum-by-type", {{"campaignType", "XX"}}, 422);
    Json spend = call("POST", "/ads/warnings/sum-product",
                      {{"begin", "2026-01-01"}, {"end", "2026-12-31"}, {"currency", "USD"}});
    EXPECT_TRUE(spend["totalSpend"].is_number());
    // A begin date after the end date gives 422.
    call("POST", "/ads/warnings/sum-product", {{"begin", "2026-02-01"}, {"end", "2026-01-01"}},
         422);
    // plumparam carries JSON text inside a JSON string, and malformed text in it gives 422.
    Json detail = call("POST", "/ads/warnings/indicator-detail/view",
                       {{"plumparam", Json{{"source", "sp"}}.dump()}});
    EXPECT_FALSE(detail["accounts"].empty());
    call("POST", "/ads/warnings/indicator-detail/view", {{"plumparam", "{not json"}}, 422);
    // A user outside the organisation gets 403.
    call("GET", "/ads/warnings/group", Json(), 403, token_for("outsider"));
}

}  // namespace
}  // namespace sandbox::testing
