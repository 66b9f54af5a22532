// Automation rules: versioned updates, the dry-run evaluation against the facts, hourly live runs
// that change keywords and leave change records, and the reconciliation of unconfirmed executions.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "sandbox/ads_model.hpp"
#include "support.hpp"

namespace sandbox::testing {
namespace {

// Fixture for the automation-rule endpoints. It keeps an operator token in m_token and sends
// requests through call. The clock-moving helpers renew the token, because the sandbox clock can
// run past the token's lifetime.
class AutomationRules : public ServiceTest {
  protected:
    // Moves the clock so each test starts before 18:00 local time in the account's timezone.
    // Advancing by zero ms only reads the sandbox's current time from the reply's "now" field. If
    // the local hour is 18 or later, the clock jumps to 01:00 of the next local day. For example,
    // at 20:xx it jumps (25 - 20) = 5 hours. The few hours a test then adds with run_rules stay
    // inside one local day.
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
        // Rules look back over complete local days; keep the few hours a test moves the clock
        // within one day of the account, so the facts they read stay put.
        Json account = call("GET", "/ads/accounts/acct-0001");
        auto now = body_of(control("/clock/advance", {{"ms", 0}}))["now"].get<std::int64_t>();
        int hour = local_hour(account["timezone"].get<std::string>(), now);
        if (hour >= 18) {
            // Landing at 01:00 rather than midnight leaves a margin, so the day boundary is not
            // right at the start of the test.
            control("/clock/advance", {{"ms", (25 - hour) * 3'600'000LL}});
            // A jump of up to seven hours outlives the token taken above, so a fresh one is
            // needed.
            m_token = token_for("operator");
        }
    }

    // Sends one request as the operator and checks that the status equals `expected`. On a
    // mismatch it reports method, path, body and reply. A method other than GET, PATCH or DELETE
    // is sent as POST. For a POST, a null body becomes an empty string. Returns the parsed reply,
    // or a null Json when no response arrived at all.
    Json call(const std::string& method, const std::string& path, const Json& body = Json(),
              int expected = 200) const {
        auto c = client();
        std::string url = "/api/v1" + path;
        httplib::Result r =
            method == "GET"      ? c.Get(url, bearer(m_token))
            : method == "PATCH"  ? c.Patch(url, bearer(m_token), body.dump(), "application/json")
            : method == "DELETE" ? c.Delete(url, bearer(m_token))
                                 : c.Post(url, bearer(m_token), body.is_null() ? "" : body.dump(),
                                          "application/json");
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, expected)
            << method << " " << path << " " << body.dump() << ": " << r->body;
        return body_of(r);
    }

    // Builds a version-2 rule: an "all" combinator over `conditions` with a `period` look-back,
    // scoped to acct-0001. The action carries `value` and a fixed set of protection limits. A
    // minClicks of 1 means hits need at least one click, and the 24-hour cooldown guards against
    // repeated changes. Each definition starts disabled.
    static Json definition(const std::string& name, const std::string& scope, Json conditions,
                           const std::string& action, double value = 10, int period = 7) {
        return {{"ruleName", name},
                {"scopeKind", scope},
                {"scopeFilter", {{"accountId", "acct-0001"}}},
                {"condition",
                 {{"combinator", "all"}, {"conditions", conditions}, {"period_days", period}}},
                {"action",
                 {{"kind", action},
                  {"params",
                   {{"value", value},
                    {"protection",
                     {{"minClicks", 1},
                      {"minSpend", 0},
                      {"cooldownHours", 24},
                      {"maxChanges", 1000},
                      {"minBid", 0.02},
                      {"maxBid", 10},
                      {"maxAdjustmentPct", 20}}}}}}},
                {"isEnabled", false}};
    }

    // Creating a rule answers 201, not 200.
    Json create(const Json& body) const { return call("POST", "/ads/automation-rules", body, 201); }

    // Wraps one metric/operator/threshold triple as the whole condition list.
    static Json one(const std::string& metric, const std::string& op, double threshold) {
        return Json::array({{{"metric", metric}, {"operator", op}, {"threshold", threshold}}});
    }

