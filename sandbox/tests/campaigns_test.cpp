// Campaign and child lists over HTTP, and changes: versions, request keys and the outcomes of the
// simulated Amazon side.
#include "support.hpp"

namespace sandbox::testing {
namespace {

// Fixture for campaign and child-entity endpoints, sending requests as the operator.
class CampaignEndpoints : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
    }

    // GET under /api/v1 as the operator. It checks the expected status and returns the parsed
    // body, or a null Json when no response arrived.
    Json get(const std::string& path, int expected = 200) const {
        auto r = client().Get("/api/v1" + path, bearer(m_token));
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, expected) << path << ": " << r->body;
        return body_of(r);
    }

    // Sends a PATCH, or a POST for any other method, with the JSON body; a null body is sent as
    // empty text.
    httplib::Result send(const std::string& method, const std::string& path,
                         const Json& body) const {
        auto c = client();
        std::string text = body.is_null() ? "" : body.dump();
        if (method == "PATCH")
            return c.Patch("/api/v1" + path, bearer(m_token), text, "application/json");
        return c.Post("/api/v1" + path, bearer(m_token), text, "application/json");
    }

    Json campaign(const std::string& id) const { return get("/ads/campaigns/" + id); }

    // The first enabled SP campaign of the Los Angeles account.
    Json some_enabled(std::size_t skip = 0) const {
        Json list =
            get("/ads/campaigns?campaignType=sponsoredProducts&state=enabled&accountId=acct-0001");
        EXPECT_GT(list.size(), skip);
        return list.size() > skip ? list[skip] : Json();
    }

    // Change records come from the sandbox control route, which is called without the bearer
    // token.
    Json changes_of(const std::string& id) const {
        auto r = client().Get("/__sandbox/ads/changes?entityId=" + id);
        EXPECT_TRUE(r);
        return r ? body_of(r) : Json();
    }

    std::string m_token;
};

TEST_F(CampaignEndpoints, ListsCarryRecordsAndFiguresThatAddUp) {
    // A fixed November range with a 14-day attribution window, so every list below reads the same
    // figures.
    Json all = get(
        "/ads/campaigns?accountId=acct-0001&from=2026-11-01&to=2026-11-30&attributionWindow=14d");
    ASSERT_GT(all.size(), 10u);
    std::int64_t impressions = 0;
    std::size_t typed = 0;
    for (const auto& c : all) {
        for (const char* field :
             {"id", "campaignName", "state", "status", "updatedAt", "campaignType", "adAccountId",
              "platformCampaignId", "targetingType", "biddingStrategy", "startDate"}) {
            EXPECT_TRUE(c.contains(field)) << field;
        }
        EXPECT_TRUE(c["budgetAmount"].is_number());
        impressions += c["metrics"]["impressions"].get<std::int64_t>();
    }
    // Subtracting each type's impressions from the total must reach zero. Together with the count
    // check, this shows the three types split the full list without gaps or overlap.
    for (const char* type : {"sponsoredProducts", "sponsoredBrands", "sponsoredDisplay"}) {
        Json list = get(
            std::string(
                "/ads/"
                "campaigns?accountId=acct-0001&from=2026-11-01&to=2026-11-30&attributionWindow=14d"
                "&campaignType=") +
            type);
        EXPECT_FALSE(list.empty()) << type;
        typed += list.size();
        for (const auto& c : list) {
            EXPECT_EQ(c["campaignType"], type);
            impressions -= c["metrics"]["impressions"].get<std::int64_t>();
        }
    }
    EXPECT_EQ(typed, all.size());
    EXPECT_EQ(impressions, 0);

    // Filtering by paused returns only paused campaigns and fewer than the whole account.
    Json paused = get("/ads/campaigns?accountId=acct-0001&state=paused");
    for (const auto& c : paused) EXPECT_EQ(c["state"], "paused");
    EXPECT_LT(paused.size(), all.size());
}

