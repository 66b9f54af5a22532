// Portfolios: the list with budget policies, create and edit with request ids and versions, the
// campaign listing by ad type, and moves checked against each campaign's expected portfolio.
#include <set>

#include "support.hpp"

namespace sandbox::testing {
namespace {

// The account that every request and listing in these tests targets.
constexpr const char* k_account = "acct-0001";

class Portfolios : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
    }

    // Like the placements helper but with PATCH added, and it always uses the operator token. A
    // status mismatch is reported as a failure, yet the parsed body is still returned; only a
    // missing response gives an empty Json.
    Json call(const std::string& method, const std::string& path, const Json& body = Json(),
              int expected = 200) const {
        auto c = client();
        std::string url = "/api/v1" + path;
        httplib::Result r = method == "GET" ? c.Get(url, bearer(m_token))
                            : method == "PATCH"
                                ? c.Patch(url, bearer(m_token), body.dump(), "application/json")
                                : c.Post(url, bearer(m_token), body.dump(), "application/json");
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, expected)
            << method << " " << path << " " << body.dump() << ": " << r->body;
        return body_of(r);
    }

    // Builds a confirmed create or edit body. The amount defaults to a null Json, which suits
    // NO_CAP portfolios. The requestId is what makes a repeated request return the first outcome.
    static Json request(const std::string& id, const std::string& name, const std::string& policy,
                        Json amount = Json()) {
        return {{"accountId", k_account}, {"confirmed", true},      {"requestId", id},
                {"portfolioName", name},  {"budgetPolicy", policy}, {"budgetAmount", amount}};
    }

    Json portfolios() const {
        return call("GET", std::string("/ads/portfolios?accountId=") + k_account);
    }
    Json campaigns() const {
        return call("GET", std::string("/ads/portfolios/campaigns?accountId=") + k_account);
    }
    // Each item names a campaign and the portfolio it is expected to be in, or null. The service
    // compares that expectation before moving it, and gives each item its own result.
    Json move(const std::string& id, const Json& destination, const Json& items,
              int expected = 200) const {
        return call("POST", "/ads/portfolios/move-campaigns",
                    {{"accountId", k_account},
                     {"confirmed", true},
                     {"requestId", id},
                     {"portfolioId", destination},
                     {"items", items}},
                    expected);
    }

    std::string m_token;
};

TEST_F(Portfolios, TheSeededListShowsEachBudgetPolicy) {
    Json list = portfolios();
    // The listing holds three portfolios, one for each budget policy. budgetAmount is present
    // exactly when the policy is not NO_CAP, and startDate only for DATE_RANGE.
    ASSERT_EQ(list.size(), 3u);
    std::set<std::string> policies;
    for (const Json& p : list) {
        policies.insert(p["budgetPolicy"].get<std::string>());
        EXPECT_EQ(p["id"], p["portfolioId"]);
        EXPECT_FALSE(p["expectedVersion"].get<std::string>().empty());
        EXPECT_TRUE(p["inBudget"].is_boolean());
        EXPECT_EQ(p.contains("budgetAmount"), p["budgetPolicy"] != "NO_CAP");
        EXPECT_EQ(p.contains("startDate"), p["budgetPolicy"] == "DATE_RANGE");
    }
    EXPECT_EQ(policies, (std::set<std::string>{"NO_CAP", "MONTHLY_RECURRING", "DATE_RANGE"}));
}

TEST_F(Portfolios, ARepeatedRequestIdIsAnsweredWithTheFirstOutcome) {
    Json first = call("POST", "/ads/portfolios",
                      request("aa11", "Holiday cap", "MONTHLY_RECURRING", 250), 201);
    // The amount comes back as a number, so 250 is compared as 250.0.
    EXPECT_EQ(first["budgetAmount"], 250.0);
    // A retry with the same id, even with other fields, is the first attempt and makes nothing.
    Json again = call("POST", "/ads/portfolios",
                      request("aa11", "Holiday cap 2", "MONTHLY_RECURRING", 300), 201);
    EXPECT_EQ(again["id"], first["id"]);
    EXPECT_EQ(again["portfolioName"], "Holiday cap");
    // Three initial portfolios plus the one made above give 4, which shows the retry created
    // nothing.
    EXPECT_EQ(portfolios().size(), 4u);

    // A request the service refused as malformed never reached Amazon: it is no attempt.
    call("POST", "/ads/portfolios", request("bb22", "", "NO_CAP"), 422);
    // The earlier 422 did not use up the id "bb22", so the same id now creates the portfolio with
    // 201.
    call("POST", "/ads/portfolios", request("bb22", "Named now", "NO_CAP"), 201);
    // Names are compared without regard to case, so "named NOW" clashes with "Named now" and is
    // refused with 409.
    Json taken = call("POST", "/ads/portfolios", request("cc33", "named NOW", "NO_CAP"), 409);
    EXPECT_NE(taken["message"].get<std::string>().find("already exists"), std::string::npos);
}

