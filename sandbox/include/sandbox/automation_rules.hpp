#pragma once
// Automation rules of an ad account: stored definitions with a version token (`updatedAt`), their
// evaluation over the fact table, the hourly runs of enabled rules and the executions live runs
// leave behind.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/tokens.hpp"

namespace sandbox {

// The rules and their executions, applied as one migration of the service schema.
extern const char k_rules_schema[];

// Public ids: "rule-0001", "rexe-0001".
std::string rule_public_id(std::int64_t id);
std::optional<std::int64_t> parse_rule_id(const std::string& text);
std::string execution_public_id(std::int64_t id);
std::optional<std::int64_t> parse_execution_id(const std::string& text);

// The safeguards every execution honours.
struct Protection {
    double min_clicks = 1;
    double min_spend = 0;
    double cooldown_hours = 24;
    double max_changes = 20;
    double min_bid = 0.02;
    double max_bid = 10;
    double max_adjustment_pct = 20;
};

struct RuleCondition {
    std::string metric;  // acos, spend, clicks, orders, ctr, impressions
    std::string op;      // gt, gte, lt, lte, eq
    double threshold = 0;
};

// A stored rule read for evaluation. Older rules hold a single condition; they read as a list of
// one.
struct Rule {
    std::int64_t id = 0;
    std::string org_id;
    std::string account_id;
    std::string name;
    std::string scope_kind;               // campaign, ad_group, keyword
    std::vector<std::int64_t> campaigns;  // empty: every campaign of the account
    bool match_all = true;
    std::vector<RuleCondition> conditions;
    int period_days = 7;
    std::string action_kind;  // pause, adjust_bid, increase_bid, decrease_bid
    std::optional<double> value;
    Protection protection;
    bool live = false;
    int version = 1;
    bool enabled = false;
    bool deleted = false;
    std::int64_t updated_at = 0;
};

// A rule of the organisation, deleted ones included when asked (404 otherwise).
Result<Rule> load_rule(App& a, const std::string& org_id, std::int64_t id,
                       bool include_deleted = false);

// The rules as the API lists them (oldest first), of one account or of every account of the
// organisation.
Result<Json> list_rules(App& a, const std::string& org_id,
                        const std::optional<std::string>& account_id);
Result<Json> rule_json(App& a, const std::string& org_id, std::int64_t id);

// A new rule from its definition: always disabled and in simulation.
Result<Json> create_rule(App& a, const Principal& who, const Json& body);
// One of the three update bodies (definition, enable switch, execution mode), each checked against
// `expectedVersion`.
Result<Json> update_rule(App& a, const Principal& who, std::int64_t id, const Json& body);
// Stops future evaluations; executions and change records stay.
Result<void> delete_rule(App& a, const Principal& who, std::int64_t id);

// One object a rule matched, with what the rule would do to it.
struct RuleHit {
    std::string kind;  // campaign, ad_group, keyword
    std::int64_t id = 0;
    std::string entity_id;
    std::string name;
    std::optional<std::int64_t> before_micros;
    std::optional<std::int64_t> after_micros;
    std::string state;
    bool limited = false;
    std::optional<std::string> blocked_reason;
    std::int64_t spend_micros = 0;
};

struct Evaluation {
    std::int64_t total_checked = 0;
    std::string action;
    std::vector<RuleHit> hits;  // every match, costliest first
    Json to_json() const;       // the evaluate answer, with at most 50 hits
};

// Matches the rule against the facts of its look-back period (the complete local days before
// today) and applies the safeguards, changing nothing.
Result<Evaluation> evaluate_rule(App& a, const Rule& rule, std::int64_t now_ms);

// Runs every enabled rule once: simulation rules record what they would do, live rules change the
// advertising records (as source `automation`) and record one execution per change. A rule whose
// run fails is marked `error` with a log record, and the others still run; answers how many failed.
Result<std::int64_t> run_enabled_rules(App& a, std::int64_t now_ms);
// Runs one rule now as the hourly run would.
Result<void> run_rule(App& a, const Rule& rule, std::int64_t now_ms);

// Executions of one account or of every account of the organisation, newest first.
Result<Json> list_executions(App& a, const std::string& org_id,
                             const std::optional<std::string>& account_id);
// Reads the current values of the execution's object, records whether they match the requested
// change and disables the rule. Only pending and unknown executions can be reconciled.
Result<Json> reconcile_execution(App& a, const Principal& who, std::int64_t rule_id,
                                 std::int64_t execution_id);

// A few believable rules on a demo account.
Result<void> seed_rules(Database& db, const std::string& account_id, std::int64_t now_ms);

// Writes one change record of a rule itself (created, switched, run, ...) for the operation log.
Result<void> record_rule_change(App& a, const Rule& rule, const std::string& user_id,
                                const std::string& action, const Json& before, const Json& after,
                                const std::string& source);

}  // namespace sandbox
