// Stored automation rules: the definition as the API shapes it, its checks, the version token and
// the change records every state change leaves in the operation log.
#include "sandbox/automation_rules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "sandbox/ad_changes.hpp"
#include "sandbox/ads_model.hpp"

namespace sandbox {

// Definitions keep the API's own JSON shapes (`scope_filter`, `condition`, `action`), so a rule
// lists exactly as it was written, older single-condition rules included. `updated_at` is the
// version token and moves only on changes a person makes; runs touch `last_run_*` alone.
// Executions keep the rule's name, so they outlive a deleted rule.
const char k_rules_schema[] = R"sql(
CREATE TABLE ad_rules (
  id INTEGER PRIMARY KEY,
  org_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  name TEXT NOT NULL,
  scope_kind TEXT NOT NULL,
  scope_filter TEXT NOT NULL,
  condition TEXT NOT NULL,
  action TEXT NOT NULL,
  is_enabled INTEGER NOT NULL,
  created_by TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  last_run_at INTEGER,
  last_run_status TEXT NOT NULL DEFAULT 'none',
  deleted_at INTEGER
);
CREATE INDEX ad_rules_account ON ad_rules(org_id, account_id, id);
CREATE TABLE ad_rule_executions (
  id INTEGER PRIMARY KEY,
  rule_id INTEGER NOT NULL,
  org_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  rule_name TEXT NOT NULL,
  performed_at INTEGER NOT NULL,
  object_kind TEXT NOT NULL,
  object_id INTEGER NOT NULL,
  object_name TEXT NOT NULL,
  before TEXT NOT NULL,
  patch TEXT NOT NULL,
  observed TEXT,
  status TEXT NOT NULL,
  note TEXT,
  reconciled_at INTEGER
);
CREATE INDEX ad_rule_executions_account ON ad_rule_executions(org_id, account_id, id);
CREATE INDEX ad_rule_executions_object ON ad_rule_executions(object_kind, object_id, performed_at);
)sql";

namespace {

// The allowed scope kinds, metrics, operators and action kinds; one_of compares against these
// exactly.
constexpr std::array<const char*, 3> k_scope_kinds = {"campaign", "ad_group", "keyword"};
constexpr std::array<const char*, 6> k_metrics = {"acos",   "spend", "clicks",
                                                  "orders", "ctr",   "impressions"};
constexpr std::array<const char*, 5> k_operators = {"gt", "gte", "lt", "lte", "eq"};
constexpr std::array<const char*, 4> k_actions = {"pause", "adjust_bid", "increase_bid",
                                                  "decrease_bid"};
// The only accepted period_days values.
constexpr std::array<int, 5> k_periods = {1, 3, 7, 14, 30};
// Upper bound on conditions in one rule, matching the "1 to 10" in the error text.
constexpr std::size_t k_max_conditions = 10;

// True when value equals one of the names exactly; the comparison is case-sensitive, so "ACOS" is
// refused.
template <std::size_t N>
bool one_of(const std::array<const char*, N>& names, const std::string& value) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return value == n; });
}

// A text field, the fallback when absent, and empty (never a valid choice) when not a text.
std::string text_or(const Json& parent, const char* field, const std::string& fallback) {
    if (!parent.is_object() || !parent.contains(field)) return fallback;
    return parent[field].is_string() ? parent[field].get<std::string>() : std::string();
}

// A number field: absent gives the default; anything but a finite number inside the bounds is
// refused with the field's path (the editor sends an unreadable entry as null).
Result<double> number_field(const Json& parent, const char* field, const std::string& path,
                            double fallback, double min, double max, const char* range) {
    if (!parent.is_object() || !parent.contains(field)) return fallback;
    const Json& v = parent[field];
    // A numeric string such as "5" is refused just like null; it is not converted.
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        return unprocessable(path + " must be a number");
    double n = v.get<double>();
    // Bounds are inclusive: with min 0.02, a value of exactly 0.02 passes.
    if (n < min || n > max) return unprocessable(path + " must be " + range);
    return n;
}

// A definition after checking, held in the JSON shapes written to the rule's columns.
struct Checked {
    std::string name;
    std::string scope_kind;
    Json scope_filter;
    Json condition;
    Json action;
    bool live = false;
};

