// Configuration snapshots: comparison with the current configuration after changes, restores of
// chosen fields against a version and a request key, and the reconciliation of restores whose
// outcome Amazon did not confirm.
#include "sandbox/snapshots.hpp"

#include "sandbox/ads_model.hpp"
#include "support.hpp"

namespace sandbox::testing {
namespace {

// The fixture picks the first non-archived Sponsored Products campaign of acct-0001. The helpers
// wrap the snapshot, preview, restore and history endpoints around it.
class Snapshots : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
        for (const Json& c : call("GET", "/ads/campaigns?accountId=acct-0001")) {
            bool archived = c["status"] == "archived" || c["state"] == "archived";
            if (c["campaignType"] == "sponsoredProducts" && !archived && m_campaign.empty())
                m_campaign = c["id"];
        }
        ASSERT_FALSE(m_campaign.empty());
    }

    // Handles GET and PATCH, and treats any other method as POST. An empty `token` means the
    // operator, while a non-empty one lets a case act as another role. The body is returned
    // whatever the status, so refusal messages can be read.
    Json call(const std::string& method, const std::string& path, const Json& body = Json(),
              int expected = 200, const std::string& token = "") const {
        auto c = client();
        std::string url = "/api/v1" + path;
        const auto& who = token.empty() ? m_token : token;
        httplib::Result r = method == "GET" ? c.Get(url, bearer(who))
                            : method == "PATCH"
                                ? c.Patch(url, bearer(who), body.dump(), "application/json")
                                : c.Post(url, bearer(who), body.dump(), "application/json");
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, expected)
            << method << " " << path << " " << body.dump() << ": " << r->body;
        return body_of(r);
    }

    // Saves a campaign snapshot of the fixture campaign and returns its id. Creation must answer
    // 201.
    std::string take_snapshot() const {
        Json created = call("POST", "/ads/snapshots",
                            {{"snapshotName", "Before the spring push"},
                             {"campaignId", m_campaign},
                             {"accountId", "acct-0001"},
                             {"notes", "baseline"}},
                            201);
        return created["id"];
    }

    Json campaign() const { return call("GET", "/ads/campaigns/" + m_campaign); }

    // Makes two fields differ from any snapshot taken before. The budget rises by 7, and the first
    // listed placement's percentage plus 15 is written as PLACEMENT_TOP, e.g. 20 becomes 35. The
    // placement write must quote the `expectedVersion` just read and set `confirmed`.
    void change_budget_and_top_placement() const {
        double budget = campaign()["budgetAmount"];
        call("PATCH", "/ads/campaigns/" + m_campaign, {{"budgetAmount", budget + 7}});
        Json placements = call("GET", "/ads/campaigns/" + m_campaign + "/placements");
        std::int64_t top = placements["placements"][0]["percentage"];
        call("POST", "/ads/campaigns/" + m_campaign + "/placements",
             {{"expectedVersion", placements["expectedVersion"]},
              {"confirmed", true},
              {"changes", {{{"placement", "PLACEMENT_TOP"}, {"percentage", top + 15}}}}});
    }

    Json preview(const std::string& snapshot) const {
        return call("GET", "/ads/snapshots/" + snapshot + "/preview");
    }

    // Returns the first comparison row for `field`, or null Json when there is none. Checks on a
    // missing row therefore compare against null.
    static Json row_of(const Json& preview, const std::string& field) {
        for (const Json& row : preview["rows"])
            if (row["field"] == field) return row;
        return Json();
    }

    // A restore quotes the preview's `expectedVersion`, which the server compares with the
    // campaign's current version. It carries the chosen fields, the confirmation, and a request
    // key that makes repeats return the first outcome.
    static Json restore_body(const Json& preview, Json fields, const std::string& key) {
        return {{"fields", std::move(fields)},
                {"expectedVersion", preview["expectedVersion"]},
                {"confirmed", true},
                {"requestKey", key}};
    }

    Json restore(const std::string& snapshot, const Json& body, int expected = 200) const {
        return call("POST", "/ads/snapshots/" + snapshot + "/restore", body, expected);
    }

    Json history() const { return call("GET", "/ads/snapshots/history?accountId=acct-0001"); }

    std::string m_token;
    std::string m_campaign;
};