    // Positive, enabled keywords of campaigns that still run, with their figures of the default
    // range (the seven complete days before today, the rules' 7-day look-back).
    std::vector<Json> live_keywords() const {
        // Ids of archived campaigns; their keywords are not candidates even if the keyword itself
        // is enabled.
        std::set<std::string> archived;
        for (const Json& c : call("GET", "/ads/campaigns?accountId=acct-0001")) {
            if (c["state"] == "archived") archived.insert(c["id"].get<std::string>());
        }
        std::vector<Json> out;
        for (const Json& k : call("GET", "/ads/keywords?accountId=acct-0001")) {
            // Negative keywords and keywords in any state other than enabled are left out.
            if (k["isNegative"] == true || k["state"] != "enabled") continue;
            if (archived.count(k["campaignId"].get<std::string>())) continue;
            out.push_back(k);
        }
        return out;
    }

    // A clicks threshold that the `rank`-th busiest keyword just reaches.
    double clicks_threshold(std::size_t rank) const {
        // Sorts the clicks of the live keywords in descending order and returns the value at
        // `rank`. Rank 0 is the busiest. For example, clicks {40, 25, 25, 3} with rank 2 give 25,
        // which a "gte" rule then matches on at least three keywords, and more on ties. With too
        // few keywords the EXPECT fails and the last value is used.
        std::vector<std::int64_t> clicks;
        for (const Json& k : live_keywords()) clicks.push_back(k["metrics"]["clicks"]);
        // Sorting through reverse iterators orders the vector from largest to smallest.
        std::sort(clicks.rbegin(), clicks.rend());
        EXPECT_GT(clicks.size(), rank);
        return static_cast<double>(clicks.at(std::min(rank, clicks.size() - 1)));
    }

    // Switches a rule to live mode in the one request that allows it: enabled, confirmed, and
    // carrying the rule's updatedAt as the expected version. A stale updatedAt would be refused
    // with 409.
    Json go_live(const Json& rule) const {
        return call("PATCH", "/ads/automation-rules/" + rule["id"].get<std::string>(),
                    {{"mode", "live"},
                     {"isEnabled", true},
                     {"confirmed", true},
                     {"expectedVersion", rule["updatedAt"]}});
    }

    // The executions list covers the whole account; only entries whose entityId is this rule's id
    // are kept.
    Json executions_of(const std::string& rule_id) const {
        Json out = Json::array();
        for (const Json& e : call("GET", "/ads/automation-rules/executions?accountId=acct-0001"))
            if (e["entityId"] == rule_id) out.push_back(e);
        return out;
    }

    // Moves the clock to the next full hour, where the enabled rules run.
    void run_rules() {
        // Crossing the hour boundary is what triggers the scheduled run of enabled live rules.
        auto r = control("/clock/advance", {{"ms", 3'600'000}});
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        // An hour later the access token has expired.
        m_token = token_for("operator");
    }

    // Bearer token of the current test user; it is replaced after each clock move that could
    // outlive it.
    std::string m_token;
};

TEST_F(AutomationRules, UpdatesCarryTheVersionAndAStaleOneIsRefused) {
    Json rule =
        call("POST", "/ads/automation-rules",
             definition("High spend", "campaign",
                        Json::array({{{"metric", "spend"}, {"operator", "gt"}, {"threshold", 50}}}),
                        "pause"),
             201);
    EXPECT_EQ(rule["isEnabled"], false);
    EXPECT_EQ(rule["action"]["params"]["dryRun"], true);
    // New rules report version 2, unlike the seeded legacy rule found in a later test.
    EXPECT_EQ(rule["action"]["params"]["version"], 2);
    std::string id = rule["id"];
    std::string first = rule["updatedAt"];
    // updatedAt doubles as the version: sending the creation-time value succeeds once, and the
    // reply carries a new value.
    Json on = call("PATCH", "/ads/automation-rules/" + id,
                   {{"isEnabled", true}, {"expectedVersion", first}});
    EXPECT_EQ(on["isEnabled"], true);
    EXPECT_NE(on["updatedAt"], first);
    // The same switch sent again with the old version is refused and changes nothing.
    call("PATCH", "/ads/automation-rules/" + id, {{"isEnabled", false}, {"expectedVersion", first}},
         409);
    // Reads the list back to prove the refused update left the enabled state and version of the
    // successful one in place.
    Json listed = call("GET", "/ads/automation-rules?accountId=acct-0001");
    bool found = false;
    for (const Json& r : listed) {
        if (r["id"] != id) continue;
        found = true;
        EXPECT_EQ(r["isEnabled"], true);
        EXPECT_EQ(r["updatedAt"], on["updatedAt"]);
    }
    EXPECT_TRUE(found);
}