// Checks that a public campaign id names a campaign of this account and returns its number. An id
// that does not parse is looked up as 0, which matches no row, so it gets the same message as a
// campaign of another account.
Result<std::int64_t> campaign_of_account(App& a, const std::string& account_id, const Json& value,
                                         const std::string& path) {
    if (!value.is_string()) return unprocessable(path + " must be a campaign id");
    auto id = parse_public_id(EntityKind::campaign, value.get<std::string>());
    auto found =
        TAVRIN_TRY(a.db->scalar("SELECT COUNT(*) FROM ad_campaigns WHERE id = ? AND account_id = ?",
                                {id.value_or(0), account_id}));
    if (!id || found == 0) {
        return unprocessable(path + ": the ad account has no campaign " + value.get<std::string>());
    }
    return *id;
}

// Accepts both the grouped shape, an object with a conditions list, and an older single condition
// given as the object itself, and always returns the grouped shape. For
// {"metric":"acos","operator":"gt","threshold":45} it returns
// {"combinator":"all","conditions":[that condition],"period_days":7}. Fields other than metric,
// operator and threshold are dropped.
Result<Json> checked_conditions(const Json& condition) {
    if (!condition.is_object()) return unprocessable("condition must be an object");
    Json list =
        condition.contains("conditions") ? condition["conditions"] : Json::array({condition});
    if (!list.is_array() || list.empty() || list.size() > k_max_conditions)
        return unprocessable("condition.conditions must hold 1 to 10 conditions");
    std::string combinator = text_or(condition, "combinator", "all");
    if (combinator != "all" && combinator != "any")
        return unprocessable("condition.combinator must be all or any");
    Json out = Json::array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        std::string path = "condition " + std::to_string(i + 1);
        if (!c.is_object()) return unprocessable(path + " must be an object");
        std::string metric = text_or(c, "metric", "");
        if (!one_of(k_metrics, metric))
            return unprocessable(path +
                                 ": metric must be acos, spend, clicks, orders, ctr or "
                                 "impressions");
        std::string op = text_or(c, "operator", "");
        if (!one_of(k_operators, op))
            return unprocessable(path + ": operator must be gt, gte, lt, lte or eq");
        // The threshold is required even though number_field has a fallback, so a missing
        // threshold is refused rather than becoming 0.
        if (!c.contains("threshold"))
            return unprocessable(path + ": threshold must be a number of at least 0");
        auto threshold = TAVRIN_TRY(number_field(c, "threshold", path + ": threshold", 0, 0, 1e12,
                                                 "a number of at least 0"));
        out.push_back({{"metric", metric}, {"operator", op}, {"threshold", threshold}});
    }
    // period_days defaults to 7 and must be a JSON integer from k_periods, so 7.0 or "7" is
    // refused. In the older shape it is read from the condition object itself.
    const Json period = condition.value("period_days", Json(7));
    if (!period.is_number_integer() ||
        std::find(k_periods.begin(), k_periods.end(), period.get<int>()) == k_periods.end())
        return unprocessable("condition.period_days must be 1, 3, 7, 14 or 30");
    return Json{{"combinator", combinator}, {"conditions", out}, {"period_days", period}};
}

// Fills every safeguard, taking Protection's defaults for missing fields, so the stored protection
// is always complete. The check that minBid does not exceed maxBid applies only to bid actions, so
// a pause may store inverted bid limits.
Result<Json> checked_protection(const Json& params, bool bid_action) {
    Json given = params.value("protection", Json::object());
    if (!given.is_object()) return unprocessable("action.params.protection must be an object");
    const std::string p = "action.params.protection.";
    Protection d;
    Json out = Json::object();
    out["minClicks"] = TAVRIN_TRY(
        number_field(given, "minClicks", p + "minClicks", d.min_clicks, 0, 1e9, "at least 0"));
    out["minSpend"] = TAVRIN_TRY(
        number_field(given, "minSpend", p + "minSpend", d.min_spend, 0, 1e9, "at least 0"));
    out["cooldownHours"] =
        TAVRIN_TRY(number_field(given, "cooldownHours", p + "cooldownHours", d.cooldown_hours, 0,
                                8760, "between 0 and 8760 hours"));
    out["maxChanges"] = TAVRIN_TRY(number_field(given, "maxChanges", p + "maxChanges",
                                                d.max_changes, 1, 1000, "between 1 and 1000"));
    out["minBid"] = TAVRIN_TRY(number_field(given, "minBid", p + "minBid", d.min_bid, 0.02, 1000,
                                            "between 0.02 and 1000"));
    out["maxBid"] = TAVRIN_TRY(number_field(given, "maxBid", p + "maxBid", d.max_bid, 0.02, 1000,
                                            "between 0.02 and 1000"));
    out["maxAdjustmentPct"] =
        TAVRIN_TRY(number_field(given, "maxAdjustmentPct", p + "maxAdjustmentPct",
                                d.max_adjustment_pct, 0.01, 1000, "between 0.01 and 1000"));
    if (bid_action && out["minBid"].get<double>() > out["maxBid"].get<double>())
        return unprocessable(p + "minBid must not exceed maxBid");
    return out;
}