TEST_F(Snapshots, TheListShowsASavedSnapshotOfOneCampaign) {
    std::string id = take_snapshot();
    Json list = call("GET", "/ads/snapshots?accountId=acct-0001");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], id);
    EXPECT_EQ(list[0]["snapshotKind"], "campaign");
    EXPECT_EQ(list[0]["relatedCampaignId"], m_campaign);
    EXPECT_EQ(list[0]["notes"], "baseline");
    EXPECT_TRUE(list[0]["createdBy"].is_string());
    EXPECT_TRUE(list[0]["snapshotData"]["sourceUpdatedAt"].is_string());
    // Another account sees an empty list, not the snapshot.
    EXPECT_EQ(call("GET", "/ads/snapshots?accountId=acct-0002"), Json::array());
}

TEST_F(Snapshots, TheComparisonShowsWhatChangedSinceTheSnapshot) {
    std::string id = take_snapshot();
    Json unchanged = preview(id);
    // A fresh comparison has nine rows, and none of them has changed yet.
    ASSERT_EQ(unchanged["rows"].size(), 9u);
    for (const Json& row : unchanged["rows"]) EXPECT_FALSE(row["changed"]) << row.dump();

    Json before = campaign();
    change_budget_and_top_placement();
    Json changed = preview(id);
    // Each edit moves the version, so a restore must quote a preview read after the latest edit.
    EXPECT_NE(changed["expectedVersion"], unchanged["expectedVersion"]);
    EXPECT_EQ(changed["campaignName"], before["campaignName"]);
    Json budget = row_of(changed, "budgetAmount");
    EXPECT_TRUE(budget["changed"]);
    EXPECT_TRUE(budget["restorable"]);
    EXPECT_EQ(budget["saved"], before["budgetAmount"]);
    // The current budget is the saved one plus 7, e.g. 50 becomes 57.
    EXPECT_EQ(budget["current"], before["budgetAmount"].get<double>() + 7);
    EXPECT_TRUE(row_of(changed, "placementBidding")["changed"]);
    EXPECT_FALSE(row_of(changed, "campaignName")["changed"]);
    // Fields the platform update API does not take say so, changed or not.
    Json start = row_of(changed, "startDate");
    EXPECT_FALSE(start["restorable"]);
    EXPECT_EQ(start["reason"], "平台更新接口暂不支持此字段");
}

TEST_F(Snapshots, RestoringOnlyTheBudgetLeavesThePlacementUntouched) {
    std::string id = take_snapshot();
    Json saved_budget = campaign()["budgetAmount"];
    change_budget_and_top_placement();
    Json placements_after_change = call("GET", "/ads/campaigns/" + m_campaign + "/placements");

    Json compared = preview(id);
    // Only `budgetAmount` is chosen, so exactly one item comes back and the placement stays as
    // changed.
    Json body = restore_body(compared, {"budgetAmount"}, "key-budget-1");
    Json result = restore(id, body);
    ASSERT_EQ(result["items"].size(), 1u);
    EXPECT_EQ(result["items"][0]["field"], "budgetAmount");
    EXPECT_EQ(result["items"][0]["status"], "confirmed");
    EXPECT_EQ(result["items"][0]["platformConfirmed"], true);

    EXPECT_EQ(campaign()["budgetAmount"], saved_budget);
    EXPECT_EQ(call("GET", "/ads/campaigns/" + m_campaign + "/placements")["placements"],
              placements_after_change["placements"]);
    Json again = preview(id);
    EXPECT_FALSE(row_of(again, "budgetAmount")["changed"]);
    EXPECT_TRUE(row_of(again, "placementBidding")["changed"]);

    // The same key answers the first outcome and restores nothing twice.
    EXPECT_EQ(restore(id, body), result);
    // Even after the repeat, there is a single history entry.
    Json entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["entityId"], m_campaign);
    EXPECT_EQ(entries[0]["afterData"]["snapshotId"], id);
    EXPECT_EQ(entries[0]["afterData"]["status"], "confirmed");
    // `budgetAmount` was sent to the platform, and no field stayed local only.
    EXPECT_EQ(entries[0]["afterData"]["pushedFields"], Json::array({"budgetAmount"}));
    EXPECT_EQ(entries[0]["afterData"]["localOnlyFields"], Json::array());

    // The first audit entry for the campaign must be this restore, recording the saved budget as
    // its after value.
    Json log = call("GET", "/ads/audit-log?entityId=" + m_campaign);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0]["action"], "restoreSnapshot");
    EXPECT_EQ(log[0]["source"], "snapshot");
    EXPECT_EQ(log[0]["afterData"]["budgetAmount"], saved_budget);
}