TEST_F(CampaignEndpoints, ChildListsFollowTheirFilters) {
    Json keywords =
        get("/ads/"
            "keywords?accountId=acct-0001&campaignType=sponsoredProducts&isNegative=false&"
            "matchType=exact");
    ASSERT_FALSE(keywords.empty());
    for (const auto& k : keywords) {
        EXPECT_EQ(k["matchType"], "exact");
        EXPECT_FALSE(k["isNegative"].get<bool>());
        EXPECT_TRUE(k["metrics"].is_object());
    }
    Json negatives = get("/ads/keywords?accountId=acct-0001&isNegative=true");
    ASSERT_FALSE(negatives.empty());
    bool campaign_level = false;
    for (const auto& k : negatives) {
        EXPECT_TRUE(k["isNegative"].get<bool>());
        // At least one negative keyword must sit at campaign level rather than ad-group level.
        campaign_level = campaign_level || k["level"] == "campaign";
    }
    EXPECT_TRUE(campaign_level);

    std::string campaign_id = some_enabled()["id"];
    Json groups = get("/ads/ad-groups?accountId=acct-0001&campaignId=" + campaign_id);
    ASSERT_FALSE(groups.empty());
    for (const auto& g : groups) EXPECT_EQ(g["campaignId"], campaign_id);
    std::string group_id = groups[0]["id"];
    // Product ads are filtered by the first ad group of the chosen campaign, and each must carry
    // an ASIN.
    for (const auto& a : get("/ads/product-ads?accountId=acct-0001&adGroupId=" + group_id)) {
        EXPECT_EQ(a["adGroupId"], group_id);
        EXPECT_FALSE(a["asin"].get<std::string>().empty());
    }
    Json display = get(
        "/ads/product-targets?accountId=acct-0001&campaignType=sponsoredDisplay&isNegative=false");
    ASSERT_FALSE(display.empty());
    for (const auto& t : display) EXPECT_EQ(t["campaignType"], "sponsoredDisplay");
    // Display campaigns have no keywords.
    EXPECT_TRUE(get("/ads/keywords?accountId=acct-0001&campaignType=sponsoredDisplay").empty());
}

TEST_F(CampaignEndpoints, RefusesBadQueriesAndOtherPeoplesAccounts) {
    struct Case {
        std::string path;
        int status;
    };
    // Invalid values of a filter give 422. So do an impossible date (30 February), an end before
    // the start, and a range of about six years. Unknown accounts and ids give 404, and a
    // malformed campaign id used as a filter gives 422.
    const Case cases[] = {
        {"/ads/campaigns?accountId=acct-0001&campaignType=video", 422},
        {"/ads/campaigns?accountId=acct-0001&state=running", 422},
        {"/ads/campaigns?accountId=acct-0001&attributionWindow=3d", 422},
        {"/ads/campaigns?accountId=acct-0001&from=2026-02-30", 422},
        {"/ads/campaigns?accountId=acct-0001&from=2026-05-02&to=2026-05-01", 422},
        {"/ads/campaigns?accountId=acct-0001&from=2020-01-01&to=2026-01-01", 422},
        {"/ads/campaigns?accountId=acct-9999", 404},
        {"/ads/campaigns/cmp-999999", 404},
        {"/ads/campaigns/not-an-id", 404},
        {"/ads/keywords?accountId=acct-0001&isNegative=yes", 422},
        {"/ads/keywords?accountId=acct-0001&matchType=fuzzy", 422},
        {"/ads/ad-groups?accountId=acct-0001&campaignId=cmp-x", 422},
    };
    for (const auto& c : cases) get(c.path, c.status);
    // A user outside the account may not read its campaigns.
    auto outsider = get_as("outsider", "/api/v1/ads/campaigns?accountId=acct-0001");
    ASSERT_TRUE(outsider);
    EXPECT_EQ(outsider->status, 403);
    // An analyst may read but not pause.
    auto analyst = client().Patch("/api/v1/ads/campaigns/cmp-1/pause", bearer(token_for("analyst")),
                                  "", "application/json");
    ASSERT_TRUE(analyst);
    EXPECT_EQ(analyst->status, 403);
}

