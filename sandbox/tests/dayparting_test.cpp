// Dayparting plans: slot checks, versions, confirmed state changes, the hourly executor in the
// marketplace's zone and the reconciliation of an unconfirmed execution.
#include "sandbox/dayparting.hpp"

#include <functional>

#include "sandbox/ads_model.hpp"
#include "support.hpp"

namespace sandbox::testing {
namespace {

// Adds amount only when one is given, so the "budget without amount" case sends no amount key at
// all.
Json slot(int day, int start, int end, const std::string& action, Json amount = Json()) {
    Json s{{"day", day}, {"start", start}, {"end", end}, {"action", action}};
    if (!amount.is_null()) s["amount"] = amount;
    return s;
}

TEST(DaypartSlots, ListsAreCheckedHourByHour) {
    struct Case {
        const char* what;
        Json slots;
        // Refusals name slots from 1 and are matched as substrings of the message.
        const char* refusal;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {"touching slots (end is exclusive)",
         {slot(1, 9, 12, "budget", 20), slot(1, 12, 14, "pause")},
         ""},
        {"a slot to midnight", {slot(0, 23, 24, "resume")}, ""},
        {"the same hours on two weekdays", {slot(1, 9, 12, "pause"), slot(2, 9, 12, "pause")}, ""},
        {"overlap at 11:00",
         {slot(1, 9, 12, "budget", 20), slot(1, 11, 14, "pause")},
         "slot 2 overlaps slot 1 on Mon at 11:00"},
        {"empty slot", {slot(1, 23, 23, "pause")}, "slot 1: end"},
        {"end past midnight", {slot(1, 20, 25, "pause")}, "slot 1: end"},
        {"day 7", {slot(7, 9, 10, "pause")}, "slot 1: day"},
        {"negative start", {slot(1, -1, 3, "pause")}, "slot 1: start"},
        {"fractional hour",
         {{{"day", 1}, {"start", 9.5}, {"end", 12}, {"action", "pause"}}},
         "slot 1: start"},
        {"day as text",
         {{{"day", "1"}, {"start", 9}, {"end", 12}, {"action", "pause"}}},
         "slot 1: day"},
        {"unknown action", {slot(1, 9, 12, "archive")}, "action must be budget, pause or resume"},
        {"budget of zero", {slot(1, 9, 12, "budget", 0)}, "daily budget greater than zero"},
        {"budget without amount", {slot(1, 9, 12, "budget")}, "daily budget greater than zero"},
        {"budget as text", {slot(1, 9, 12, "budget", "20")}, "daily budget greater than zero"},
        {"not a list", Json::object(), "slots must be a list"},
    };
    // Accepted lists must parse. Refused lists must fail with status 400 and a message containing
    // the expected words.
    for (const auto& c : cases) {
        auto parsed = parse_slots(c.slots);
        if (std::string(c.refusal).empty()) {
            EXPECT_TRUE(parsed) << c.what << ": " << parsed.error().message;
            continue;
        }
        ASSERT_FALSE(parsed) << c.what;
        EXPECT_EQ(parsed.error().status, 400) << c.what;
        EXPECT_NE(parsed.error().message.find(c.refusal), std::string::npos)
            << c.what << ": " << parsed.error().message;
    }
}

TEST(DaypartSlots, TheFirstMatchingSlotOfTheWeekdayHourIsChosen) {
    // Monday 1 to 6 pause, Monday 6 to 7 resume, and all of Sunday a budget.
    auto slots = parse_slots(Json::array(
        {slot(1, 1, 6, "pause"), slot(1, 6, 7, "resume"), slot(0, 0, 24, "budget", 30)}));
    ASSERT_TRUE(slots);
    struct Case {
        int day, hour;
        const char* action;
    };
    // Traced: (1,5) is inside [1,6), so it gets pause. (1,6) gets resume because ends are
    // exclusive. (1,0), (1,7) and (2,3) fall in no slot and give no action.
    for (const Case c :
         {Case{1, 0, ""}, Case{1, 1, "pause"}, Case{1, 5, "pause"}, Case{1, 6, "resume"},
          Case{1, 7, ""}, Case{0, 23, "budget"}, Case{2, 3, ""}}) {
        const DaypartSlot* s = matching_slot(*slots, c.day, c.hour);
        EXPECT_EQ(s ? s->action : std::string(), c.action) << c.day << " " << c.hour;
    }
    // 1970-01-01 was a Thursday; 1970-01-04 a Sunday.
    EXPECT_EQ(weekday_of(0), 4);
    EXPECT_EQ(weekday_of(3), 0);
    // Day -1 before the epoch wraps to Wednesday (3) instead of giving a negative weekday.
    EXPECT_EQ(weekday_of(-1), 3);
}

// The Tokyo account, its first enabled campaign and helpers to move the clock in Tokyo hours.
class Dayparting : public ServiceTest {
  protected:
    // SetUp asserts that this account's timezone is Asia/Tokyo. The tests move the clock in that
    // zone's hours.
    static constexpr const char* k_account = "acct-0007";
    static constexpr const char* k_zone = "Asia/Tokyo";

    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
        Json account = call("GET", std::string("/ads/accounts/") + k_account);
        ASSERT_EQ(account["timezone"], k_zone);
        for (const Json& c : call("GET", std::string("/ads/campaigns?accountId=") + k_account)) {
            // Keeps the first enabled campaign, because the pause tests need one that starts out
            // running.
            if (c["state"] == "enabled" && m_campaign.empty()) m_campaign = c["id"];
        }
        ASSERT_FALSE(m_campaign.empty());
    }