TEST_F(Snapshots, RestoringThePlacementsWritesThemAsOneRecord) {
    std::string id = take_snapshot();
    Json saved = call("GET", "/ads/campaigns/" + m_campaign + "/placements")["placements"];
    change_budget_and_top_placement();
    // `placementBidding` restores all saved placements together, while the budget stays changed.
    Json result = restore(id, restore_body(preview(id), {"placementBidding"}, "key-placements-1"));
    EXPECT_EQ(result["status"], "confirmed");
    EXPECT_EQ(call("GET", "/ads/campaigns/" + m_campaign + "/placements")["placements"], saved);
    EXPECT_TRUE(row_of(preview(id), "budgetAmount")["changed"]);
}

// The comparison is read before a further +3 budget edit, so its `expectedVersion` is stale. The
// restore must answer 409 asking for a new preview, leave the budget at +3 and record no history.
TEST_F(Snapshots, AStaleVersionIsAConflictAndRestoresNothing) {
    std::string id = take_snapshot();
    change_budget_and_top_placement();
    Json compared = preview(id);
    double budget = campaign()["budgetAmount"];
    call("PATCH", "/ads/campaigns/" + m_campaign, {{"budgetAmount", budget + 3}});

    Json refused = restore(id, restore_body(compared, {"budgetAmount"}, "key-stale"), 409);
    EXPECT_NE(refused["message"].get<std::string>().find("preview again"), std::string::npos);
    EXPECT_EQ(campaign()["budgetAmount"], budget + 3);
    EXPECT_EQ(history(), Json::array());
}

// An edit from elsewhere that lands after the comparison was read but before the restore writes
// (the window the version check at the door cannot see) is refused, not overwritten.
TEST_F(Snapshots, AnEditLandingDuringTheRestoreIsRefusedNotOverwritten) {
    // `restore_fields` is called directly on the service state, so edits can land between reading
    // the configuration and writing it.
    App& app = m_service->state();
    const auto campaign_id = parse_public_id(EntityKind::campaign, m_campaign);
    ASSERT_TRUE(campaign_id);
    // The org of acct-0001 is read from the database, and both layers of the result must hold a
    // value before `**org` is used.
    auto org = app.db->first<std::string>("SELECT org_id FROM ad_accounts WHERE id = 'acct-0001'",
                                          {}, [](const Row& r) { return r.text(0); });
    ASSERT_TRUE(org && *org);
    const Principal who{"operator", **org, "operator", {}, "", ""};
    // Reads the campaign configuration as the server holds it now. On failure it records the
    // failure and returns an empty configuration.
    auto read = [&] {
        auto config = campaign_configuration(app, **org, *campaign_id);
        EXPECT_TRUE(config && *config);
        return config && *config ? **config : CampaignConfiguration{};
    };
    const Json saved = read().fields;
    change_budget_and_top_placement();
    // Pausing or resuming makes the status differ from the saved one, so it becomes restorable
    // later.
    const std::string flip = saved["status"] == "paused" ? "/resume" : "/pause";
    call("PATCH", "/ads/campaigns/" + m_campaign + flip, Json::object());
    const CampaignConfiguration compared = read();

    // After `compared` is taken, the budget gets +3 and then +7 and the top placement moves again,
    // so `compared` is stale. E.g. 57 becomes 60 and then 67.
    double budget = campaign()["budgetAmount"];
    call("PATCH", "/ads/campaigns/" + m_campaign, {{"budgetAmount", budget + 3}});
    change_budget_and_top_placement();
    Json placements_now = call("GET", "/ads/campaigns/" + m_campaign + "/placements")["placements"];

    // Both fields must fail against the stale version, and neither the budget nor the placements
    // may change.
    auto outcomes = restore_fields(app, who, compared, saved, {"budgetAmount", "placementBidding"},
                                   std::string("key-race"));
    ASSERT_EQ(outcomes.size(), 2u);
    for (const auto& o : outcomes) EXPECT_EQ(o.status, "failed") << o.field << " " << o.error;
    EXPECT_EQ(campaign()["budgetAmount"], budget + 3 + 7);
    EXPECT_EQ(call("GET", "/ads/campaigns/" + m_campaign + "/placements")["placements"],
              placements_now);

    // Read afresh, the restore writes the budget and then the status, each against the version
    // the write before it left.
    auto again =
        restore_fields(app, who, read(), saved, {"budgetAmount", "status", "placementBidding"},
                       std::string("key-fresh"));
    ASSERT_EQ(again.size(), 3u);
    for (const auto& o : again) EXPECT_NE(o.status, "failed") << o.field << " " << o.error;
    EXPECT_EQ(campaign()["budgetAmount"], saved["budgetAmount"]);
    EXPECT_EQ(campaign()["status"], saved["status"]);
}

