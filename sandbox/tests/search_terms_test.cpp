// The search-term report and harvesting terms into keywords and negatives.
#include <set>
#include <tuple>

#include "support.hpp"

namespace sandbox::testing {
namespace {

// The fixture walks the campaigns of acct-0001 and skips archived ones. It records a manual
// Sponsored Products campaign with a live ad group, an automatically targeted one and a Sponsored
// Display one. Later matches overwrite `m_auto` and `m_display`, but `m_manual` keeps the first
// manual campaign that has a live group.
class SearchTerms : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
        for (const Json& c : call("GET", "/ads/campaigns?accountId=acct-0001")) {
            // A campaign counts as archived when either its `status` or its `state` says so.
            if (c["status"] == "archived" || c["state"] == "archived") continue;
            std::string type = c["campaignType"];
            std::string id = c["id"];
            if (type == "sponsoredDisplay") m_display = id;
            if (type != "sponsoredProducts") continue;
            if (c["targetingType"] == "auto") {
                m_auto = id;
            } else if (m_manual.empty()) {
                Json groups = call("GET", "/ads/ad-groups?accountId=acct-0001&campaignId=" + id);
                for (const Json& g : groups) {
                    if (g["state"] == "archived") continue;
                    m_manual = id;
                    m_group = g["id"];
                    break;
                }
            }
        }
        ASSERT_FALSE(m_manual.empty());
        ASSERT_FALSE(m_auto.empty());
        ASSERT_FALSE(m_display.empty());
    }

    // Sends a GET, or a POST for any other method, under /api/v1 as operator. It checks the
    // expected status but still returns the body, so callers can read refusal messages. If the
    // request fails outright, it returns an empty Json.
    Json call(const std::string& method, const std::string& path, const Json& body = Json(),
              int expected = 200) const {
        auto c = client();
        std::string url = "/api/v1" + path;
        auto r = method == "GET" ? c.Get(url, bearer(m_token))
                                 : c.Post(url, bearer(m_token), body.dump(), "application/json");
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, expected)
            << method << " " << path << " " << body.dump() << ": " << r->body;
        return body_of(r);
    }

    Json harvest(const Json& body, int expected) const {
        return call("POST", "/ads/keywords/search-term-harvest", body, expected);
    }

    // Builds the body for an exact negative harvest into the manual campaign's ad group. The
    // refusal test copies it and alters one field per case.
    Json negative(const std::string& term) const {
        return {{"searchTerm", term},           {"campaignId", m_manual},
                {"adGroupId", m_group},         {"asNegative", true},
                {"matchType", "negativeExact"}, {"campaignType", "sponsoredProducts"}};
    }

    std::string m_token;
    std::string m_manual;
    std::string m_group;
    std::string m_auto;
    std::string m_display;
};

TEST_F(SearchTerms, TheReportHasOneRowPerCampaignGroupAndTermCostliestFirst) {
    Json rows = call("GET", "/ads/reports/search-terms?accountId=acct-0001");
    ASSERT_TRUE(rows.is_array());
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.size(), 500u);
    // Rows are keyed by campaign, ad group and term. If `insert` reports the key was already
    // present, the row is a duplicate.
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Json& r = rows[i];
        bool fresh = seen.insert(std::make_tuple(r["campaignId"].get<std::string>(),
                                                 r["adGroupId"].get<std::string>(),
                                                 r["searchTerm"].get<std::string>()))
                         .second;
        EXPECT_TRUE(fresh);
        EXPECT_TRUE(r["clicks"].is_number_integer());
        EXPECT_TRUE(r["orders"].is_number_integer());
        EXPECT_TRUE(r["acos"].is_null() || r["acos"].is_number());
        // Spend must never rise from one row to the next, so the costliest rows come first.
        if (i > 0) {
            EXPECT_GE(rows[i - 1]["spend"].get<double>(), r["spend"].get<double>());
        }
    }
    std::string source = rows[0]["campaignId"];
    for (const Json& r :
         call("GET", "/ads/reports/search-terms?accountId=acct-0001&campaignId=" + source)) {
        EXPECT_EQ(r["campaignId"], source);
    }
    // An unknown campaign id in a known account gives 422, while an unknown account gives 404.
    call("GET", "/ads/reports/search-terms?accountId=acct-0001&campaignId=nonsense", Json(), 422);
    call("GET", "/ads/reports/search-terms?accountId=acct-9999", Json(), 404);
}

