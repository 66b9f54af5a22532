// The dashboard's sources: the report overview sums the same facts as the campaign list, today's
// figures follow the service clock in each shop's own day, budget evidence and collection states
// report what was scripted, and malformed input is refused in words.
#include "support.hpp"

namespace sandbox::testing {
namespace {

class DashboardEndpoints : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // All requests in these tests use the operator token, which advance_hour replaces.
        m_token = token_for("operator");
    }

    // The status check is non-fatal, so the body is still returned. A transport failure yields a
    // null Json.
    Json get(const std::string& path) const {
        auto r = client().Get("/api/v1" + path, bearer(m_token));
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, 200) << path << ": " << r->body;
        return body_of(r);
    }

    // Returns the raw result so that callers can check statuses other than 200 and read error
    // messages.
    httplib::Result post(const std::string& path, const Json& body) const {
        return post_json("/api/v1" + path, body, bearer(m_token));
    }

    // Moves the service clock; access tokens expire within the hour, so the caller signs in again.
    void advance_hour() {
        // 3,600,000 ms is one hour on the service clock.
        ASSERT_TRUE(control("/clock/advance", {{"ms", 3'600'000}}));
        m_token = token_for("operator");
    }

    // Sets per-shop monitoring states, such as missing reports or delayed budgets, through the
    // control endpoint; any status other than 200 is a fatal failure.
    void script(const Json& body) const {
        auto r = control("/monitoring/shops", body);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    }

    // Finds an account entry by id. On a miss it records a failure and returns a reference to a
    // function-static null Json, which stays valid after the call returns.
    static const Json& account(const Json& answer, const std::string& id) {
        for (const auto& a : answer["accounts"]) {
            if (a["accountId"] == id) return a;
        }
        static const Json none;
        ADD_FAILURE() << "no account " << id;
        return none;
    }

    std::string m_token;
};

// November 2026 with a 14-day attribution window. The overview and each campaign list are queried
// with it, so both cover the same facts.
constexpr const char* k_period = "from=2026-11-01&to=2026-11-30&attributionWindow=14d";

TEST_F(DashboardEndpoints, OverviewTotalsEqualTheCampaignListOfEachAccount) {
    Json overview = get(std::string("/ads/reports/overview?") + k_period);
    // At least three accounts must be present.
    ASSERT_GE(overview["accounts"].size(), 3u);
    std::set<std::string> currencies;
    for (const auto& a : overview["accounts"]) {
        std::string id = a["accountId"];
        currencies.insert(a["currency"].get<std::string>());
        Json campaigns = get("/ads/campaigns?accountId=" + id + "&" + k_period);
        // Sums the metrics of every campaign of the account over the same period.
        double spend = 0, sales = 0;
        std::int64_t clicks = 0, impressions = 0, orders = 0;
        for (const auto& c : campaigns) {
            spend += c["metrics"]["spend"].get<double>();
            sales += c["metrics"]["sales"].get<double>();
            clicks += c["metrics"]["clicks"].get<std::int64_t>();
            impressions += c["metrics"]["impressions"].get<std::int64_t>();
            orders += c["metrics"]["orders"].get<std::int64_t>();
        }
        const Json& s = a["summary"];
        // Money is compared within half a cent; clicks, impressions and orders must match exactly.
        EXPECT_NEAR(s["spend"].get<double>(), spend, 0.005) << id;
        EXPECT_NEAR(s["sales"].get<double>(), sales, 0.005) << id;
        EXPECT_EQ(s["clicks"], clicks) << id;
        EXPECT_EQ(s["impressions"], impressions) << id;
        EXPECT_EQ(s["orders"], orders) << id;

        // The daily series adds up to the same totals, in date order within the period.
        double series_spend = 0;
        std::string last;
        for (const auto& d : s["timeSeries"]) {
            std::string date = d["date"];
            // ISO dates compare correctly as strings. The empty starting value is below any date,
            // so every date must be strictly later than the one before it.
            EXPECT_GT(date, last);
            EXPECT_GE(date, "2026-11-01");
            EXPECT_LE(date, "2026-11-30");
            last = date;
            series_spend += d["spend"].get<double>();
        }
        // The daily spend sum is checked with a wider tolerance of 0.01.
        EXPECT_NEAR(series_spend, spend, 0.01) << id;

        const Json& top = s["topCampaigns"];
        ASSERT_FALSE(top.empty()) << id;
        // At most five top campaigns, ordered by spend from highest to lowest.
        EXPECT_LE(top.size(), 5u);
        for (std::size_t i = 1; i < top.size(); ++i) {
            EXPECT_GE(top[i - 1]["spend"].get<double>(), top[i]["spend"].get<double>());
        }
        EXPECT_FALSE(a["profileId"].get<std::string>().empty());
        EXPECT_FALSE(a["timezone"].get<std::string>().empty());
    }
    // The accounts must span at least three different currencies.
    EXPECT_GE(currencies.size(), 3u);
}