// The definition of a create or an edit, checked and shaped as stored. `account_id` is the
// rule's account; `kept_filter` is the stored filter of an edited rule.
Result<Checked> checked_definition(App& a, const Json& def, const std::string& account_id,
                                   const Json& kept_filter) {
    if (!def.is_object()) return unprocessable("the rule definition must be an object");
    Checked out;
    auto name = TAVRIN_TRY(required_string(def, "ruleName", 200));
    // The name is trimmed of spaces, tabs and line breaks at both ends, so "  Weekly \n" is stored
    // as "Weekly". A name made only of such characters is refused.
    auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return unprocessable("ruleName must not be blank");
    out.name = name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
    out.scope_kind = TAVRIN_TRY(required_string(def, "scopeKind", 32));
    if (!one_of(k_scope_kinds, out.scope_kind))
        return unprocessable("scopeKind must be campaign, ad_group or keyword");

    Json filter = def.value("scopeFilter", Json::object());
    if (!filter.is_object()) return unprocessable("scopeFilter must be an object");
    // The stored filter is rebuilt from nothing: it always carries the rule's own account, and any
    // keys other than accountId, campaignId and campaignIds are dropped.
    if (filter.contains("accountId") && filter["accountId"] != account_id)
        return unprocessable("scopeFilter.accountId: a rule stays with its ad account");
    out.scope_filter = {{"accountId", account_id}};
    // No campaign (absent, null or empty) means every campaign of the account.
    if (filter.contains("campaignId") && !filter["campaignId"].is_null() &&
        filter["campaignId"] != "") {
        TAVRIN_TRY(
            campaign_of_account(a, account_id, filter["campaignId"], "scopeFilter.campaignId"));
        out.scope_filter["campaignId"] = filter["campaignId"];
    }
    // A list of campaigns is written by other tools; an edit that does not mention it keeps it, so
    // a limited rule never widens to the whole account unseen.
    Json ids = filter.contains("campaignIds") ? filter["campaignIds"]
                                              : kept_filter.value("campaignIds", Json());
    // Sending campaignIds as null clears the kept list, because a null list is not stored. Up to
    // 500 ids are allowed, and each one must belong to the account.
    if (!ids.is_null()) {
        if (!ids.is_array() || ids.size() > 500)
            return unprocessable("scopeFilter.campaignIds must be a list of campaign ids");
        for (const Json& id : ids)
            TAVRIN_TRY(campaign_of_account(a, account_id, id, "scopeFilter.campaignIds"));
        out.scope_filter["campaignIds"] = ids;
    }

    out.condition = TAVRIN_TRY(checked_conditions(def.value("condition", Json())));

    Json action = def.value("action", Json());
    if (!action.is_object()) return unprocessable("action must be an object");
    std::string kind = text_or(action, "kind", "");
    if (!one_of(k_actions, kind))
        return unprocessable("action.kind must be pause, adjust_bid, increase_bid or decrease_bid");
    if (out.scope_kind != "keyword" && kind != "pause")
        return unprocessable("Campaigns and ad groups currently support only the pause action");
    Json params = action.value("params", Json::object());
    if (!params.is_object()) return unprocessable("action.params must be an object");
    Json value = nullptr;
    // The value means different things for each kind. adjust_bid takes a bid from 0.02 to 1000,
    // increase_bid a percent from 0.01 to 1000, and decrease_bid a percent from 0.01 to 99.
    if (kind == "adjust_bid") {
        if (!params.contains("value")) return unprocessable("action.params.value is required");
        value = TAVRIN_TRY(number_field(params, "value", "action.params.value", 0, 0.02, 1000,
                                        "a bid between 0.02 and 1000"));
    } else if (kind == "increase_bid") {
        if (!params.contains("value")) return unprocessable("action.params.value is required");
        value = TAVRIN_TRY(number_field(params, "value", "action.params.value", 0, 0.01, 1000,
                                        "a percent between 0.01 and 1000"));
    } else if (kind == "decrease_bid") {
        if (!params.contains("value")) return unprocessable("action.params.value is required");
        value = TAVRIN_TRY(number_field(params, "value", "action.params.value", 0, 0.01, 99,
                                        "a percent between 0.01 and 99"));
    } else if (params.contains("value") && params["value"].is_number()) {
        // A pause keeps whatever value the editor last held; it is not used.
        value = params["value"];
    }
    // Every kind except pause counts as a bid action for the protection check.
    auto protection = TAVRIN_TRY(checked_protection(params, kind != "pause"));
    // The action is always written with dryRun true and version 2. So every saved definition is a
    // simulation, and each one can later change execution mode in update_rule.
    out.action = {
        {"kind", kind},
        {"params",
         {{"value", value}, {"protection", protection}, {"dryRun", true}, {"version", 2}}}};
    return out;
}