TEST_F(Portfolios, InvalidBudgetsAreRefused) {
    struct Case {
        const char* why;
        Json body;
    };
    Json range = request("x1", "Range", "DATE_RANGE", 100);
    range["startDate"] = "2026-05-10";
    range["endDate"] = "2026-05-09";
    Json unconfirmed = request("x4", "Unticked", "NO_CAP");
    unconfirmed["confirmed"] = false;
    // Statuses from 409 to 422 are accepted: a name clash gives 409 while the other refusals give
    // 422. Each refusal must still carry a message. "always ON" is expected to clash, ignoring
    // case, with an existing name.
    const Case cases[] = {
        {"the end lies before the start", range},
        {"a monthly cap needs an amount above zero", request("x2", "Zero", "MONTHLY_RECURRING", 0)},
        {"unknown policy", request("x3", "Odd", "WEEKLY", 10)},
        {"the tick is required", unconfirmed},
        {"a name is unique in the account", request("x5", "always ON", "NO_CAP")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto r = client().Post("/api/v1/ads/portfolios", bearer(m_token), c.body.dump(),
                               "application/json");
        ASSERT_TRUE(r);
        EXPECT_GE(r->status, 409);
        EXPECT_LE(r->status, 422);
        EXPECT_FALSE(message_of(r).empty());
    }
    Json same_day = request("x6", "One day", "DATE_RANGE", 100);
    same_day["startDate"] = "2026-05-10";
    // An end equal to the start is allowed. An end given with a time part is stored as the plain
    // date.
    same_day["endDate"] = "2026-05-10T00:00:00Z";
    Json made = call("POST", "/ads/portfolios", same_day, 201);
    EXPECT_EQ(made["endDate"], "2026-05-10");
    // Only the same-day portfolio was added to the three initial ones; every refused case created
    // nothing.
    EXPECT_EQ(portfolios().size(), 4u);
}

TEST_F(Portfolios, AnEditAgainstAStaleVersionIsRefused) {
    Json made =
        call("POST", "/ads/portfolios", request("e1", "Editable", "MONTHLY_RECURRING", 100), 201);
    std::string path = "/ads/portfolios/" + made["id"].get<std::string>();
    Json edit = request("e2", "Editable", "MONTHLY_RECURRING", 120);
    // An edit must carry the version returned by create. The accepted PATCH returns a new version,
    // which makes the original token stale for the next edit.
    edit["expectedVersion"] = made["expectedVersion"];
    Json changed = call("PATCH", path, edit);
    EXPECT_EQ(changed["budgetAmount"], 120.0);
    EXPECT_NE(changed["expectedVersion"], made["expectedVersion"]);

    Json stale = request("e3", "Editable", "NO_CAP");
    stale["expectedVersion"] = made["expectedVersion"];
    Json refused = call("PATCH", path, stale, 409);
    EXPECT_NE(refused["message"].get<std::string>().find("changed since it was loaded"),
              std::string::npos);

    Json log = call(
        "GET", "/ads/audit-log?entityKind=portfolio&entityId=" + made["id"].get<std::string>());
    // The log lists the newest entry first: the update, then the create. The refused stale edit
    // added no entry, which leaves two.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["action"], "updatePortfolio");
    EXPECT_EQ(log[0]["beforeData"]["budgetAmount"], 100.0);
    EXPECT_EQ(log[0]["afterData"]["budgetAmount"], 120.0);
    EXPECT_EQ(log[1]["action"], "createPortfolio");
}

TEST_F(Portfolios, ACampaignMovedMeanwhileFailsAloneWhileTheOthersMove) {
    Json target = call("POST", "/ads/portfolios", request("m0", "Target", "NO_CAP"), 201);
    std::string destination = target["id"];
    Json listed = campaigns();
    EXPECT_TRUE(listed["errors"].empty());
    std::vector<Json> movable;
    std::set<std::string> types;
    // Keeps the first non-archived campaign of each ad type, so movable holds one campaign per
    // type, three in all.
    for (const Json& c : listed["items"]) {
        if (c["state"] == "archived" || types.count(c["type"].get<std::string>())) continue;
        types.insert(c["type"].get<std::string>());
        movable.push_back(c);
    }
    ASSERT_EQ(movable.size(), 3u);
    // The expected portfolio is the one seen in the listing, or null when the campaign had none.
    auto item = [](const Json& c) {
        return Json{{"type", c["type"]},
                    {"campaignId", c["campaignId"]},
                    {"expectedPortfolioId", c.value("portfolioId", Json())}};
    };
    // Someone else moves the third campaign out of what was listed.
    Json elsewhere = call("POST", "/ads/portfolios", request("m1", "Elsewhere", "NO_CAP"), 201);
    // Moving the third campaign to another portfolio under a separate request id makes its listed
    // expectation stale.
    move("m2", elsewhere["id"], Json::array({item(movable[2])}));

    Json items = Json::array({item(movable[0]), item(movable[1]), item(movable[2])});
    Json answer = move("m3", destination, items);
    ASSERT_EQ(answer["items"].size(), 3u);
    EXPECT_EQ(answer["items"][0]["status"], "success");
    EXPECT_EQ(answer["items"][1]["status"], "success");
    // Only the stale item fails; the two with correct expectations are moved in the same request.
    EXPECT_EQ(answer["items"][2]["status"], "failed");
    EXPECT_NE(answer["items"][2]["message"].get<std::string>().find("moved since it was listed"),
              std::string::npos);
    EXPECT_EQ(answer["items"][2]["campaignId"], movable[2]["campaignId"]);
    // The same request id answers the same results without moving anything again.
    EXPECT_EQ(move("m3", destination, items), answer);

    // Campaigns are gathered in listing order, so the comparison expects the first and second
    // movable campaigns, in that order.
    std::vector<std::string> inside;
    Json after = campaigns();
    for (const Json& c : after["items"])
        if (c.contains("portfolioId") && c["portfolioId"] == destination)
            inside.push_back(c["campaignId"]);
    EXPECT_EQ(inside,
              (std::vector<std::string>{movable[0]["campaignId"], movable[1]["campaignId"]}))
        << answer.dump();
    // The log is looked up by the listing's id field. Its newest entry records the move, with the
    // destination in afterData.
    Json log = call("GET", "/ads/audit-log?entityId=" + movable[0]["id"].get<std::string>());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0]["action"], "movePortfolio");
    EXPECT_EQ(log[0]["afterData"]["portfolioId"], destination);
}