TEST_F(AutomationRules, DefinitionsThatWouldMisbehaveAreRefusedNamingTheField) {
    // Each case names the fault, mutates an otherwise valid definition, and gives a substring the
    // 422 message must contain.
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"blank name", [](Json& d) { d["ruleName"] = "   "; }, "ruleName"},
        {"ad group with a bid action",
         [](Json& d) {
             d["scopeKind"] = "ad_group";
             d["action"]["kind"] = "increase_bid";
         },
         "Campaigns and ad groups currently support only the pause action"},
        {"look-back of 5 days", [](Json& d) { d["condition"]["period_days"] = 5; }, "period_days"},
        {"threshold that is not a number",
         [](Json& d) { d["condition"]["conditions"][0]["threshold"] = nullptr; }, "threshold"},
        {"negative threshold", [](Json& d) { d["condition"]["conditions"][0]["threshold"] = -1; },
         "threshold"},
        {"eleven conditions",
         [](Json& d) {
             // Ten copies added to the single condition give eleven, one more than the allowed 1
             // to 10.
             for (int i = 0; i < 10; ++i)
                 d["condition"]["conditions"].push_back(d["condition"]["conditions"][0]);
         },
         "1 to 10"},
        {"bid change that is not a number",
         [](Json& d) { d["action"]["params"]["value"] = nullptr; }, "action.params.value"},
        {"safeguard that is not a number",
         [](Json& d) { d["action"]["params"]["protection"]["maxBid"] = nullptr; },
         "protection.maxBid"},
        {"campaign of no account", [](Json& d) { d["scopeFilter"]["campaignId"] = "cmp-999999"; },
         "campaignId"},
    };
    for (const auto& c : cases) {
        // A fresh definition per case keeps one case's damage out of the next.
        Json d = definition("Bad", "keyword", one("acos", "gt", 30), "decrease_bid");
        c.spoil(d);
        Json answer = call("POST", "/ads/automation-rules", d, 422);
        EXPECT_NE(answer.value("message", "").find(c.message), std::string::npos)
            << c.what << ": " << answer.dump();
    }
    // None of the refused definitions was stored; the list still holds only the three seeded
    // rules.
    EXPECT_EQ(call("GET", "/ads/automation-rules?accountId=acct-0001").size(), 3u)
        << "only the seeded rules remain";
    // An empty campaign choice is the whole account, not a campaign of that name.
    Json whole = definition("Whole account", "keyword", one("acos", "gt", 30), "pause");
    whole["scopeFilter"]["campaignId"] = "";
    // The stored filter drops the empty campaignId and keeps only the account.
    EXPECT_EQ(create(whole)["scopeFilter"], (Json{{"accountId", "acct-0001"}}));
}