// Parses without throwing: text that is not valid JSON reads as an empty object, so readers fall
// back to their defaults.
Json parse_stored(const std::string& text) {
    Json j = Json::parse(text, nullptr, false);
    return j.is_discarded() ? Json::object() : j;
}

// The column order sets the indexes that row_json and row_rule read; the trailing space lets
// callers append a WHERE clause directly.
constexpr const char* k_rule_columns =
    "SELECT id, org_id, account_id, name, scope_kind, scope_filter, condition, action, is_enabled, "
    "created_at, updated_at, last_run_at, last_run_status, deleted_at FROM ad_rules ";

// Shapes a row for the API. Ids become public ids, and updatedAt is the version text that clients
// send back as expectedVersion. org_id and deleted_at are read but left out.
Json row_json(const Row& r) {
    Json rule{{"id", rule_public_id(r.integer(0))},
              {"accountId", r.text(2)},
              {"ruleName", r.text(3)},
              {"scopeKind", r.text(4)},
              {"scopeFilter", parse_stored(r.text(5))},
              {"condition", parse_stored(r.text(6))},
              {"action", parse_stored(r.text(7))},
              {"isEnabled", r.integer(8) != 0},
              {"createdAt", iso8601(r.integer(9))},
              {"updatedAt", version_text(r.integer(10))},
              {"lastRunAt", r.is_null(11) ? Json(nullptr) : Json(iso8601(r.integer(11)))},
              {"lastRunStatus", r.text(12)}};
    return rule;
}

// Unlike number_field, this never refuses: a missing or non-numeric field gives the fallback, and
// no bounds apply.
double number_or(const Json& parent, const char* field, double fallback) {
    if (!parent.is_object() || !parent.contains(field) || !parent[field].is_number())
        return fallback;
    return parent[field].get<double>();
}