TEST_F(SearchTerms, AHarvestCreatesOnceAndIsRecorded) {
    // Padding around the term is trimmed, and the requested `negativeExact` is stored as
    // `exact_negative`.
    Json first = harvest(negative("  wool socks free  "), 201);
    EXPECT_EQ(first["harvested"], true);
    EXPECT_EQ(first["keyword"]["keywordText"], "wool socks free");
    EXPECT_EQ(first["keyword"]["matchType"], "exact_negative");
    EXPECT_EQ(first["keyword"]["adGroupId"], m_group);
    // The same term again, whatever its case, is already there.
    Json again = harvest(negative("Wool Socks Free"), 200);
    EXPECT_EQ(again["harvested"], false);

    Json positive{{"searchTerm", "wool socks"},
                  {"campaignId", m_manual},
                  {"adGroupId", m_group},
                  {"asNegative", false},
                  {"matchType", "phrase"},
                  {"bid", 0.5},
                  {"campaignType", "sponsoredProducts"}};
    EXPECT_EQ(harvest(positive, 201)["keyword"]["bid"], 0.5);

    // Without `adGroupId`, the negative is made at campaign level and its `adGroupId` comes back
    // null.
    Json campaign_level = negative("cheap socks");
    campaign_level.erase("adGroupId");
    campaign_level["matchType"] = "negativePhrase";
    Json made = harvest(campaign_level, 201)["keyword"];
    EXPECT_EQ(made["level"], "campaign");
    EXPECT_TRUE(made["adGroupId"].is_null());
    Json listed = call("GET",
                       "/ads/keywords?accountId=acct-0001&isNegative=true&level=campaign&"
                       "campaignId=" +
                           m_manual);
    bool found = false;
    // The match is accumulated with OR, so any listed keyword with this text is enough.
    for (const Json& k : listed) found = found || k["keywordText"] == "cheap socks";
    EXPECT_TRUE(found);

    std::size_t recorded = 0;
    // The three created harvests are the first negative, the positive phrase and the
    // campaign-level negative. The repeat that answered `harvested: false` must not be recorded.
    for (const Json& r : call("GET", "/ads/audit-log?accountId=acct-0001&limit=200"))
        recorded += r["action"] == "searchTermHarvest" ? 1 : 0;
    EXPECT_EQ(recorded, 3u);
}

TEST_F(SearchTerms, HarvestsThatCannotBeMadeAreRefused) {
    // Each of the eight bodies must be refused with 422 and a message. They cover a positive
    // keyword into an automatic campaign, a Display campaign, a positive keyword without an ad
    // group, a negative with a bid, a negative with a positive match type, a blank term, a
    // Sponsored Brands type, and a bid of 0.005.
    Json into_auto{{"searchTerm", "socks"},
                   {"campaignId", m_auto},
                   {"adGroupId", ""},
                   {"asNegative", false},
                   {"matchType", "exact"},
                   {"bid", 0.5},
                   {"campaignType", "sponsoredProducts"}};
    Json into_display = negative("socks");
    into_display["campaignId"] = m_display;
    into_display.erase("adGroupId");
    into_display.erase("campaignType");
    Json without_group = negative("socks");
    without_group["asNegative"] = false;
    without_group["matchType"] = "exact";
    without_group.erase("adGroupId");
    Json negative_bid = negative("socks");
    negative_bid["bid"] = 0.4;
    Json wrong_match = negative("socks");
    wrong_match["matchType"] = "exact";
    Json blank = negative("   ");
    Json wrong_type = negative("socks");
    wrong_type["campaignType"] = "sponsoredBrands";
    Json tiny_bid{{"searchTerm", "socks"},
                  {"campaignId", m_manual},
                  {"adGroupId", m_group},
                  {"asNegative", false},
                  {"matchType", "exact"},
                  {"bid", 0.005},
                  {"campaignType", "sponsoredProducts"}};
    for (const Json& body : {into_auto, into_display, without_group, negative_bid, wrong_match,
                             blank, wrong_type, tiny_bid}) {
        EXPECT_FALSE(harvest(body, 422).value("message", "").empty());
    }
    // An unknown campaign is a 404, not a 422.
    Json missing = negative("socks");
    missing["campaignId"] = "cmp-999999";
    harvest(missing, 404);

    // Negatives may go into an automatically targeted campaign.
    Json auto_negative = negative("socks");
    auto_negative["campaignId"] = m_auto;
    // Dropping the ad group makes this a campaign-level negative, which the automatic campaign
    // accepts.
    auto_negative.erase("adGroupId");
    EXPECT_EQ(harvest(auto_negative, 201)["harvested"], true);

    // An analyst token is refused with 403 for a body that the operator could harvest.
    auto analyst =
        client().Post("/api/v1/ads/keywords/search-term-harvest", bearer(token_for("analyst")),
                      negative("socks").dump(), "application/json");
    ASSERT_TRUE(analyst);
    EXPECT_EQ(analyst->status, 403);
}

}  // namespace
}  // namespace sandbox::testing