TEST_F(DashboardEndpoints, OverviewReportsScriptedGapsAsNullsNotZeros) {
    // Each account gets a different scripted gap, so the three effects can be checked separately
    // in one overview.
    script({{"accountId", "acct-0001"}, {"currencyUnknown", true}});
    script({{"accountId", "acct-0003"}, {"reportsMissing", true}});
    script({{"accountId", "acct-0005"}, {"salesUnsupported", true}});
    Json overview = get(std::string("/ads/reports/overview?") + k_period);
    EXPECT_TRUE(account(overview, "acct-0001")["currency"].is_null());
    const Json& missing = account(overview, "acct-0003")["summary"];
    EXPECT_TRUE(missing["timeSeries"].empty());
    EXPECT_TRUE(missing["topCampaigns"].empty());
    const Json& unsupported = account(overview, "acct-0005")["summary"];
    EXPECT_TRUE(unsupported["sales"].is_null());
    EXPECT_TRUE(unsupported["orders"].is_null());
    // Spend is still reported while sales and orders are null, so an unsupported figure does not
    // hide the others.
    EXPECT_GT(unsupported["spend"].get<double>(), 0);
    EXPECT_TRUE(unsupported["timeSeries"][0]["sales"].is_null());
}

TEST_F(DashboardEndpoints, TodayGrowsWithTheClockInEachShopsOwnDay) {
    Json before = get("/ads/monitoring/today");
    ASSERT_FALSE(before["accounts"].empty());
    // One hour passes, and the token is renewed inside advance_hour.
    advance_hour();
    Json after = get("/ads/monitoring/today");
    bool grew = false;
    for (const auto& a : after["accounts"]) {
        const Json& b = account(before, a["accountId"]);
        ASSERT_FALSE(a["siteDate"].is_null());
        // Ten characters matches a YYYY-MM-DD date.
        EXPECT_EQ(a["siteDate"].get<std::string>().size(), 10u);
        // Only accounts that were reported both before and after are compared.
        if (a["status"] != "reported" || b["status"] != "reported") continue;
        EXPECT_EQ(a["receivedKinds"].size(), 3u);
        EXPECT_FALSE(a["lastImportedAt"].is_null());
        // Growth counts only when the shop's local date is unchanged, because a date change starts
        // a new day whose figures begin again.
        if (a["siteDate"] == b["siteDate"] && a["metrics"]["impressions"].get<std::int64_t>() >
                                                  b["metrics"]["impressions"].get<std::int64_t>()) {
            grew = true;
        }
    }
    // At least one shop must show more impressions after the hour.
    EXPECT_TRUE(grew);
}

TEST_F(DashboardEndpoints, ScriptedTodayStatesShowWhatHasArrived) {
    // An hour passes before scripting, and the scripted states are then read on the new clock.
    advance_hour();
    script({{"accountId", "acct-0001"}, {"today", "partial"}});
    script({{"accountId", "acct-0003"}, {"today", "pending"}});
    script({{"accountId", "acct-0005"}, {"today", "unknown_timezone"}});
    Json today = get("/ads/monitoring/today");
    const Json& partial = account(today, "acct-0001");
    EXPECT_EQ(partial["status"], "partial");
    // A partial day lists only the kinds that arrived, here just sp_campaigns.
    EXPECT_EQ(partial["receivedKinds"], Json::array({"sp_campaigns"}));
    const Json& pending = account(today, "acct-0003");
    EXPECT_EQ(pending["status"], "pending");
    EXPECT_TRUE(pending["metrics"].is_null());
    EXPECT_TRUE(pending["lastImportedAt"].is_null());
    const Json& unknown = account(today, "acct-0005");
    EXPECT_TRUE(unknown["timezone"].is_null());
    EXPECT_TRUE(unknown["siteDate"].is_null());
}