// Turns a stored row into the form the rule runner uses, reading the stored JSON leniently. A
// single campaignId wins over a campaignIds list. Ids that are not strings or do not parse are
// skipped, and a filter with neither leaves campaigns empty.
Rule row_rule(const Row& r) {
    Rule rule;
    rule.id = r.integer(0);
    rule.org_id = r.text(1);
    rule.account_id = r.text(2);
    rule.name = r.text(3);
    rule.scope_kind = r.text(4);
    Json filter = parse_stored(r.text(5));
    if (filter.contains("campaignId") && filter["campaignId"].is_string()) {
        if (auto id =
                parse_public_id(EntityKind::campaign, filter["campaignId"].get<std::string>()))
            rule.campaigns.push_back(*id);
    } else if (filter.contains("campaignIds") && filter["campaignIds"].is_array()) {
        for (const Json& c : filter["campaignIds"]) {
            if (!c.is_string()) continue;
            if (auto id = parse_public_id(EntityKind::campaign, c.get<std::string>()))
                rule.campaigns.push_back(*id);
        }
    }
    Json condition = parse_stored(r.text(6));
    Json list =
        condition.contains("conditions") ? condition["conditions"] : Json::array({condition});
    // Only the exact combinator "any" makes the rule match on any one condition; anything else,
    // including no combinator at all, means all.
    rule.match_all = text_or(condition, "combinator", "all") != "any";
    // Entries that are not objects are skipped, and missing fields read as empty text or a
    // threshold of 0.
    for (const Json& c : list) {
        if (!c.is_object()) continue;
        rule.conditions.push_back(
            {text_or(c, "metric", ""), text_or(c, "operator", ""), number_or(c, "threshold", 0)});
    }
    rule.period_days = static_cast<int>(number_or(condition, "period_days", 7));
    Json action = parse_stored(r.text(7));
    rule.action_kind = text_or(action, "kind", "pause");
    Json params = action.value("params", Json::object());
    if (params.contains("value") && params["value"].is_number())
        rule.value = params["value"].get<double>();
    Json p = params.value("protection", Json::object());
    Protection d;
    rule.protection = {number_or(p, "minClicks", d.min_clicks),
                       number_or(p, "minSpend", d.min_spend),
                       number_or(p, "cooldownHours", d.cooldown_hours),
                       number_or(p, "maxChanges", d.max_changes),
                       number_or(p, "minBid", d.min_bid),
                       number_or(p, "maxBid", d.max_bid),
                       number_or(p, "maxAdjustmentPct", d.max_adjustment_pct)};
    // A rule is live only when dryRun is exactly false; a missing dryRun, as in the older shape,
    // means simulation. A missing version reads as 1, which update_rule refuses for mode changes.
    rule.live = params.value("dryRun", Json(true)) == Json(false);
    rule.version = static_cast<int>(number_or(params, "version", 1));
    rule.enabled = r.integer(8) != 0;
    rule.updated_at = r.integer(10);
    rule.deleted = !r.is_null(13);
    return rule;
}

// The fields of a rule its change records compare.
Json rule_state(const Rule& r) {
    return {{"name", r.name},
            {"isEnabled", r.enabled},
            {"executionMode", r.live ? "live" : "simulation"}};
}

// The new version is the current time unless that would not move past the old one. With previous
// at 1000, a now of 5000 gives 5000, while a now of 1000 or 900 gives 1001. Every write therefore
// changes the token, so a client still holding the old one gets a conflict.
std::int64_t next_version(App& a, std::int64_t previous) {
    return std::max(a.now_ms(), previous + 1);
}

// expectedVersion is compared as text with version_text of the stored updated_at.
Result<void> check_version(const Json& body, const Rule& rule) {
    auto expected = TAVRIN_TRY(required_string(body, "expectedVersion", 64));
    if (expected != version_text(rule.updated_at)) {
        return conflict("the rule " + rule_public_id(rule.id) +
                        " changed since it was loaded (now version " +
                        version_text(rule.updated_at) + "); reload the rules and try again");
    }
    return success();
}

// Only params.dryRun changes. A non-object action or params is first replaced by an empty object,
// so the result always has params.dryRun.
Result<Json> set_action_flags(Json action, bool live) {
    if (!action.is_object()) action = Json::object();
    if (!action.contains("params") || !action["params"].is_object())
        action["params"] = Json::object();
    action["params"]["dryRun"] = !live;
    return action;
}

// A missing rule or unreadable action text gives an empty object.
Result<Json> stored_action(App& a, std::int64_t id) {
    auto text = TAVRIN_TRY(a.db->first<std::string>("SELECT action FROM ad_rules WHERE id = ?",
                                                    {id}, [](const Row& r) { return r.text(0); }));
    return parse_stored(text.value_or("{}"));
}

}  // namespace

// Public ids use the prefix "rule" for rules and "rexe" for executions.
std::string rule_public_id(std::int64_t id) {
    return numbered_id("rule", id);
}
std::optional<std::int64_t> parse_rule_id(const std::string& text) {
    return parse_numbered_id("rule", text);
}
std::string execution_public_id(std::int64_t id) {
    return numbered_id("rexe", id);
}
std::optional<std::int64_t> parse_execution_id(const std::string& text) {
    return parse_numbered_id("rexe", text);
}