TEST_F(AutomationRules, ExecutionModeNeedsConfirmationAVersionTwoRuleAndItsOwnDialog) {
    Json listed = call("GET", "/ads/automation-rules?accountId=acct-0001");
    ASSERT_EQ(listed.size(), 3u);
    Json legacy;
    // The legacy rule is recognised by the missing params.version; its condition still has the
    // single-metric form.
    for (const Json& r : listed)
        if (!r["action"]["params"].contains("version")) legacy = r;
    ASSERT_TRUE(legacy.is_object()) << "a seeded rule of the older single-condition form";
    EXPECT_TRUE(legacy["condition"].contains("metric"));
    // Going live is refused with 409 for a rule that is not version 2, even with confirmation and
    // a current version.
    call("PATCH", "/ads/automation-rules/" + legacy["id"].get<std::string>(),
         {{"mode", "live"},
          {"isEnabled", true},
          {"confirmed", true},
          {"expectedVersion", legacy["updatedAt"]}},
         409);

    // A threshold of 1e9 clicks matches no keyword, so going live below changes nothing in the
    // account.
    Json rule = create(definition("Mode", "keyword", one("clicks", "gt", 1e9), "pause"));
    std::string path = "/ads/automation-rules/" + rule["id"].get<std::string>();
    // Without confirmed=true the mode change is rejected as invalid (422), not as a conflict.
    call("PATCH", path,
         {{"mode", "live"},
          {"isEnabled", true},
          {"confirmed", false},
          {"expectedVersion", rule["updatedAt"]}},
         422);
    Json live = go_live(rule);
    EXPECT_EQ(live["isEnabled"], true);
    EXPECT_EQ(live["action"]["params"]["dryRun"], false);
    // Disabling keeps dryRun false, so the rule stays in live mode while off.
    Json off = call("PATCH", path, {{"isEnabled", false}, {"expectedVersion", live["updatedAt"]}});
    EXPECT_EQ(off["action"]["params"]["dryRun"], false) << "disabled live";
    // A live rule comes back on only through the confirmed mode change.
    call("PATCH", path, {{"isEnabled", true}, {"expectedVersion", off["updatedAt"]}}, 409);
    // Editing needs a disabled rule and always returns it to simulation.
    Json edited =
        call("PATCH", path,
             {{"definition", definition("Mode 2", "keyword", one("clicks", "gt", 1e9), "pause")},
              {"expectedVersion", off["updatedAt"]}});
    EXPECT_EQ(edited["ruleName"], "Mode 2");
    EXPECT_EQ(edited["isEnabled"], false);
    EXPECT_EQ(edited["action"]["params"]["dryRun"], true);

    // An analyst may not toggle a rule: 403 even with a current version.
    std::string analyst = token_for("analyst");
    auto refused =
        client().Patch("/api/v1" + path, bearer(analyst),
                       Json{{"isEnabled", true}, {"expectedVersion", edited["updatedAt"]}}.dump(),
                       "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);

    // Four successful writes were made above, so the rule's audit trail holds at least four
    // entries. The first is expected to be the manual edit.
    Json log =
        call("GET", "/ads/audit-log?accountId=acct-0001&entityKind=automation_rule&entityId=" +
                        rule["id"].get<std::string>());
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0]["action"], "update");
    EXPECT_EQ(log[0]["source"], "manual");
}

TEST_F(AutomationRules, ADryRunMatchesExactlyTheKeywordsTheFactsSelect) {
    // The tenth-busiest keyword's clicks, so the rule should match at least ten keywords.
    double clicks = clicks_threshold(9);
    Json rule =
        create(definition("Busy keywords", "keyword", one("clicks", "gte", clicks), "pause"));
    Json result =
        call("POST", "/ads/automation-rules/" + rule["id"].get<std::string>() + "/evaluate");
    std::set<std::string> expected;
    std::vector<Json> keywords = live_keywords();
    // Recomputes the expected matches from the same facts. The `clicks >= 1` term leaves the set
    // empty when the threshold is zero, in line with the minClicks of 1 that definition sets.
    for (const Json& k : keywords)
        if (k["metrics"]["clicks"].get<double>() >= clicks && clicks >= 1)
            expected.insert(k["id"].get<std::string>());
    std::set<std::string> matched;
    // A pause has no value after the change, and none of these hits may be held back by a
    // safeguard.
    for (const Json& h : result["hits"]) {
        matched.insert(h["entityId"].get<std::string>());
        EXPECT_TRUE(h["after"].is_null());
        EXPECT_FALSE(h.contains("blockedReason")) << h.dump();
    }
    EXPECT_EQ(matched, expected);
    EXPECT_EQ(result["affectedCount"], expected.size());
    // The evaluation checked exactly the keywords live_keywords collects, so archived, negative
    // and non-enabled ones are excluded there too.
    EXPECT_EQ(result["totalChecked"], keywords.size());
    EXPECT_EQ(result["action"], "pause");

    // ACoS thresholds are percentages: 30 means spend at 30 % of sales.
    Json acos =
        create(definition("Costly keywords", "keyword", one("acos", "gt", 30), "decrease_bid", 10));
    Json costly =
        call("POST", "/ads/automation-rules/" + acos["id"].get<std::string>() + "/evaluate");
    std::set<std::string> hits;
    for (const Json& h : costly["hits"]) hits.insert(h["entityId"].get<std::string>());
    // Evaluation returns at most 50 hits, so the hit list can be compared with the facts only
    // while it is within that cap.
    ASSERT_LE(costly["affectedCount"].get<std::size_t>(), 50u);
    std::size_t compared = 0;
    for (const Json& k : keywords) {
        const Json& m = k["metrics"];
        if (m["acos"].is_null() || m["clicks"].get<std::int64_t>() < 1) continue;
        // Metrics hold ACoS as a fraction; for example, 0.31 becomes 31 %, which exceeds the
        // threshold of 30 and must be a hit.
        double percent = m["acos"].get<double>() * 100;
        if (std::fabs(percent - 30) < 0.02) continue;  // too close to call after rounding
        EXPECT_EQ(hits.count(k["id"].get<std::string>()) == 1, percent > 30)
            << k["id"] << " at " << percent << " %";
        ++compared;
    }
    EXPECT_GT(compared, 0u);
    // Hits not blocked by a safeguard must lower the bid for a decrease_bid action.
    for (const Json& h : costly["hits"]) {
        if (h.contains("blockedReason")) continue;
        EXPECT_LT(h["after"].get<double>(), h["before"].get<double>()) << h.dump();
    }
}