TEST_F(CampaignEndpoints, EveryAdvertisingRouteChecksItsPermission) {
    struct Case {
        std::string user;
        std::string method;
        std::string path;
    };
    const Case cases[] = {
        {"outsider", "GET", "/ads/campaigns?accountId=acct-0001"},
        {"outsider", "GET", "/ads/campaigns/cmp-1"},
        {"outsider", "GET", "/ads/ad-groups?accountId=acct-0001"},
        {"outsider", "GET", "/ads/keywords?accountId=acct-0001"},
        {"outsider", "GET", "/ads/product-targets?accountId=acct-0001"},
        {"outsider", "GET", "/ads/product-ads?accountId=acct-0001"},
        {"analyst", "PATCH", "/ads/campaigns/cmp-1"},
        {"analyst", "PATCH", "/ads/campaigns/cmp-1/pause"},
        {"analyst", "PATCH", "/ads/campaigns/cmp-1/resume"},
        {"analyst", "POST", "/ads/campaigns/bulk"},
        {"analyst", "POST", "/ads/campaigns/sync"},
        {"analyst", "PATCH", "/ads/ad-groups/agp-1"},
        {"analyst", "PATCH", "/ads/keywords/kwd-1"},
        {"analyst", "POST", "/ads/keywords/bulk"},
        {"analyst", "PATCH", "/ads/product-targets/ptg-1"},
        {"analyst", "PATCH", "/ads/product-ads/pad-1"},
    };
    // Writes are sent with an empty JSON object. The bulk routes answer 422 to such a body in a
    // later test, so 403 here shows the permission is checked before validation.
    for (const auto& c : cases) {
        auto headers = bearer(token_for(c.user));
        std::string path = "/api/v1" + c.path;
        auto r = c.method == "GET"     ? client().Get(path, headers)
                 : c.method == "PATCH" ? client().Patch(path, headers, "{}", "application/json")
                                       : client().Post(path, headers, "{}", "application/json");
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, 403) << c.method << " " << c.path << ": " << r->body;
    }
}

TEST_F(CampaignEndpoints, PauseResumeAndBudgetChangeTheRecordAndLeaveChangeRecords) {
    Json c = some_enabled();
    std::string id = c["id"];
    // A null body goes out as empty text; pause needs no payload.
    auto paused = send("PATCH", "/ads/campaigns/" + id + "/pause", nullptr);
    ASSERT_TRUE(paused);
    ASSERT_EQ(paused->status, 200) << paused->body;
    Json after = body_of(paused);
    EXPECT_EQ(after["state"], "paused");
    EXPECT_EQ(after["status"], "paused");
    EXPECT_EQ(after["outcome"]["status"], "succeeded");
    EXPECT_TRUE(after["outcome"]["platformConfirmed"].get<bool>());
    EXPECT_NE(after["updatedAt"], c["updatedAt"]);

    auto budget = send("PATCH", "/ads/campaigns/" + id, {{"budgetAmount", 42.5}});
    ASSERT_TRUE(budget);
    ASSERT_EQ(budget->status, 200) << budget->body;
    EXPECT_DOUBLE_EQ(campaign(id)["budgetAmount"].get<double>(), 42.5);
    auto resumed = send("PATCH", "/ads/campaigns/" + id + "/resume", nullptr);
    ASSERT_TRUE(resumed);
    EXPECT_EQ(body_of(resumed)["state"], "enabled");

    Json records = changes_of(id);
    // Three changes were made, so three change records, newest first.
    ASSERT_EQ(records.size(), 3u);
    // Newest first: resume, budget, pause.
    EXPECT_EQ(records[1]["action"], "update");
    EXPECT_DOUBLE_EQ(records[1]["before"]["budgetAmount"].get<double>(),
                     c["budgetAmount"].get<double>());
    EXPECT_DOUBLE_EQ(records[1]["after"]["budgetAmount"].get<double>(), 42.5);
    EXPECT_EQ(records[2]["before"]["state"], "enabled");
    EXPECT_EQ(records[2]["after"]["state"], "paused");
    // The record keeps the user and marks the change as coming through the API.
    EXPECT_EQ(records[2]["userId"], "usr-operator");
    EXPECT_EQ(records[2]["source"], "api");

    // Refused budgets: zero, negative, three decimals, not a number, below the 1.00 minimum, and
    // no field at all.
    for (const Json& bad :
         {Json{{"budgetAmount", 0}}, Json{{"budgetAmount", -1}}, Json{{"budgetAmount", 1.234}},
          Json{{"budgetAmount", "abc"}}, Json{{"budgetAmount", 0.99}}, Json::object()}) {
        auto r = send("PATCH", "/ads/campaigns/" + id, bad);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 422) << bad.dump();
    }
    // Refused updates leave no change records.
    EXPECT_EQ(changes_of(id).size(), 3u);
}