// Scoped to the caller's organisation, so a rule of another organisation reads as not found;
// deleted rules count as not found unless include_deleted is set.
Result<Rule> load_rule(App& a, const std::string& org_id, std::int64_t id, bool include_deleted) {
    auto found = TAVRIN_TRY(a.db->first<Rule>(
        std::string(k_rule_columns) + "WHERE id = ? AND org_id = ?", {id, org_id}, row_rule));
    if (!found || (found->deleted && !include_deleted))
        return not_found("no automation rule " + rule_public_id(id));
    return std::move(*found);
}

// Always leaves out deleted rules, unlike load_rule with include_deleted.
Result<Json> rule_json(App& a, const std::string& org_id, std::int64_t id) {
    auto found = TAVRIN_TRY(a.db->first<Json>(std::string(k_rule_columns) +
                                                  "WHERE id = ? AND org_id = ? AND deleted_at IS "
                                                  "NULL",
                                              {id, org_id}, row_json));
    if (!found) return not_found("no automation rule " + rule_public_id(id));
    return std::move(*found);
}

Result<Json> list_rules(App& a, const std::string& org_id,
                        const std::optional<std::string>& account_id) {
    Json out = Json::array();
    // "?2 IS NULL" makes the account filter optional: with no account, every undeleted rule of the
    // organisation is listed, ordered by id.
    TAVRIN_TRY(a.db->each(
        std::string(k_rule_columns) + "WHERE org_id = ?1 AND (?2 IS NULL OR account_id = ?2) AND "
                                      "deleted_at IS NULL ORDER BY id",
        {org_id, nullable(account_id)}, [&](const Row& r) { out.push_back(row_json(r)); }));
    return out;
}

// Writes one operation-log row, always marked succeeded and platform-confirmed. The entity id is
// the rule's public id, and an empty user id is stored as NULL.
Result<void> record_rule_change(App& a, const Rule& rule, const std::string& user_id,
                                const std::string& action, const Json& before, const Json& after,
                                const std::string& source) {
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_changes (at, org_id, user_id, account_id, entity_kind, entity_id, action, "
        "before, after, source, outcome, platform_confirmed) VALUES (?, ?, ?, ?, 'rule', ?, ?, ?, "
        "?, ?, 'succeeded', 1)",
        {a.now_ms(), rule.org_id, user_id.empty() ? SqlValue(nullptr) : SqlValue(user_id),
         rule.account_id, rule_public_id(rule.id), action, before.dump(), after.dump(), source}));
    return success();
}

// The account must belong to the caller's organisation; an unknown account or one from another
// organisation answers not found. The definition is checked before the transaction starts. The new
// rule starts disabled and, through checked_definition, as a simulation.
Result<Json> create_rule(App& a, const Principal& who, const Json& body) {
    Json filter = body.value("scopeFilter", Json::object());
    if (!filter.is_object() || !filter.contains("accountId") || !filter["accountId"].is_string())
        return unprocessable("scopeFilter.accountId is required");
    std::string account_id = filter["accountId"].get<std::string>();
    auto owned = TAVRIN_TRY(a.db->scalar(
        "SELECT COUNT(*) FROM ad_accounts WHERE id = ? AND org_id = ?", {account_id, who.org_id}));
    if (owned == 0) return not_found("no ad account " + account_id);
    auto checked = TAVRIN_TRY(checked_definition(a, body, account_id, Json::object()));

    Database::Transaction tx(*a.db);
    std::int64_t now = a.now_ms();
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_rules (org_id, account_id, name, scope_kind, scope_filter, condition, "
        "action, is_enabled, created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, "
        "?, ?, ?)",
        {who.org_id, account_id, checked.name, checked.scope_kind, checked.scope_filter.dump(),
         checked.condition.dump(), checked.action.dump(), who.user_id, now, now}));
    // last_insert_rowid is read inside the same transaction, right after the insert, so it gives
    // this rule's id.
    auto id = TAVRIN_TRY(a.db->scalar("SELECT last_insert_rowid()"));
    auto rule = TAVRIN_TRY(load_rule(a, who.org_id, id));
    // The create record compares an empty object with the new rule's state. The answer is built
    // before the commit, from the same rows that are committed.
    TAVRIN_TRY(record_rule_change(a, rule, who.user_id, "create", Json::object(), rule_state(rule),
                                  "api"));
    auto answer = TAVRIN_TRY(rule_json(a, who.org_id, id));
    TAVRIN_TRY(tx.commit());
    return answer;
}