TEST_F(DashboardEndpoints, BudgetEvidenceFollowsTheShopsCollectionState) {
    Json fresh = get("/ads/monitoring/budgets");
    const Json& normal = account(fresh, "acct-0001");
    ASSERT_EQ(normal["status"], "available");
    ASSERT_FALSE(normal["rows"].empty());
    std::string first = normal["rows"][0]["localId"];
    // Without scripting, every row counts toward both total and fresh coverage.
    EXPECT_EQ(normal["coverage"]["total"], normal["rows"].size());
    EXPECT_EQ(normal["coverage"]["fresh"], normal["rows"].size());
    EXPECT_FALSE(normal.contains("collectionRetry"));
    for (const auto& row : normal["rows"]) {
        EXPECT_TRUE(row["adType"] == "sp" || row["adType"] == "sb" || row["adType"] == "sd");
        // A row that reports a delivery issue must also carry its delivery field.
        if (row.contains("deliveryIssue")) {
            EXPECT_TRUE(row.contains("delivery"));
        }
    }

    // Scripts acct-0001 as delayed with a rate_limited retry, and attaches a payment delivery
    // issue to the first row seen above.
    script({{"accountId", "acct-0001"},
            {"budget", "delayed"},
            {"retry", "rate_limited"},
            {"campaigns", {{{"localId", first}, {"deliveryIssue", "payment"}}}}});
    script({{"accountId", "acct-0003"}, {"budget", "unavailable"}});
    Json scripted = get("/ads/monitoring/budgets");
    const Json& delayed = account(scripted, "acct-0001");
    EXPECT_EQ(delayed["status"], "delayed");
    EXPECT_EQ(delayed["coverage"]["fresh"], 0);
    // The timestamps are compared as strings: the delayed evidence must have been received earlier
    // than the fresh evidence.
    EXPECT_LT(delayed["receivedAt"].get<std::string>(), normal["receivedAt"].get<std::string>());
    EXPECT_EQ(delayed["collectionRetry"]["reason"], "rate_limited");
    EXPECT_EQ(delayed["rows"][0]["deliveryIssue"], "payment");
    EXPECT_EQ(delayed["rows"][0]["freshness"], "stale");
    const Json& unavailable = account(scripted, "acct-0003");
    EXPECT_TRUE(unavailable["rows"].empty());
    // Unavailable evidence has no rows, no coverage object and a null receivedAt.
    EXPECT_FALSE(unavailable.contains("coverage"));
    EXPECT_TRUE(unavailable["receivedAt"].is_null());
}

TEST_F(DashboardEndpoints, TodayRequestIsNotSubmittedTwiceWithinTheHour) {
    auto first = post("/ads/monitoring/today/refresh", {{"accountId", "acct-0001"}});
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << first->body;
    // The first refresh for acct-0001 is queued.
    EXPECT_EQ(body_of(first)["accounts"][0]["status"], "queued");
    auto all = post("/ads/monitoring/today/refresh", Json::object());
    ASSERT_TRUE(all);
    Json answer = body_of(all);
    // A refresh of all accounts within the hour reports acct-0001 as already in progress, not
    // queued a second time, while acct-0003 is queued.
    EXPECT_EQ(account(answer, "acct-0001")["status"], "inProgress");
    EXPECT_EQ(account(answer, "acct-0003")["status"], "queued");
}

TEST_F(DashboardEndpoints, MalformedInputIsRefusedInWords) {
    struct Case {
        std::function<httplib::Result()> call;
        int status;
        const char* words;
    };
    const Case cases[] = {
        {[&] {
             return post("/ads/monitoring/today/refresh", {{"accountId", "acct-9999"}});
         },
         404, "no ad account"},
        {[&] {
             // An accountId sent as a number, not a string, is refused with 422.
             return post("/ads/monitoring/today/refresh", {{"accountId", 7}});
         },
         422, "accountId"},
        {[&] {
             return client().Get("/api/v1/ads/reports/overview?from=2026-11-30&to=2026-11-01",
                                 bearer(m_token));
         },
         422, "must not be after"},
        {[&] {
             return client().Get("/api/v1/ads/reports/overview?attributionWindow=3d",
                                 bearer(m_token));
         },
         422, "attributionWindow"},
        {[&] {
             // The control endpoint checks what it is given too: an unknown today state is
             // refused.
             return control("/monitoring/shops", {{"accountId", "acct-0001"}, {"today", "x"}});
         },
         422, "today must be"},
        {[&] {
             return control("/monitoring/shops",
                            {{"accountId", "acct-0001"},
                             {"campaigns", {{{"localId", "cmp-1"}, {"freshness", "old"}}}}});
         },
         422, "freshness must be"},
        {[&] { return get_as("outsider", "/api/v1/ads/monitoring/today"); }, 403, ""},
    };
    // Every case must get its status and a message containing its words. The empty words of the
    // 403 case match any message, because find("") returns 0.
    for (const auto& c : cases) {
        auto r = c.call();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
        EXPECT_NE(message_of(r).find(c.words), std::string::npos) << r->body;
    }
}

}  // namespace
}  // namespace sandbox::testing