TEST_F(CampaignEndpoints, ABudgetBelowTheMarketplaceMinimumIsRefusedAsAmazonWould) {
    Json first = some_enabled(0);
    Json second = some_enabled(1);
    std::string a = first["id"];
    std::string b = second["id"];
    // Below the marketplace minimum of 1.00 USD, a single update is refused with 422.
    auto single = send("PATCH", "/ads/campaigns/" + a, {{"budgetAmount", 0.5}});
    ASSERT_TRUE(single);
    EXPECT_EQ(single->status, 422);
    EXPECT_NE(body_of(single)["message"].get<std::string>().find("marketplace minimum of 1.00 USD"),
              std::string::npos)
        << single->body;
    // In a batch the refusal is that of every item; nothing changes.
    auto bulk = send("POST", "/ads/campaigns/bulk",
                     {{"ids", {a, b}}, {"action", "updateBudget"}, {"payload", {{"budget", 0.5}}}});
    ASSERT_TRUE(bulk);
    ASSERT_EQ(bulk->status, 200) << bulk->body;
    Json result = body_of(bulk);
    EXPECT_EQ(result["failed"], 2);
    for (const auto& item : result["items"]) {
        EXPECT_EQ(item["status"], "failed");
        EXPECT_NE(item["error"].get<std::string>().find("marketplace minimum"), std::string::npos);
    }
    EXPECT_DOUBLE_EQ(campaign(a)["budgetAmount"].get<double>(),
                     first["budgetAmount"].get<double>());
    EXPECT_TRUE(changes_of(a).empty());
    // The minimum itself is accepted.
    auto least = send("PATCH", "/ads/campaigns/" + a, {{"budgetAmount", 1}});
    ASSERT_TRUE(least);
    EXPECT_EQ(least->status, 200) << least->body;
}