    // Sends GET for "GET", PATCH for "PATCH" and POST for anything else; the status check is
    // non-fatal.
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

    std::int64_t now() const {
        // Reads the sandbox time by advancing the clock zero milliseconds; the answer carries now
        // in epoch milliseconds.
        return body_of(control("/clock/advance", {{"ms", 0}}))["now"].get<std::int64_t>();
    }

    // Moves the clock forward by `ms`, running every hour boundary passed; signs in again since
    // the access token does not outlive an hour.
    void advance(std::int64_t ms) {
        auto r = control("/clock/advance", {{"ms", ms}});
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        m_token = token_for("operator");
    }

    // Moves the clock to `minutes` past the next full Tokyo hour `hour`; answers that local day's
    // weekday.
    int advance_to_tokyo(int hour, int minutes = 0) {
        std::int64_t t = now();
        std::int64_t day = local_day(k_zone, t);
        std::int64_t target = utc_of_local(k_zone, day, hour) + minutes * 60'000;
        // If the target on the current local day is not in the future, such as 01:00 asked for at
        // 02:10, the next local day is used. The clock therefore only moves forward, and the
        // weekday returned is that of the day reached.
        if (target <= t) {
            ++day;
            target = utc_of_local(k_zone, day, hour) + minutes * 60'000;
        }
        advance(target - t);
        return weekday_of(day);
    }

    // Plans are always created against the fixture's campaign and account and expect 201.
    Json create(const Json& slots, const std::string& name = "Night pause") const {
        return call("POST", "/ads/dayparting-plans",
                    {{"planName", name},
                     {"campaignId", m_campaign},
                     {"accountId", k_account},
                     {"slots", slots}},
                    201);
    }

    // Always sends confirmed true, with the plan's updatedAt as the expected version. An outdated
    // plan object therefore reaches the stale-version refusal.
    Json set_state(const Json& plan, bool active, int expected = 200) const {
        return call(
            "POST", "/ads/dayparting-plans/" + plan["id"].get<std::string>() + "/state",
            {{"isActive", active}, {"confirmed", true}, {"expectedVersion", plan["updatedAt"]}},
            expected);
    }

    Json campaign() const { return call("GET", "/ads/campaigns/" + m_campaign); }

    Json history() const {
        return call("GET", std::string("/ads/dayparting-plans/history?accountId=") + k_account);
    }

    // Reads the sandbox change log for the campaign and keeps only entries from automation,
    // leaving out the manual pause and resume calls.
    Json automation_changes() const {
        Json out = Json::array();
        auto r = client().Get("/__sandbox/ads/changes?entityId=" + m_campaign);
        for (const Json& c : body_of(r))
            if (c["source"] == "automation") out.push_back(c);
        return out;
    }