TEST_F(Snapshots, AnUnconfirmedRestoreIsReconciledByReadingThePlatform) {
    struct Case {
        const char* scripted;
        const char* recorded;
        const char* reconciled;
    };
    // Each case scripts the next campaign write outcome, then checks the recorded status and the
    // status after reconciling.
    const Case cases[] = {
        // Amazon applied the change but the answer was lost.
        {"unknownApplied", "unknown", "reconciled_match"},
        // The change never reached the campaign.
        {"unknownNotApplied", "unknown", "reconciled_different"},
        // Accepted without Amazon's confirmation: only the local draft is known to hold it.
        {"unconfirmed", "pending", "reconciled_match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scripted);
        // Resetting gives each case one snapshot and an empty history. The token is issued again
        // after the reset.
        ASSERT_EQ(control("/reset", Json::object())->status, 200);
        m_token = token_for("operator");
        std::string id = take_snapshot();
        change_budget_and_top_placement();
        ASSERT_EQ(
            control("/ads/outcomes", {{"family", "campaigns"}, {"outcome", c.scripted}})->status,
            200);
        Json result = restore(
            id, restore_body(preview(id), {"budgetAmount"}, std::string("key-") + c.scripted));
        EXPECT_EQ(result["status"], c.recorded);
        Json entries = history();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0]["afterData"]["status"], c.recorded);

        std::string path = "/ads/snapshots/" + id + "/restores/" +
                           entries[0]["id"].get<std::string>() + "/reconcile";
        // Reconciling reads the platform and settles the restore as a match or a difference.
        Json reconciled = call("POST", path, {{"confirmed", true}});
        EXPECT_EQ(reconciled["afterData"]["status"], c.reconciled);
        EXPECT_EQ(history()[0]["afterData"]["status"], c.reconciled);
        // A settled restore has nothing left to reconcile.
        call("POST", path, {{"confirmed", true}}, 409);
    }
}

TEST_F(Snapshots, RequestsThatCannotBeServedAreRefused) {
    std::string id = take_snapshot();
    change_budget_and_top_placement();
    Json compared = preview(id);
    std::string analyst = token_for("analyst");
    struct Case {
        const char* why;
        std::string method;
        std::string path;
        Json body;
        int status;
        std::string token;
    };
    // These two bodies are the same restore, one without the confirmation and one without the
    // request key.
    Json unconfirmed = restore_body(compared, {"budgetAmount"}, "k1");
    unconfirmed["confirmed"] = false;
    Json keyless = restore_body(compared, {"budgetAmount"}, "k2");
    keyless.erase("requestKey");
    const std::string restore_path = "/ads/snapshots/" + id + "/restore";
    // Each case names its reason, method, path, body and expected status. An empty token means the
    // operator.
    const Case cases[] = {
        {"a restore needs the confirmation", "POST", restore_path, unconfirmed, 422, ""},
        {"a restore needs a request key", "POST", restore_path, keyless, 422, ""},
        {"an unchanged field is not restored", "POST", restore_path,
         restore_body(compared, {"campaignName"}, "k3"), 422, ""},
        {"an unsupported field is not restored", "POST", restore_path,
         restore_body(compared, {"startDate"}, "k4"), 422, ""},
        {"an unknown field is not restored", "POST", restore_path,
         restore_body(compared, {"spend"}, "k5"), 422, ""},
        {"no fields at all", "POST", restore_path, restore_body(compared, Json::array(), "k6"), 422,
         ""},
        {"reading may not restore", "POST", restore_path,
         restore_body(compared, {"budgetAmount"}, "k7"), 403, analyst},
        {"a snapshot of another organisation or none", "GET", "/ads/snapshots/snap-999/preview",
         Json(), 404, ""},
        {"a malformed snapshot id", "GET", "/ads/snapshots/cmp-1/preview", Json(), 404, ""},
        {"the list needs an account", "GET", "/ads/snapshots", Json(), 400, ""},
        {"a blank name",
         "POST",
         "/ads/snapshots",
         {{"snapshotName", "  "}, {"campaignId", m_campaign}, {"accountId", "acct-0001"}},
         422,
         ""},
        {"a campaign of another account",
         "POST",
         "/ads/snapshots",
         {{"snapshotName", "x"}, {"campaignId", m_campaign}, {"accountId", "acct-0002"}},
         404,
         ""},
        {"a name over 200 characters",
         "POST",
         "/ads/snapshots",
         {{"snapshotName", std::string(201, 'n')},
          {"campaignId", m_campaign},
          {"accountId", "acct-0001"}},
         422,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        call(c.method, c.path, c.body, c.status, c.token);
    }
    // None of the refused requests may leave a restore record.
    EXPECT_EQ(history(), Json::array());
}

}  // namespace
}  // namespace sandbox::testing