TEST_F(AutomationRules, ALiveRunPausesTheMatchedKeywordAsAutomation) {
    // The busiest keyword's clicks, so the rule matches the top keyword and any that tie with it.
    double clicks = clicks_threshold(0);
    Json rule =
        create(definition("Pause the busiest", "keyword", one("clicks", "gte", clicks), "pause"));
    std::string id = rule["id"];
    Json preview = call("POST", "/ads/automation-rules/" + id + "/evaluate");
    ASSERT_GE(preview["hits"].size(), 1u);
    std::string keyword = preview["hits"][0]["entityId"];
    go_live(rule);
    // One hour forward triggers the scheduled live run.
    run_rules();

    bool paused = false;
    for (const Json& k : call("GET", "/ads/keywords?accountId=acct-0001"))
        if (k["id"] == keyword) paused = k["state"] == "paused";
    EXPECT_TRUE(paused);
    // The keyword's audit trail must start with the pause, recorded as automation rather than
    // manual.
    Json log = call("GET", "/ads/audit-log?accountId=acct-0001&entityId=" + keyword);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0]["source"], "automation");
    EXPECT_EQ(log[0]["action"], "pause");
    EXPECT_EQ(log[0]["afterData"]["state"], "paused");

    Json runs = executions_of(id);
    // Each previewed hit produced one execution record, and the first one was confirmed by the
    // platform.
    ASSERT_EQ(runs.size(), preview["hits"].size());
    EXPECT_EQ(runs[0]["afterData"]["status"], "confirmed");
    EXPECT_EQ(runs[0]["afterData"]["patch"], (Json{{"state", "paused"}}));
    Json listed = call("GET", "/ads/automation-rules?accountId=acct-0001");
    for (const Json& r : listed) {
        if (r["id"] != id) continue;
        EXPECT_EQ(r["lastRunStatus"], "success");
        EXPECT_FALSE(r["lastRunAt"].is_null());
    }
    // The paused keyword is no longer a candidate; the cooldown guards the rest.
    run_rules();
    // A second run adds no executions: the paused keyword is no longer enabled, and any tied ones
    // are within the 24-hour cooldown.
    EXPECT_EQ(executions_of(id).size(), runs.size());
}