    std::string m_token;
    std::string m_campaign;
};

TEST_F(Dayparting, SavesAreVersionedAndAlwaysLeaveThePlanDisabled) {
    Json plan = create(Json::array({slot(1, 9, 12, "budget", 2500)}));
    // A new plan starts disabled, at schedule version 1, with the account's timezone.
    EXPECT_EQ(plan["isActive"], false);
    EXPECT_EQ(plan["campaignId"], m_campaign);
    EXPECT_EQ(plan["schedule"]["version"], 1);
    EXPECT_EQ(plan["schedule"]["timezone"], k_zone);
    EXPECT_FALSE(plan["schedule"].contains("lastExecution"));
    std::string id = plan["id"];

    Json on = set_state(plan, true);
    EXPECT_EQ(on["isActive"], true);
    // A state change gives the plan a new updatedAt, so the version loaded before it is stale.
    EXPECT_NE(on["updatedAt"], plan["updatedAt"]);
    // The version of before the switch is stale now.
    Json stale = call("PATCH", "/ads/dayparting-plans/" + id,
                      {{"planName", "Renamed"},
                       {"campaignId", m_campaign},
                       {"accountId", k_account},
                       {"slots", Json::array({slot(2, 9, 12, "pause")})},
                       {"expectedVersion", plan["updatedAt"]}},
                      409);
    EXPECT_NE(stale.value("message", "").find("changed since it was loaded"), std::string::npos);
    // The name is trimmed, and saving an active plan leaves it disabled.
    Json saved = call("PATCH", "/ads/dayparting-plans/" + id,
                      {{"planName", "  Renamed "},
                       {"campaignId", m_campaign},
                       {"accountId", k_account},
                       {"slots", Json::array({slot(2, 9, 12, "pause")})},
                       {"expectedVersion", on["updatedAt"]}});
    EXPECT_EQ(saved["planName"], "Renamed");
    EXPECT_EQ(saved["isActive"], false) << "saving disables the plan";
    EXPECT_EQ(saved["schedule"]["slots"], Json::array({slot(2, 9, 12, "pause")}));

    // The listed plan carries the updatedAt of the last save.
    Json listed = call("GET", std::string("/ads/dayparting-plans?accountId=") + k_account);
    bool found = false;
    for (const Json& p : listed) {
        if (p["id"] != id) continue;
        found = true;
        EXPECT_EQ(p["updatedAt"], saved["updatedAt"]);
    }
    EXPECT_TRUE(found);
}

TEST_F(Dayparting, BadRequestsAreRefusedInTheServicesOwnWords) {
    Json plan = create(Json::array({slot(1, 9, 12, "pause")}));
    const std::string state = "/ads/dayparting-plans/" + plan["id"].get<std::string>() + "/state";
    struct Case {
        const char* what;
        std::string path;
        Json body;
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"overlapping slots",
         "/ads/dayparting-plans",
         {{"planName", "X"},
          {"campaignId", m_campaign},
          {"accountId", k_account},
          {"slots", Json::array({slot(1, 9, 12, "pause"), slot(1, 11, 14, "resume")})}},
         400,
         "overlaps"},
        {"blank name",
         "/ads/dayparting-plans",
         {{"planName", "  "},
          {"campaignId", m_campaign},
          {"accountId", k_account},
          {"slots", Json::array()}},
         400,
         "planName"},
        {"campaign of another account",
         "/ads/dayparting-plans",
         {{"planName", "X"},
          {"campaignId", "cmp-1"},
          {"accountId", k_account},
          {"slots", Json::array()}},
         400,
         "has no campaign cmp-1"},
        {"unknown account",
         "/ads/dayparting-plans",
         {{"planName", "X"},
          {"campaignId", m_campaign},
          {"accountId", "acct-9999"},
          {"slots", Json::array()}},
         404,
         "acct-9999"},
        {"unconfirmed state change",
         state,
         {{"isActive", true}, {"expectedVersion", plan["updatedAt"]}},
         400,
         "Confirm"},
        {"state change without a version",
         state,
         {{"isActive", true}, {"confirmed", true}},
         400,
         "expectedVersion"},
    };
    for (const auto& c : cases) {
        // Each refusal must have the expected status and a message containing the expected words.
        Json answer = call("POST", c.path, c.body, c.status);
        EXPECT_NE(answer.value("message", "").find(c.message), std::string::npos)
            << c.what << ": " << answer.dump();
    }
    // A plan without slots cannot be enabled.
    Json empty = create(Json::array(), "Nothing yet");
    // A plan with no slots can be created but not enabled.
    Json refused = set_state(empty, true, 409);
    EXPECT_NE(refused.value("message", "").find("at least one time slot"), std::string::npos);
    // Writing needs the dayparting permission; reading does not.
    std::string analyst = token_for("analyst");
    // The analyst may list plans but cannot create one.
    auto r = client().Post("/api/v1/ads/dayparting-plans", bearer(analyst),
                           Json{{"planName", "X"},
                                {"campaignId", m_campaign},
                                {"accountId", k_account},
                                {"slots", Json::array()}}
                               .dump(),
                           "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    r = client().Get(std::string("/api/v1/ads/dayparting-plans?accountId=") + k_account,
                     bearer(analyst));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
}