TEST_F(CampaignEndpoints, AStaleExpectedVersionFailsThatItemOnly) {
    Json first = some_enabled(0);
    Json second = some_enabled(1);
    std::string a = first["id"];
    std::string b = second["id"];
    // Someone else changes the second campaign after the page loaded it.
    ASSERT_EQ(send("PATCH", "/ads/campaigns/" + b, {{"budgetAmount", 77}})->status, 200);

    // expectedVersions maps each id to the updatedAt the caller saw. Only b's entry is stale, so
    // only b fails.
    auto r = send("POST", "/ads/campaigns/bulk",
                  {{"ids", {a, b}},
                   {"action", "updateBudget"},
                   {"payload",
                    {{"budget", 55},
                     {"expectedVersions", {{a, first["updatedAt"]}, {b, second["updatedAt"]}}}}}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    Json result = body_of(r);
    EXPECT_EQ(result["updated"], 1);
    EXPECT_EQ(result["failed"], 1);
    EXPECT_EQ(result["skipped"], 0);
    ASSERT_EQ(result["items"].size(), 2u);
    EXPECT_EQ(result["items"][0]["id"], a);
    EXPECT_EQ(result["items"][0]["status"], "succeeded");
    EXPECT_EQ(result["items"][1]["id"], b);
    EXPECT_EQ(result["items"][1]["status"], "failed");
    EXPECT_NE(result["items"][1]["error"].get<std::string>().find("changed since it was loaded"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(campaign(a)["budgetAmount"].get<double>(), 55);
    EXPECT_DOUBLE_EQ(campaign(b)["budgetAmount"].get<double>(), 77);
}

TEST_F(CampaignEndpoints, ARepeatedRequestKeyAnswersTheFirstAnswerAndChangesNothingTwice) {
    Json c = some_enabled();
    std::string id = c["id"];
    // The requestKey marks this update; a repeat with the same key must not apply again.
    Json body{{"budgetAmount", 61}, {"requestKey", "5b0c7a52-8d7e-4a53-9a0e-0d2a8f1c2b11"}};
    auto first = send("PATCH", "/ads/campaigns/" + id, body);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << first->body;
    // Meanwhile the budget moves on; the repeated request must not set it back.
    ASSERT_EQ(send("PATCH", "/ads/campaigns/" + id, {{"budgetAmount", 80}})->status, 200);
    // The repeat returns the stored first answer byte for byte, and the budget stays at the later
    // 80. Only two change records exist: 61 and 80.
    auto again = send("PATCH", "/ads/campaigns/" + id, body);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, first->status);
    EXPECT_EQ(body_of(again), body_of(first));
    EXPECT_DOUBLE_EQ(campaign(id)["budgetAmount"].get<double>(), 80);
    EXPECT_EQ(changes_of(id).size(), 2u);

    // A bulk request repeated with its key answers its first result too.
    Json bulk{{"ids", {id}}, {"action", "pause"}, {"requestKey", "bulk-key-1"}};
    auto bulk_first = send("POST", "/ads/campaigns/bulk", bulk);
    auto bulk_again = send("POST", "/ads/campaigns/bulk", bulk);
    ASSERT_TRUE(bulk_first && bulk_again);
    EXPECT_EQ(body_of(bulk_again), body_of(bulk_first));
    EXPECT_EQ(changes_of(id).size(), 3u);
    // The same key for another request is refused rather than answered with the wrong result.
    auto other = send("POST", "/ads/keywords/bulk",
                      {{"ids", {"kw-1"}}, {"action", "pause"}, {"requestKey", "bulk-key-1"}});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 409);
}

TEST_F(CampaignEndpoints, ScriptedPlatformOutcomes) {
    // Each case scripts one outcome for the next campaign change. It lists the expected HTTP
    // status, the item status (null when the request fails outright), and whether the platform
    // confirmed and applied the change.
    struct Case {
        const char* outcome;
        int http_status;
        const char* item_status;
        bool confirmed;
        bool applied;
    };
    const Case cases[] = {
        {"confirmed", 200, "succeeded", true, true},
        {"unconfirmed", 200, "succeeded", false, true},
        {"unknownApplied", 202, "unknown", false, true},
        {"unknownNotApplied", 202, "unknown", false, false},
        {"failed", 503, nullptr, false, false},
    };
    std::size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        // A different campaign per case, since earlier cases leave theirs paused.
        Json before = some_enabled(n++);
        std::string id = before["id"];
        // The status and message only matter for the "failed" outcome, which answers with them.
        auto scripted = control("/ads/outcomes", {{"family", "campaigns"},
                                                  {"outcome", c.outcome},
                                                  {"status", 503},
                                                  {"message", "Amazon Ads is unavailable"}});
        ASSERT_TRUE(scripted);
        ASSERT_EQ(scripted->status, 200) << scripted->body;
        auto r = send("PATCH", "/ads/campaigns/" + id + "/pause", nullptr);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.http_status) << r->body;
        if (c.item_status) {
            EXPECT_EQ(body_of(r)["outcome"]["status"], c.item_status);
            EXPECT_EQ(body_of(r)["outcome"]["platformConfirmed"].get<bool>(), c.confirmed);
        } else {
            EXPECT_EQ(message_of(r), "Amazon Ads is unavailable");
        }
        // The stored state follows whether the platform applied the change, not the HTTP status.
        EXPECT_EQ(campaign(id)["state"], c.applied ? "paused" : "enabled");
        // The script covered one change only: the next one is confirmed again.
        auto next = send("PATCH", "/ads/campaigns/" + id + "/resume", nullptr);
        ASSERT_TRUE(next);
        // Confirmation of the resume is checked only where the pause was applied.
        if (c.applied) {
            EXPECT_TRUE(body_of(next)["outcome"]["platformConfirmed"].get<bool>());
        }
    }
}