TEST_F(AutomationRules, AnUnconfirmedExecutionIsReconciledAgainstThePlatformAndStopsTheRule) {
    // Each case scripts one platform outcome for a keyword change and gives the execution status
    // it should leave and the result reconciliation should report.
    struct Case {
        const char* outcome;
        const char* status;
        const char* reconciled;
    };
    const std::vector<Case> cases = {{"unknownApplied", "unknown", "reconciled_match"},
                                     {"unknownNotApplied", "unknown", "reconciled_different"},
                                     {"unconfirmed", "pending", "reconciled_match"}};
    std::size_t rank = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        // Each case takes the next rank, so its rule targets a keyword that an earlier case may
        // not already have paused.
        double clicks = clicks_threshold(rank++);
        Json rule = create(definition(std::string("Reconcile ") + c.outcome, "keyword",
                                      one("clicks", "gte", clicks), "pause"));
        std::string id = rule["id"];
        Json live = go_live(rule);
        // The scripted outcome covers one keyword change only; later changes go through normally.
        auto scripted = control("/ads/outcomes",
                                {{"family", "keywords"}, {"outcome", c.outcome}, {"count", 1}});
        ASSERT_TRUE(scripted);
        run_rules();
        // Clears any scripted outcome the run did not use, so it cannot leak into the next case.
        ASSERT_TRUE(client().Delete("/__sandbox/ads/outcomes"));
        Json runs = executions_of(id);
        ASSERT_FALSE(runs.empty());
        // Falls back to the last execution, but prefers an execution that carries the scripted
        // status, taking the last such one in list order.
        Json first = runs.back();
        for (const Json& e : runs)
            if (e["afterData"]["status"] == c.status) first = e;
        ASSERT_EQ(first["afterData"]["status"], c.status);
        std::string path = "/ads/automation-rules/" + id + "/executions/" +
                           first["id"].get<std::string>() + "/reconcile";
        // Reconciling requires explicit confirmation (422 without it).
        call("POST", path, {{"confirmed", false}}, 422);
        Json done = call("POST", path, {{"confirmed", true}});
        // An applied change reads back as paused and matches; a change that was not applied reads
        // back as still enabled and differs.
        EXPECT_EQ(done["afterData"]["status"], c.reconciled);
        EXPECT_EQ(done["afterData"]["observed"]["state"],
                  std::string(c.reconciled) == "reconciled_match" ? "paused" : "enabled")
            << done.dump();
        // An execution can be reconciled only once; a second attempt conflicts.
        call("POST", path, {{"confirmed", true}}, 409);
        // An unconfirmed execution stops its rule, so the rule must now be disabled.
        for (const Json& r : call("GET", "/ads/automation-rules?accountId=acct-0001"))
            if (r["id"] == id) {
                EXPECT_EQ(r["isEnabled"], false);
            }
    }
}

TEST_F(AutomationRules, ARuleWhoseRunBreaksIsMarkedAndTheRulesAfterItStillRun) {
    Json broken = create(definition("Breaks on record", "keyword",
                                    one("clicks", "gte", clicks_threshold(0)), "pause"));
    Json sound = create(
        definition("Runs after it", "keyword", one("clicks", "gte", clicks_threshold(2)), "pause"));
    std::string broken_id = broken["id"];
    std::string sound_id = sound["id"];
    // The test assumes rules run in id order; this checks that the broken rule sorts before the
    // sound one.
    ASSERT_LT(broken_id, sound_id);  // rules run in the order they were made
    go_live(broken);
    go_live(sound);
    // The first rule's executions cannot be written, as when its storage fails part-way.
    auto number = std::stoll(broken_id.substr(broken_id.find('-') + 1));
    // A SQLite trigger aborts every insert of an execution for that rule with the given message,
    // so only this rule's run fails to record.
    ASSERT_TRUE(m_service->state().db->execute(
        "CREATE TRIGGER broken_rule BEFORE INSERT ON ad_rule_executions WHEN NEW.rule_id = " +
        std::to_string(number) + " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    run_rules();

    std::map<std::string, std::string> status;
    for (const Json& r : call("GET", "/ads/automation-rules?accountId=acct-0001"))
        status[r["id"].get<std::string>()] = r["lastRunStatus"].get<std::string>();
    // The broken rule is marked "error" and left no executions, while the rule after it still ran
    // and succeeded.
    EXPECT_EQ(status[broken_id], "error");
    EXPECT_EQ(status[sound_id], "success");
    EXPECT_TRUE(executions_of(broken_id).empty());
    Json runs = executions_of(sound_id);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0]["afterData"]["status"], "confirmed");

    // The failure is logged on the broken rule as an automation entry that carries the database
    // error text.
    Json log =
        call("GET",
             "/ads/audit-log?accountId=acct-0001&entityKind=automation_rule&entityId=" + broken_id);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0]["source"], "automation");
    EXPECT_NE(log[0]["afterData"].dump().find("the disk is full"), std::string::npos)
        << log[0].dump();
}

}  // namespace
}  // namespace sandbox::testing