TEST_F(Dayparting, PausesAtOneTokyoTimeOnceAndResumesAtSixWithItsOwnSlot) {
    // Starts at 00:30 Tokyo time, with both slots on that local weekday.
    int weekday = advance_to_tokyo(0, 30);
    Json plan = create(Json::array({slot(weekday, 1, 6, "pause"), slot(weekday, 6, 7, "resume")}));
    Json on = set_state(plan, true);
    // Enabling at 00:30 executes nothing, because no slot covers that hour.
    EXPECT_FALSE(on["schedule"].contains("lastExecution")) << "no slot matches 00:30";
    EXPECT_EQ(campaign()["state"], "enabled");

    // At 01:00 the pause slot runs once; the history and the plan's lastExecution record it as
    // succeeded.
    advance_to_tokyo(1);
    EXPECT_EQ(campaign()["state"], "paused");
    Json runs = history();
    ASSERT_EQ(runs.size(), 1u) << runs.dump();
    EXPECT_EQ(runs[0]["entityId"], m_campaign);
    EXPECT_EQ(runs[0]["action"], "pause");
    EXPECT_EQ(runs[0]["afterData"]["result"], "succeeded");
    Json listed = call("GET", std::string("/ads/dayparting-plans?accountId=") + k_account);
    for (const Json& p : listed) {
        if (p["id"] == plan["id"]) {
            EXPECT_EQ(p["schedule"]["lastExecution"]["status"], "succeeded");
        }
    }

    // Later hours of the same slot do not execute it again, even after a person resumes.
    call("PATCH", "/ads/campaigns/" + m_campaign + "/resume", Json::object());
    // By 03:00 the same pause slot has not run again, so the manual resume stands.
    advance_to_tokyo(3);
    EXPECT_EQ(history().size(), 1u);
    EXPECT_EQ(campaign()["state"], "enabled");
    // The manual pause gives the 06:00 resume slot a change to make.
    call("PATCH", "/ads/campaigns/" + m_campaign + "/pause", Json::object());

    advance_to_tokyo(6);
    EXPECT_EQ(campaign()["state"], "enabled");
    runs = history();
    ASSERT_EQ(runs.size(), 2u);
    // History is newest first, so the resume is at index 0.
    EXPECT_EQ(runs[0]["action"], "resume");
    // Each change the plan made is in the operation log as automation.
    Json changes = automation_changes();
    // The change log is also newest first and holds only the two changes made by automation.
    ASSERT_EQ(changes.size(), 2u) << changes.dump();
    EXPECT_EQ(changes[0]["action"], "resume");
    EXPECT_EQ(changes[1]["action"], "pause");
}

