// Alert rules (their limits and permissions), the hourly evaluation that fills the inbox and
// notifies, and the dispositions of inbox tasks.
#include "sandbox/alerts.hpp"

#include "support.hpp"

namespace sandbox::testing {
namespace {

// The seeded account that every rule and inbox query in this file targets.
constexpr const char* k_account = "acct-0001";

class Alerts : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Requests default to an operator's token; tests pass another token to check permissions.
        m_token = token_for("operator");
    }

    // Sends a JSON request under /api/v1, where any method other than GET, DELETE or PATCH is sent
    // as POST. It expects the given status and returns the parsed body, or a null Json when no
    // response arrived.
    Json call(const std::string& method, const std::string& path, const Json& body = Json(),
              int expected = 200, const std::string& token = "") const {
        auto c = client();
        std::string url = "/api/v1" + path;
        auto headers = bearer(token.empty() ? m_token : token);
        httplib::Result r = method == "GET"      ? c.Get(url, headers)
                            : method == "DELETE" ? c.Delete(url, headers)
                            : method == "PATCH"
                                ? c.Patch(url, headers, body.dump(), "application/json")
                                : c.Post(url, headers, body.dump(), "application/json");
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, expected)
            << method << " " << path << " " << body.dump() << ": " << r->body;
        return body_of(r);
    }

    // Starts from a valid rule form. update() replaces whole top-level keys, so each case changes
    // only the fields it names.
    static Json rule(Json changes = Json::object()) {
        Json form{{"ruleName", "Spend watch"}, {"metric", "spend"},     {"operator", "gt"},
                  {"threshold", "100"},        {"windowHours", 168},    {"level", "warning"},
                  {"enabled", true},           {"accountId", k_account}};
        form.update(changes);
        return form;
    }

    // Runs the evaluation through the control endpoint rather than the API. Its body reports how
    // many tasks were opened.
    Json evaluate() const {
        auto r = control("/alerts/evaluate", Json::object());
        EXPECT_TRUE(r && r->status == 200);
        return body_of(r);
    }

    Json inbox() const {
        return call("GET", std::string("/ads/alert-inbox?accountId=") + k_account);
    }

    std::string m_token;
};

// The create response echoes the threshold as a string and fills in the in_app channel. The
// listing returns the same object, and a PATCH replaces the form. After deletion the list is empty
// and editing the rule gives 404.
TEST_F(Alerts, ARuleIsCreatedListedEditedAndDeleted) {
    Json created = call("POST", "/ads/alert-configs", rule(), 201);
    EXPECT_EQ(created["channel"], "in_app");
    EXPECT_EQ(created["threshold"], "100");
    EXPECT_EQ(created["windowHours"], 168);
    const std::string id = created["id"];

    Json listed = call("GET", std::string("/ads/alert-configs?accountId=") + k_account);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], created);

    Json edited = call("PATCH", "/ads/alert-configs/" + id,
                       rule({{"threshold", "0.30"}, {"metric", "acos"}, {"enabled", false}}));
    EXPECT_EQ(edited["threshold"], "0.30");
    EXPECT_EQ(edited["metric"], "acos");
    EXPECT_EQ(edited["enabled"], false);

    call("DELETE", "/ads/alert-configs/" + id, Json(), 204);
    EXPECT_TRUE(call("GET", std::string("/ads/alert-configs?accountId=") + k_account).empty());
    call("PATCH", "/ads/alert-configs/" + id, rule(), 404);
}

