// The operation log: seeded history from every source, filters, and live changes as they happen.
#include <set>

#include "support.hpp"

namespace sandbox::testing {
namespace {

// Fixture for the audit-log tests, signed in as operator. fetch returns the raw result so a test
// can check the status, while log expects 200 and returns the parsed body.
class AuditLog : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
    }

    httplib::Result fetch(const std::string& query) const {
        return client().Get("/api/v1/ads/audit-log" + query, bearer(m_token));
    }

    Json log(const std::string& query) const {
        auto r = fetch(query);
        EXPECT_TRUE(r);
        if (!r) return Json();
        // The query is printed with a failure so the filter that went wrong shows in the output.
        EXPECT_EQ(r->status, 200) << query << ": " << r->body;
        return body_of(r);
    }

    std::string m_token;
};

TEST_F(AuditLog, SeededHistoryComesFromPeopleRulesAndProposalsNewestFirst) {
    // limit=200 fetches the whole seeded history in one request, and at least five records must
    // come back.
    Json records = log("?accountId=acct-0001&limit=200");
    ASSERT_GE(records.size(), 5u);
    std::set<std::string> sources;
    bool unrecorded = false;
    bool rule_in_record = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Json& r = records[i];
        EXPECT_EQ(r["accountId"], "acct-0001");
        EXPECT_EQ(r["entityKind"], "campaign");
        EXPECT_TRUE(r["beforeData"].is_object());
        EXPECT_TRUE(r["afterData"].is_object());
        // performedAt values are compared as text, so newest-first holds only while every
        // timestamp has one fixed-width form.
        if (i > 0) {
            EXPECT_GE(records[i - 1]["performedAt"].get<std::string>(),
                      r["performedAt"].get<std::string>());
        }
        // Records may lack a top-level source. The test needs at least one such record that names
        // automation inside afterData instead.
        if (r.contains("source")) {
            sources.insert(r["source"].get<std::string>());
        } else {
            unrecorded = true;
            // value() yields an empty string when afterData has no source key, so those records do
            // not count.
            if (r["afterData"].value("source", "") == "automation") rule_in_record = true;
        }
    }
    EXPECT_EQ(sources, (std::set<std::string>{"manual", "automation", "ai"}));
    EXPECT_TRUE(unrecorded);
    EXPECT_TRUE(rule_in_record);
    EXPECT_EQ(records.front()["performedBy"], "Avery Lin");

    // Another account's history is its own.
    for (const Json& r : log("?accountId=acct-0003")) EXPECT_EQ(r["accountId"], "acct-0003");
    // limit caps the number of records returned.
    EXPECT_EQ(log("?accountId=acct-0001&limit=2").size(), 2u);
}

TEST_F(AuditLog, AChangeAppearsFirstAsAManualRecordOfItsObject) {
    auto list = client().Get(
        "/api/v1/ads/campaigns?campaignType=sponsoredProducts&state=enabled&accountId=acct-0001",
        bearer(m_token));
    ASSERT_TRUE(list);
    // at(0) throws if no enabled sponsored-products campaign exists, so the seed must hold one.
    Json campaign = body_of(list).at(0);
    std::string id = campaign["id"];
    auto changed = client().Patch("/api/v1/ads/campaigns/" + id, bearer(m_token),
                                  R"({"budgetAmount": 42.5})", "application/json");
    ASSERT_TRUE(changed);
    ASSERT_EQ(changed->status, 200) << changed->body;

    Json mine = log("?accountId=acct-0001&entityKind=campaign&entityId=" + id);
    // Exactly one record for this campaign means the seed had none for it and the single PATCH
    // wrote one.
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["source"], "manual");
    EXPECT_EQ(mine[0]["result"], "succeeded");
    EXPECT_EQ(mine[0]["performedBy"], "Avery Lin");
    // beforeData keeps the budget as it was when listed; afterData holds the new 42.5.
    EXPECT_DOUBLE_EQ(mine[0]["beforeData"]["budgetAmount"].get<double>(),
                     campaign["budgetAmount"].get<double>());
    EXPECT_DOUBLE_EQ(mine[0]["afterData"]["budgetAmount"].get<double>(), 42.5);
    // The change just made is now the newest record of the whole account.
    EXPECT_EQ(log("?accountId=acct-0001").front()["entityId"], id);
    // The entity kind is part of the match: the same id filed under keyword finds nothing.
    EXPECT_TRUE(log("?accountId=acct-0001&entityKind=keyword&entityId=" + id).empty());
}

TEST_F(AuditLog, FiltersAreValidatedAndForeignAccountsRefused) {
    struct Case {
        const char* query;
        int status;
    };
    // limit must lie in 1 to 500, so 0, 501 and a non-number are refused. An unknown entityKind is
    // refused, and an unknown account gets 404. An empty query is accepted, because accountId is
    // optional here, unlike on the creative lists.
    for (auto c : {Case{"?limit=0", 400}, Case{"?limit=501", 400}, Case{"?limit=abc", 400},
                   Case{"?entityKind=spaceship", 400}, Case{"?accountId=acct-9999", 404},
                   Case{"?entityKind=cmp", 200}, Case{"?targetKind=asin", 200}, Case{"", 200}}) {
        auto r = fetch(c.query);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.query << " " << r->body;
    }
    auto outsider = client().Get("/api/v1/ads/audit-log", bearer(token_for("outsider")));
    ASSERT_TRUE(outsider);
    EXPECT_EQ(outsider->status, 403);
    // The analyst, who is refused changes elsewhere, may still read the log.
    auto analyst = client().Get("/api/v1/ads/audit-log", bearer(token_for("analyst")));
    ASSERT_TRUE(analyst);
    EXPECT_EQ(analyst->status, 200);
}

}  // namespace
}  // namespace sandbox::testing