TEST_F(Dayparting, EnablingExecutesTheCurrentSlotAtOnceAndABudgetSlotSetsTheBudget) {
    // At 10:20, inside the 9 to 12 budget slot, enabling runs the slot at once and sets the budget
    // to 4321.
    int weekday = advance_to_tokyo(10, 20);
    Json plan = create(Json::array({slot(weekday, 9, 12, "budget", 4321)}));
    Json on = set_state(plan, true);
    EXPECT_EQ(on["schedule"]["lastExecution"]["status"], "succeeded") << on["schedule"].dump();
    EXPECT_EQ(campaign()["budgetAmount"], 4321);
    // At 11:00 the same slot does not run again, so history stays at one entry.
    advance_to_tokyo(11);
    EXPECT_EQ(history().size(), 1u);
    // Disabling is always possible and restores nothing.
    Json off = set_state(
        call("GET", std::string("/ads/dayparting-plans?accountId=") + k_account).back(), false);
    EXPECT_EQ(off["isActive"], false);
    EXPECT_EQ(campaign()["budgetAmount"], 4321);
}

TEST_F(Dayparting, AnUnknownExecutionIsReconciledAgainstThePlatformAndLeavesThePlanDisabled) {
    // 02:10 is inside the 1 to 6 pause slot. The unknownNotApplied outcome leaves the immediate
    // execution unknown, with the campaign untouched.
    int weekday = advance_to_tokyo(2, 10);
    Json plan = create(Json::array({slot(weekday, 1, 6, "pause")}));
    ASSERT_EQ(control("/ads/outcomes", {{"family", "campaigns"}, {"outcome", "unknownNotApplied"}})
                  ->status,
              200);
    Json on = set_state(plan, true);
    EXPECT_EQ(on["isActive"], true);
    EXPECT_EQ(on["schedule"]["lastExecution"]["status"], "unknown");
    EXPECT_EQ(campaign()["state"], "enabled") << "the change never reached the platform";
    std::string id = plan["id"];

    // Slot editing waits for the reconciliation.
    Json blocked = call("PATCH", "/ads/dayparting-plans/" + id,
                        {{"planName", "X"},
                         {"campaignId", m_campaign},
                         {"accountId", k_account},
                         {"slots", Json::array()},
                         {"expectedVersion", on["updatedAt"]}},
                        409);
    EXPECT_NE(blocked.value("message", "").find("Reconcile"), std::string::npos);
    // Reconcile without confirmed is refused with 400.
    call("POST", "/ads/dayparting-plans/" + id + "/reconcile",
         {{"expectedVersion", on["updatedAt"]}}, 400);

    // The platform still shows the campaign enabled, so the result is reconciled_different and the
    // plan ends up disabled.
    Json reconciled = call("POST", "/ads/dayparting-plans/" + id + "/reconcile",
                           {{"confirmed", true}, {"expectedVersion", on["updatedAt"]}});
    EXPECT_EQ(reconciled["isActive"], false);
    const Json& last = reconciled["schedule"]["lastExecution"];
    EXPECT_EQ(last["status"], "reconciled_different");
    EXPECT_NE(last["message"].get<std::string>().find("shows the campaign enabled"),
              std::string::npos)
        << last.dump();
    Json runs = history();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["afterData"]["result"], "reconciled_different");
    // Nothing is left to reconcile.
    call("POST", "/ads/dayparting-plans/" + id + "/reconcile",
         {{"confirmed", true}, {"expectedVersion", reconciled["updatedAt"]}}, 409);
}

TEST_F(Dayparting, DemoAccountsCarryADisabledPlanAndALegacyOne) {
    m_token = token_for("operator");
    // acct-0001 is seeded with two plans. The second has schedule version 0 and no timezone, and
    // enabling it is refused with 409 and a message that names it legacy.
    Json listed = call("GET", "/ads/dayparting-plans?accountId=acct-0001");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["isActive"], false);
    EXPECT_EQ(listed[0]["schedule"]["version"], 1);
    EXPECT_EQ(listed[1]["schedule"]["version"], 0);
    EXPECT_FALSE(listed[1]["schedule"].contains("timezone"));
    // A legacy plan is reconfigured before it can run.
    Json refused = set_state(listed[1], true, 409);
    EXPECT_NE(refused.value("message", "").find("legacy"), std::string::npos);
}

}  // namespace
}  // namespace sandbox::testing