// Applies exactly one kind of change, chosen in this order: definition, then mode, then isEnabled.
// A body with several of them uses only the first. The version check runs first for every kind.
Result<Json> update_rule(App& a, const Principal& who, std::int64_t id, const Json& body) {
    Database::Transaction tx(*a.db);
    auto rule = TAVRIN_TRY(load_rule(a, who.org_id, id));
    TAVRIN_TRY(check_version(body, rule));
    std::int64_t version = next_version(a, rule.updated_at);
    std::string action;

    if (body.contains("definition")) {
        if (rule.enabled) return conflict("Disable the rule before editing it");
        Json kept = Json::object();
        // The stored filter is read again in raw form, because Rule keeps only the parsed campaign
        // ids; checked_definition needs the stored campaignIds so that an edit which leaves them
        // out keeps them.
        TAVRIN_TRY(a.db->each("SELECT scope_filter FROM ad_rules WHERE id = ?", {id},
                              [&](const Row& r) { kept = parse_stored(r.text(0)); }));
        auto checked = TAVRIN_TRY(checked_definition(a, body["definition"], rule.account_id, kept));
        // Saving always returns the rule to a disabled simulation.
        TAVRIN_TRY(a.db->execute(
            "UPDATE ad_rules SET name = ?, scope_kind = ?, scope_filter = ?, condition = ?, "
            "action = ?, is_enabled = 0, updated_at = ? WHERE id = ?",
            {checked.name, checked.scope_kind, checked.scope_filter.dump(),
             checked.condition.dump(), checked.action.dump(), version, id}));
        action = "update";
    } else if (body.contains("mode")) {
        // Changing the mode needs isEnabled and confirmed true in the same body, plus a version 2
        // rule. Going live also needs the extra permission, while dry_run needs none.
        auto mode = TAVRIN_TRY(required_string(body, "mode", 16));
        if (mode != "live" && mode != "dry_run")
            return unprocessable("mode must be live or dry_run");
        auto enabled = TAVRIN_TRY(optional_bool(body, "isEnabled"));
        if (!enabled) return unprocessable("isEnabled is required");
        auto confirmed = TAVRIN_TRY(optional_bool(body, "confirmed"));
        if (!confirmed.value_or(false))
            return unprocessable(
                "Confirm the account, rule and safeguards before changing the "
                "execution mode");
        if (rule.version != 2)
            return conflict(
                "Only rules of version 2 can change execution mode; edit and save "
                "the rule first");
        if (mode == "live" && !who.has("ads:campaign:manage"))
            return forbidden("Live execution also needs the ads:campaign:manage permission");
        auto stored = TAVRIN_TRY(stored_action(a, id));
        // Only dryRun is rewritten in the stored action, so the definition stays as it was while
        // the enabled flag and the version change together.
        auto flagged = TAVRIN_TRY(set_action_flags(stored, mode == "live"));
        TAVRIN_TRY(a.db->execute(
            "UPDATE ad_rules SET action = ?, is_enabled = ?, updated_at = ? WHERE id = ?",
            {flagged.dump(), std::int64_t{*enabled ? 1 : 0}, version, id}));
        action = mode == "live" ? "set_live" : "set_simulation";
    } else if (body.contains("isEnabled")) {
        auto enabled = TAVRIN_TRY(optional_bool(body, "isEnabled"));
        // A disabled live rule can only be enabled through the mode branch, with confirmation;
        // disabling any rule is allowed here.
        if (*enabled && rule.live && !rule.enabled)
            return conflict("A live rule is enabled through its execution mode, with confirmation");
        // Asking for the state the rule already has changes nothing: there is no new version and
        // no change record, only the current rule.
        if (*enabled == rule.enabled) {
            auto same = TAVRIN_TRY(rule_json(a, who.org_id, id));
            TAVRIN_TRY(tx.commit());
            return same;
        }
        TAVRIN_TRY(a.db->execute("UPDATE ad_rules SET is_enabled = ?, updated_at = ? WHERE id = ?",
                                 {std::int64_t{*enabled ? 1 : 0}, version, id}));
        action = *enabled ? "enable" : "disable";
    } else {
        return unprocessable("send a definition, an execution mode or isEnabled");
    }

    // The change record compares the rule as loaded before the change with the rule read again
    // after it.
    auto after = TAVRIN_TRY(load_rule(a, who.org_id, id));
    TAVRIN_TRY(record_rule_change(a, after, who.user_id, action, rule_state(rule),
                                  rule_state(after), "api"));
    auto answer = TAVRIN_TRY(rule_json(a, who.org_id, id));
    TAVRIN_TRY(tx.commit());
    return answer;
}

