#pragma once
// Dayparting plans: one campaign controlled by a weekly timetable in its marketplace's time zone.
// Plans are stored with a version token (`updatedAt`), are always saved disabled, are switched on
// and off with an explicit confirmation, and execute each slot once, at its first matching hour,
// through the advertising model's change writer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/tokens.hpp"

namespace sandbox {

// The plans and their executions, applied as one migration of the service schema.
extern const char k_dayparting_schema[];

// Public ids: "dpp-0001" (plan), "dpx-0001" (execution).
std::string plan_public_id(std::int64_t id);
std::optional<std::int64_t> parse_plan_id(const std::string& text);

// The schedule format the service writes; any other stored version is a legacy plan.
constexpr int k_schedule_version = 1;

struct DaypartSlot {
    int day = 0;                   // 0 = Sunday ... 6 = Saturday
    int start = 0;                 // first hour, 0-23
    int end = 1;                   // exclusive, 1-24
    std::string action;            // budget, pause, resume
    std::optional<double> amount;  // the daily budget of a budget slot
    Json to_json() const;
};

// Reads and checks a slot list: integer day 0-6, integer start 0-23 and end 1-24 above start, a
// known action, an amount above zero for `budget`, and no hour of a weekday covered twice. The
// message names the slot and what is wrong.
Result<std::vector<DaypartSlot>> parse_slots(const Json& slots);

// The weekday (0 = Sunday) of a day counted from 1970-01-01.
int weekday_of(std::int64_t day);

// The first slot of the list covering hour `hour` of weekday `day`.
const DaypartSlot* matching_slot(const std::vector<DaypartSlot>& slots, int day, int hour);

struct DaypartPlan {
    std::int64_t id = 0;
    std::string org_id;
    std::string account_id;
    std::string name;
    std::int64_t campaign_id = 0;
    bool active = false;
    int schedule_version = k_schedule_version;
    std::optional<std::string> timezone;
    std::vector<DaypartSlot> slots;
    std::optional<std::string> last_status;
    std::optional<std::string> last_message;
    std::optional<std::string> last_occurrence;
    std::int64_t updated_at = 0;
};

Result<DaypartPlan> load_plan(App& a, const std::string& org_id, std::int64_t id);
Result<Json> plan_json(App& a, const std::string& org_id, std::int64_t id);
Result<Json> list_plans(App& a, const std::string& org_id, const std::string& account_id);

// Create and update: `planName`, `campaignId`, `accountId`, `slots` (update also
// `expectedVersion`). Both leave the plan disabled.
Result<Json> create_plan(App& a, const Principal& who, const Json& body);
Result<Json> update_plan(App& a, const Principal& who, std::int64_t id, const Json& body);
// `isActive`, `confirmed` (true), `expectedVersion`. Enabling needs slots and executes the slot
// matching the current hour at once; disabling is always possible.
Result<Json> set_plan_state(App& a, const Principal& who, std::int64_t id, const Json& body);
// Reads the campaign on the platform for an unconfirmed last execution, reports the result in
// `schedule.lastExecution.message` and leaves the plan disabled.
Result<Json> reconcile_plan(App& a, const Principal& who, std::int64_t id, const Json& body);

// Executions of the account's plans, newest first.
Result<Json> list_plan_history(App& a, const std::string& org_id, const std::string& account_id);

// Weekday texts by day number ("Sun" ... "Sat").
std::string day_name(int day);

// Executes the plan's slot matching `at_ms` in its zone, unless that slot occurrence already ran
// or the last execution is still unconfirmed.
Result<void> run_plan_at(App& a, const DaypartPlan& plan, std::int64_t at_ms);

struct ReconcileResult {
    std::string status;   // reconciled_match, reconciled_different
    std::string message;  // what the platform shows
};
// Reads the campaign of the plan's latest unconfirmed execution, records what the platform shows
// on that execution and answers the plan's new last-execution status and message. The caller
// holds the transaction.
Result<ReconcileResult> reconcile_last_run(App& a, const DaypartPlan& plan);

// The hourly executor: every active plan whose slot begins to match at `boundary_ms` (in the
// plan's own zone) applies that slot to its campaign.
Result<void> run_dayparting(App& a, std::int64_t boundary_ms);

// A believable disabled plan on a demo account (and a legacy one on the first account).
Result<void> seed_dayparting(Database& db, const std::string& account_id, std::int64_t now_ms);

}  // namespace sandbox