TEST_F(CampaignEndpoints, BulkUnknownOutcomesAreReportedPerItem) {
    Json list = get("/ads/keywords?accountId=acct-0001&isNegative=false&state=enabled");
    ASSERT_GE(list.size(), 3u);
    std::vector<std::string> ids = {list[0]["id"], list[1]["id"], list[2]["id"]};
    // The scripted outcome applies to the next two keyword changes only.
    ASSERT_EQ(control("/ads/outcomes",
                      {{"family", "keywords"}, {"count", 2}, {"outcome", "unknownApplied"}})
                  ->status,
              200);
    auto r = send("POST", "/ads/keywords/bulk",
                  {{"ids", ids},
                   {"action", "updateBid"},
                   {"payload", {{"bid", 1.27}}},
                   {"returnItems", true}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    Json result = body_of(r);
    // Unknown outcomes count as failed, although both were applied. The third item is confirmed
    // normally.
    EXPECT_EQ(result["updated"], 1);
    EXPECT_EQ(result["failed"], 2);
    EXPECT_EQ(result["items"][0]["status"], "unknown");
    EXPECT_EQ(result["items"][1]["status"], "unknown");
    EXPECT_EQ(result["items"][2]["status"], "succeeded");
    EXPECT_TRUE(result["items"][2]["platformConfirmed"].get<bool>());
    // unknownApplied still changes the bid, so all three keywords end at 1.27.
    for (const auto& k : get("/ads/keywords?accountId=acct-0001&isNegative=false&state=enabled")) {
        if (std::find(ids.begin(), ids.end(), k["id"]) != ids.end()) {
            EXPECT_DOUBLE_EQ(k["bid"].get<double>(), 1.27);
        }
    }
}

TEST_F(CampaignEndpoints, BulkRequestsAreCheckedBeforeAnythingChanges) {
    std::string id = some_enabled()["id"];
    struct Case {
        Json body;
        int status;
    };
    // Malformed bulk requests are refused as a whole with 422: no body, no ids, an unknown action,
    // non-string ids, a zero budget, a missing payload, or 1001 ids.
    const Case cases[] = {
        {Json::object(), 422},
        {{{"ids", Json::array()}, {"action", "pause"}}, 422},
        {{{"ids", {id}}, {"action", "explode"}}, 422},
        {{{"ids", {1, 2}}, {"action", "pause"}}, 422},
        {{{"ids", {id}}, {"action", "updateBudget"}, {"payload", {{"budget", 0}}}}, 422},
        {{{"ids", {id}}, {"action", "updateBudget"}}, 422},
        {{{"ids", std::vector<std::string>(1001, id)}, {"action", "pause"}}, 422},
    };
    for (const auto& c : cases) {
        auto r = send("POST", "/ads/campaigns/bulk", c.body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.body.dump().substr(0, 200);
    }
    // No case above changed anything.
    EXPECT_TRUE(changes_of(id).empty());

    // Unknown, repeated and archived ids are outcomes of their own items.
    auto r = send("POST", "/ads/campaigns/bulk",
                  {{"ids", {id, "cmp-999999", id}}, {"action", "archive"}});
    ASSERT_TRUE(r);
    Json result = body_of(r);
    EXPECT_EQ(result["items"][0]["status"], "succeeded");
    EXPECT_EQ(result["items"][1]["status"], "failed");
    EXPECT_EQ(result["items"][2]["status"], "skipped");
    // An archived campaign cannot be resumed.
    auto archived = send("PATCH", "/ads/campaigns/" + id + "/resume", nullptr);
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->status, 409);
}

TEST_F(CampaignEndpoints, SyncCountsTheCampaignsOfActiveAccounts) {
    auto one = send("POST", "/ads/campaigns/sync", {{"accountId", "acct-0001"}});
    ASSERT_TRUE(one);
    ASSERT_EQ(one->status, 200) << one->body;
    // Syncing one account reports as many campaigns as its list holds.
    EXPECT_EQ(body_of(one)["synced"].get<std::size_t>(),
              get("/ads/campaigns?accountId=acct-0001").size());
    // acct-0002 is refused with 409, in line with the test's premise that only active accounts are
    // synced.
    auto expired = send("POST", "/ads/campaigns/sync", {{"accountId", "acct-0002"}});
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->status, 409);
    // An empty body syncs every active account, which together hold more campaigns than acct-0001
    // alone.
    auto all = send("POST", "/ads/campaigns/sync", Json::object());
    ASSERT_TRUE(all);
    EXPECT_GT(body_of(all)["synced"].get<std::int64_t>(),
              body_of(one)["synced"].get<std::int64_t>());
}

}  // namespace
}  // namespace sandbox::testing