// Soft delete: the row stays with deleted_at set, is disabled and gets a new version. It then
// drops out of lists and later loads, so a second delete answers not found. No expectedVersion is
// checked here.
Result<void> delete_rule(App& a, const Principal& who, std::int64_t id) {
    Database::Transaction tx(*a.db);
    auto rule = TAVRIN_TRY(load_rule(a, who.org_id, id));
    std::int64_t now = a.now_ms();
    TAVRIN_TRY(a.db->execute(
        "UPDATE ad_rules SET is_enabled = 0, deleted_at = ?, updated_at = ? WHERE id = ?",
        {now, next_version(a, rule.updated_at), id}));
    TAVRIN_TRY(record_rule_change(a, rule, who.user_id, "delete", rule_state(rule), Json::object(),
                                  "api"));
    return tx.commit();
}

}  // namespace sandbox

namespace sandbox {

// Adds three sample rules for an account, without a transaction: an enabled keyword bid decrease,
// a disabled two-condition campaign pause, and a disabled rule in the older single-condition
// shape. All three are simulations; the last one has no version, so row_rule reads it as version
// 1.
Result<void> seed_rules(Database& db, const std::string& account_id, std::int64_t now_ms) {
    auto org =
        TAVRIN_TRY(db.first<std::string>("SELECT org_id FROM ad_accounts WHERE id = ?",
                                         {account_id}, [](const Row& r) { return r.text(0); }));
    if (!org) return not_found("no ad account " + account_id);
    // One set of safeguards shared by all three rules.
    const Json protection{{"minClicks", 10},       {"minSpend", 5}, {"cooldownHours", 24},
                          {"maxChanges", 20},      {"minBid", 0.2}, {"maxBid", 3},
                          {"maxAdjustmentPct", 20}};
    struct Seeded {
        const char* name;
        const char* scope;
        Json condition;
        Json action;
        bool enabled;
        std::int64_t age_hours;
    };
    const Seeded rules[] = {
        {"Lower bids on high ACoS",
         "keyword",
         {{"combinator", "all"},
          {"conditions",
           Json::array({{{"metric", "acos"}, {"operator", "gt"}, {"threshold", 45}}})},
          {"period_days", 7}},
         {{"kind", "decrease_bid"},
          {"params",
           {{"value", 15}, {"protection", protection}, {"dryRun", true}, {"version", 2}}}},
         true,
         72},
        {"Liquidate — pause spend without orders",
         "campaign",
         {{"combinator", "all"},
          {"conditions",
           Json::array({{{"metric", "spend"}, {"operator", "gt"}, {"threshold", 50}},
                        {{"metric", "orders"}, {"operator", "eq"}, {"threshold", 0}}})},
          {"period_days", 7}},
         {{"kind", "pause"},
          {"params",
           {{"value", 10}, {"protection", protection}, {"dryRun", true}, {"version", 2}}}},
         false,
         48},
        // Written before rules held several conditions; it cannot change execution mode until
        // it is edited and saved again.
        {"Pause keywords that never convert",
         "keyword",
         {{"metric", "clicks"}, {"operator", "gte"}, {"threshold", 40}, {"period_days", 14}},
         {{"kind", "pause"}, {"params", {{"value", 10}, {"protection", protection}}}},
         false,
         240},
    };
    for (const auto& r : rules) {
        // created_at and updated_at both lie age_hours before now_ms, so the sample rules are 3, 2
        // and 10 days old.
        std::int64_t at = now_ms - r.age_hours * k_hour_ms;
        TAVRIN_TRY(db.execute(
            "INSERT INTO ad_rules (org_id, account_id, name, scope_kind, scope_filter, condition, "
            "action, is_enabled, created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, "
            "?, 'usr-operator', ?, ?)",
            {*org, account_id, std::string(r.name), std::string(r.scope),
             Json{{"accountId", account_id}}.dump(), r.condition.dump(), r.action.dump(),
             std::int64_t{r.enabled ? 1 : 0}, at, at}));
    }
    return success();
}

}  // namespace sandbox