TEST_F(Portfolios, AScriptedListingErrorLeavesThatAdTypeOut) {
    // A listing error is scripted for the sd type. The listing still succeeds, reports the error
    // with its message, and leaves out every sd campaign.
    ASSERT_EQ(
        control("/portfolios/listing-errors", {{"type", "sd"}, {"message", "throttled"}})->status,
        200);
    Json listed = campaigns();
    ASSERT_EQ(listed["errors"].size(), 1u);
    EXPECT_EQ(listed["errors"][0], (Json{{"type", "sd"}, {"message", "throttled"}}));
    for (const Json& c : listed["items"]) EXPECT_NE(c["type"], "sd");
}

TEST_F(Portfolios, AnAmazonRefusalOrUnknownOutcomeIsNeverASuccess) {
    // A scripted refusal with status 502 comes back to the caller as 502 and creates nothing.
    control("/ads/outcomes", {{"family", "portfolios"}, {"outcome", "failed"}, {"status", 502}});
    call("POST", "/ads/portfolios", request("u1", "Refused", "NO_CAP"), 502);
    control("/ads/outcomes", {{"family", "portfolios"}, {"outcome", "unknownApplied"}});
    // The unknown outcome is answered with 504 although the creation took effect.
    call("POST", "/ads/portfolios", request("u2", "Unsure", "NO_CAP"), 504);
    // Applied after all: the retry with the same id finds it instead of making a second one.
    Json found = call("POST", "/ads/portfolios", request("u2", "Unsure", "NO_CAP"), 201);
    EXPECT_EQ(found["portfolioName"], "Unsure");
    EXPECT_EQ(portfolios().size(), 4u);

    // A move Amazon did not confirm is unknown, not failed: it may have happened.
    Json listed = campaigns();
    Json movable;
    // Keeps the last listed campaign that is not archived and has no portfolio, so null is the
    // correct expectation for it.
    for (const Json& c : listed["items"])
        if (c["state"] != "archived" && !c.contains("portfolioId")) movable = c;
    ASSERT_TRUE(movable.is_object()) << listed.dump();
    control("/ads/outcomes", {{"family", "portfolios"}, {"outcome", "unknownApplied"}});
    // The scripted unknown outcome applies to this move as well. The item is reported as unknown,
    // with a message saying the move was not confirmed.
    Json answer = move("u3", found["id"],
                       Json::array({{{"type", movable["type"]},
                                     {"campaignId", movable["campaignId"]},
                                     {"expectedPortfolioId", nullptr}}}));
    ASSERT_EQ(answer["items"].size(), 1u);
    EXPECT_EQ(answer["items"][0]["status"], "unknown");
    EXPECT_NE(answer["items"][0]["message"].get<std::string>().find("did not confirm"),
              std::string::npos);
}

}  // namespace
}  // namespace sandbox::testing