// Each case changes one field of the valid form and expects its status. 201 marks accepted edge
// values, 422 a rejected field, and 404 an account outside the caller's organisation.
TEST_F(Alerts, TheFormIsCheckedFieldByField) {
    struct Case {
        const char* why;
        Json changes;
        int status;
    };
    const std::vector<Case> cases = {
        {"zero is a threshold like any other", {{"threshold", "0"}}, 201},
        {"a JSON number is taken too", {{"threshold", 0.3}}, 201},
        {"200 characters is the longest name", {{"ruleName", std::string(200, 'n')}}, 201},
        {"a negative threshold makes no sense", {{"threshold", "-1"}}, 422},
        {"an empty threshold is not zero", {{"threshold", ""}}, 422},
        {"digits followed by letters are not a number", {{"threshold", "12abc"}}, 422},
        {"infinity is not a threshold", {{"threshold", "inf"}}, 422},
        {"nor is an exponent the pages would refuse", {{"threshold", "1e3"}}, 422},
        {"a name longer than 200 characters", {{"ruleName", std::string(201, 'n')}}, 422},
        {"a blank name", {{"ruleName", "   "}}, 422},
        {"look-back windows are 1, 7, 14 or 30 days", {{"windowHours", 48}}, 422},
        {"an unknown metric", {{"metric", "profit"}}, 422},
        {"an unknown operator", {{"operator", "ne"}}, 422},
        {"an unknown severity", {{"level", "high"}}, 422},
        {"an account of no organisation", {{"accountId", "acct-9999"}}, 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        call("POST", "/ads/alert-configs", rule(c.changes), c.status);
    }
}

// An analyst may list rules but not create one, and a token without the alert permission cannot
// read the inbox.
TEST_F(Alerts, ReadingNeedsTheAlertPermissionAndWritingTheManageOne) {
    const std::string analyst = token_for("analyst");
    call("GET", std::string("/ads/alert-configs?accountId=") + k_account, Json(), 200, analyst);
    call("POST", "/ads/alert-configs", rule(), 403, analyst);
    call("GET", "/ads/alert-inbox", Json(), 403, token_for("outsider"));
}

// Only the first rule can hold: impressions are never below zero, and the third rule is disabled.
// So exactly one task opens, and it is for the account as a whole.
TEST_F(Alerts, ARuleThatHoldsOpensOneTaskAndNotifiesItsAuthor) {
    Json fires = call("POST", "/ads/alert-configs",
                      rule({{"ruleName", "Any traffic"},
                            {"metric", "impressions"},
                            {"threshold", "0"},
                            {"level", "critical"}}),
                      201);
    call("POST", "/ads/alert-configs",
         rule({{"ruleName", "Never"},
               {"metric", "impressions"},
               {"operator", "lt"},
               {"threshold", "0"}}),
         201);
    call("POST", "/ads/alert-configs",
         rule({{"ruleName", "Disabled"},
               {"metric", "impressions"},
               {"threshold", "0"},
               {"enabled", false}}),
         201);

    EXPECT_EQ(evaluate()["opened"], 1);
    Json tasks = inbox();
    ASSERT_EQ(tasks.size(), 1u);
    const Json& task = tasks[0];
    EXPECT_EQ(task["ruleId"], fires["id"]);
    EXPECT_EQ(task["status"], "open");
    EXPECT_EQ(task["severity"], "critical");
    EXPECT_EQ(task["entityKind"], "account");
    EXPECT_EQ(task["entityId"], k_account);
    EXPECT_EQ(task["metric"], "impressions");
    EXPECT_GT(task["metricValue"].get<double>(), 0);
    // The task carries the threshold as a number, while the rule form echoes it as a string.
    EXPECT_EQ(task["threshold"], 0);
    EXPECT_EQ(task["evidence"]["windowHours"], 168);
    // The evidence must hold the totals the rule measured, over its 168-hour window.
    EXPECT_EQ(task["evidence"]["totals"]["impressions"], task["metricValue"]);
    EXPECT_NE(task["message"].get<std::string>().find("Any traffic"), std::string::npos);

    Json notes = call("GET", "/notifications?limit=5");
    ASSERT_FALSE(notes["data"].empty());
    EXPECT_EQ(notes["data"][0]["type"], "ads.alert.triggered");
    EXPECT_EQ(notes["data"][0]["severity"], "critical");
    // The notification links back to the task by its id.
    EXPECT_EQ(notes["data"][0]["data"]["taskId"], task["id"]);

    // While its task is pending the rule does not open another one.
    EXPECT_EQ(evaluate()["opened"], 0);
    EXPECT_EQ(inbox().size(), 1u);
}

// Both rules would fire. A trigger makes only the first rule's task insert fail, and evaluation
// must still open the second rule's task.
TEST_F(Alerts, ARuleThatCannotOpenItsTaskDoesNotStopTheRulesAfterIt) {
    Json broken =
        call("POST", "/ads/alert-configs",
             rule({{"ruleName", "Breaks"}, {"metric", "clicks"}, {"threshold", "0"}}), 201);
    Json sound = call("POST", "/ads/alert-configs",
                      rule({{"ruleName", "Holds"}, {"metric", "clicks"}, {"threshold", "0"}}), 201);
    // The trigger matches the numeric row id parsed from the rule's string id.
    auto number = parse_alert_rule_id(broken["id"].get<std::string>());
    ASSERT_TRUE(number);
    // The first rule's task cannot be written, as when storage fails part-way.
    ASSERT_TRUE(m_service->state().db->execute(
        "CREATE TRIGGER broken_alert BEFORE INSERT ON alert_tasks WHEN NEW.rule_id = " +
        std::to_string(*number) + " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));

    EXPECT_EQ(evaluate()["opened"], 1);
    Json tasks = inbox();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]["ruleId"], sound["id"]);
}

TEST_F(Alerts, MovingTheClockPastAnHourEvaluatesTheRules) {
    call("POST", "/ads/alert-configs", rule({{"metric", "clicks"}, {"threshold", "0"}}), 201);
    // Advancing the clock by exactly one hour runs the evaluation by itself, with no call to the
    // evaluate endpoint.
    auto moved = control("/clock/advance", {{"ms", 3'600'000}});
    ASSERT_TRUE(moved && moved->status == 200);
    // A whole hour on the clock outlives the access token.
    m_token = token_for("operator");
    Json tasks = inbox();
    ASSERT_EQ(tasks.size(), 1u);
    // The scheduled evaluation records a 1-day attribution window in its evidence.
    EXPECT_EQ(tasks[0]["evidence"]["attributionWindow"], "1d");
}

TEST_F(Alerts, RatiosAreComparedAsDecimals) {
    // The account's ACOS is well below 50 (a percentage) but may be above or below 0.30: only the
    // ratio scale gives a rule that never fires at 50.
    call("POST", "/ads/alert-configs",
         rule({{"metric", "acos"}, {"threshold", "50"}, {"operator", "gt"}}), 201);
    EXPECT_EQ(evaluate()["opened"], 0);
    call("POST", "/ads/alert-configs",
         rule({{"metric", "acos"}, {"threshold", "0.0001"}, {"operator", "gt"}}), 201);
    // A tiny threshold fires, and the stored value is a ratio below 50.
    EXPECT_EQ(evaluate()["opened"], 1);
    EXPECT_LT(inbox()[0]["metricValue"].get<double>(), 50);
}

// Resolving or ignoring needs a non-blank reason of at most 1000 characters, and surrounding
// spaces are trimmed. Each change of status appends a note. A closed task must be reopened before
// it can take another closing status, so going straight from resolved to ignored is 409.
TEST_F(Alerts, TasksAreResolvedIgnoredAndReopenedWithNotes) {
    call("POST", "/ads/alert-configs", rule({{"metric", "clicks"}, {"threshold", "0"}}), 201);
    evaluate();
    const std::string path = "/ads/alert-inbox/" + inbox()[0]["id"].get<std::string>();

    // A reason made only of spaces counts as blank, and "acknowledged" is not an accepted status.
    call("PATCH", path, {{"status", "resolved"}, {"reason", "   "}}, 422);
    call("PATCH", path, {{"status", "acknowledged"}, {"reason", "x"}}, 422);
    call("PATCH", path, {{"status", "resolved"}, {"reason", std::string(1001, 'r')}}, 422);
    Json resolved = call("PATCH", path, {{"status", "resolved"}, {"reason", " Budget raised "}});
    EXPECT_EQ(resolved["status"], "resolved");
    ASSERT_EQ(resolved["notes"].size(), 1u);
    EXPECT_EQ(resolved["notes"][0]["reason"], "Budget raised");
    EXPECT_EQ(resolved["notes"][0]["status"], "resolved");

    call("PATCH", path, {{"status", "ignored"}, {"reason", "twice"}}, 409);
    // Reopening needs no reason, yet still adds a note, which is why three notes follow.
    Json reopened = call("PATCH", path, {{"status", "open"}});
    EXPECT_EQ(reopened["status"], "open");
    Json ignored = call("PATCH", path, {{"status", "ignored"}, {"reason", "Seasonal"}});
    EXPECT_EQ(ignored["notes"].size(), 3u);
    EXPECT_EQ(inbox()[0]["status"], "ignored");

    // Once nothing is pending, the next evaluation may open a new task for the rule.
    EXPECT_EQ(evaluate()["opened"], 1);
    // An unknown task id gives 404, and an analyst may read the inbox but not change a task.
    call("PATCH", "/ads/alert-inbox/atk-999", {{"status", "open"}}, 404);
    call("PATCH", path, {{"status", "resolved"}, {"reason", "x"}}, 403, token_for("analyst"));
}

}  // namespace
}  // namespace sandbox::testing
