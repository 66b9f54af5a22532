#pragma once
// Alert rules of an ad account and the alert inbox they fill. A rule compares one metric of the
// account over a look-back window with a threshold; the hourly evaluation turns a rule that holds
// into an inbox task and an in-app notification for the rule's author. Alerts never change ads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"

namespace sandbox {

// Rules, inbox tasks and the disposition notes of each task.
extern const char k_alerts_schema[];

struct AlertRule {
    std::int64_t id = 0;  // 0 before the first save
    std::string org_id;
    std::string account_id;
    std::string user_id;
    std::string name;
    std::string metric;
    std::string op;
    std::string threshold_text;  // as typed; parses to `threshold`
    double threshold = 0;
    std::int64_t window_hours = 168;
    std::string level;
    bool enabled = true;
    std::string channel = "in_app";
};

// The public ids: "alr-12" for rules, "atk-7" for tasks.
std::string alert_rule_id(std::int64_t id);
std::string alert_task_id(std::int64_t id);
std::optional<std::int64_t> parse_alert_rule_id(std::string_view text);
std::optional<std::int64_t> parse_alert_task_id(std::string_view text);

bool alert_metric_known(std::string_view metric);
bool alert_operator_known(std::string_view op);
bool alert_level_known(std::string_view level);
bool alert_window_known(std::int64_t hours);
// A plain decimal text ("0.30", "100"): digits with at most one point, never negative.
std::optional<double> parse_alert_threshold(std::string_view text);

// Rules of one account of the organisation, or of all its accounts when `account_id` is none.
Result<std::vector<AlertRule>> list_alert_rules(Database& db, const std::string& org_id,
                                                const std::optional<std::string>& account_id);
Result<std::optional<AlertRule>> find_alert_rule(Database& db, const std::string& org_id,
                                                 std::int64_t id);
// Inserts a new rule (id 0) or updates the stored one; answers the stored rule.
Result<AlertRule> save_alert_rule(Database& db, AlertRule rule, std::int64_t now_ms);
Result<bool> delete_alert_rule(Database& db, const std::string& org_id, std::int64_t id);
Json alert_rule_json(const AlertRule& rule);

// The account's latest `limit` tasks, newest first, each with its notes.
Result<Json> list_alert_tasks(Database& db, const std::string& org_id,
                              const std::optional<std::string>& account_id, std::int64_t limit);
Result<std::optional<Json>> find_alert_task(Database& db, const std::string& org_id,
                                            std::int64_t id);

// Moves a task to `status` (resolved, ignored or open) with the operator's note. Resolving or
// ignoring needs a note and an open or acknowledged task; reopening needs a resolved or ignored
// one.
struct TaskDisposition {
    std::string status;
    std::string reason;
    std::string user_id;
};
Result<Json> dispose_alert_task(Database& db, const std::string& org_id, std::int64_t id,
                                const TaskDisposition& d, std::int64_t now_ms);

// Evaluates every enabled rule over the complete hours before `at_ms` (an hour boundary when the
// hourly job runs it). A rule that holds opens a task and notifies its author, unless a task of
// that rule is still pending. Answers the tasks opened.
Result<std::int64_t> evaluate_alert_rules(App& a, std::int64_t at_ms);

}  // namespace sandbox
