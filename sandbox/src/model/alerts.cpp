/*
 * Stores alert rules per ad account, checks them against hourly ad facts, and records each rule
 * that fires as a task with notes and a user notification. Ids leave this file as prefixed strings
 * ("alr-", "atk-") and are parsed back with the same prefixes. The validators and
 * parse_alert_threshold check input before save_alert_rule writes it. evaluate_alert_rules is the
 * periodic entry point: it loads every enabled rule with its account's time zone, refreshes each
 * account's facts once, and then evaluate_rule sums the rule's window. A task opens only when the
 * condition holds and no open or acknowledged task exists for that rule. dispose_alert_task moves
 * a task between pending and closed states and logs each move as a note.
 */
#include "sandbox/alerts.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "sandbox/ad_facts.hpp"
#include "sandbox/ad_metrics.hpp"
#include "sandbox/ads_model.hpp"
#include "sandbox/notifications.hpp"

namespace sandbox {

// threshold is kept as the text the user entered, so pages show it unchanged. alert_tasks keeps
// the numeric threshold it fired against.
const char k_alerts_schema[] = R"sql(
CREATE TABLE alert_rules (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  org_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  rule_name TEXT NOT NULL,
  metric TEXT NOT NULL,
  operator TEXT NOT NULL,
  threshold TEXT NOT NULL,
  window_hours INTEGER NOT NULL,
  level TEXT NOT NULL,
  enabled INTEGER NOT NULL,
  channel TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  evaluated_at INTEGER
);
CREATE INDEX alert_rules_account ON alert_rules(org_id, account_id);
CREATE TABLE alert_tasks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  org_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  rule_id INTEGER,
  severity TEXT NOT NULL,
  message TEXT NOT NULL,
  entity_kind TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  status TEXT NOT NULL,
  metric TEXT,
  metric_value REAL,
  threshold REAL,
  evidence TEXT NOT NULL
);
CREATE INDEX alert_tasks_account ON alert_tasks(org_id, account_id, created_at);
CREATE INDEX alert_tasks_rule ON alert_tasks(rule_id, status);
CREATE TABLE alert_task_notes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  task_id INTEGER NOT NULL,
  at INTEGER NOT NULL,
  user_id TEXT NOT NULL,
  status TEXT NOT NULL,
  reason TEXT NOT NULL
);
CREATE INDEX alert_task_notes_task ON alert_task_notes(task_id);
)sql";

namespace {

constexpr const char* k_rule_prefix = "alr-";
constexpr const char* k_task_prefix = "atk-";

constexpr std::array<const char*, 10> k_metrics = {
    "spend", "sales", "orders", "clicks", "impressions", "acos", "roas", "ctr", "cpc", "cvr"};
constexpr std::array<const char*, 5> k_operators = {"gt", "gte", "lt", "lte", "eq"};
constexpr std::array<const char*, 3> k_levels = {"info", "warning", "critical"};
// Window lengths in hours: 1, 7, 14 and 30 days. task_message divides by 24 and assumes whole
// days.
constexpr std::array<std::int64_t, 4> k_windows = {24, 168, 336, 720};

template <class List, class T>
bool contains(const List& list, const T& value) {
    for (const auto& entry : list)
        if (value == entry) return true;
    return false;
}

// Accepts only the prefix followed by a positive decimal integer that fits in 64 bits. "alr-12"
// gives 12, while "alr-", "alr-0", "alr-+5", "alr-12x" and out-of-range digits give nothing.
std::optional<std::int64_t> parse_prefixed(std::string_view text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view digits = text.substr(prefix.size());
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || id <= 0)
        return std::nullopt;
    return id;
}

constexpr const char* k_rule_columns =
    "SELECT id, org_id, account_id, user_id, rule_name, metric, operator, threshold, "
    "window_hours, level, enabled, channel FROM alert_rules ";

// Column positions follow k_rule_columns. evaluate_alert_rules also relies on them, appending the
// time zone as column 12. A stored threshold that no longer parses reads as 0.
AlertRule map_rule(const Row& r) {
    AlertRule rule;
    rule.id = r.integer(0);
    rule.org_id = r.text(1);
    rule.account_id = r.text(2);
    rule.user_id = r.text(3);
    rule.name = r.text(4);
    rule.metric = r.text(5);
    rule.op = r.text(6);
    rule.threshold_text = r.text(7);
    rule.threshold = parse_alert_threshold(rule.threshold_text).value_or(0);
    rule.window_hours = r.integer(8);
    rule.level = r.text(9);
    rule.enabled = r.integer(10) != 0;
    rule.channel = r.text(11);
    return rule;
}

constexpr const char* k_task_columns =
    "SELECT id, account_id, rule_id, severity, message, entity_kind, entity_id, created_at, "
    "status, metric, metric_value, threshold, evidence FROM alert_tasks ";

Json optional_real(const Row& r, int column) {
    return r.is_null(column) ? Json(nullptr) : Json(r.real(column));
}

// Evidence is parsed without exceptions, so an unreadable value becomes an empty object instead of
// failing the listing. notes starts empty, and attach_notes fills it.
Json map_task(const Row& r) {
    Json evidence = Json::parse(r.text(12), nullptr, false);
    return {{"id", alert_task_id(r.integer(0))},
            {"accountId", r.text(1)},
            {"ruleId", r.is_null(2) ? Json(nullptr) : Json(alert_rule_id(r.integer(2)))},
            {"severity", r.text(3)},
            {"message", r.text(4)},
            {"entityKind", r.text(5)},
            {"entityId", r.text(6)},
            {"createdAt", iso8601(r.integer(7))},
            {"status", r.text(8)},
            {"metric", r.is_null(9) ? Json(nullptr) : Json(r.text(9))},
            {"metricValue", optional_real(r, 10)},
            {"threshold", optional_real(r, 11)},
            {"evidence", evidence.is_discarded() ? Json::object() : evidence},
            {"notes", Json::array()}};
}

// The LEFT JOIN keeps notes whose user has no users row, and "by" then falls back to the raw user
// id. Notes come back in insertion order.
Result<void> attach_notes(Database& db, Json& task, std::int64_t id) {
    Json notes = Json::array();
    TAVRIN_TRY(db.each(
        "SELECT n.at, n.status, n.reason, n.user_id, u.display_name FROM alert_task_notes n LEFT "
        "JOIN users u ON u.id = n.user_id WHERE n.task_id = ? ORDER BY n.id",
        {id}, [&](const Row& r) {
            notes.push_back({{"at", iso8601(r.integer(0))},
                             {"status", r.text(1)},
                             {"reason", r.text(2)},
                             {"userId", r.text(3)},
                             {"by", r.is_null(4) ? r.text(3) : r.text(4)}});
        }));
    task["notes"] = std::move(notes);
    return success();
}

// --- evaluation ---

const char* metric_label(std::string_view metric) {
    if (metric == "spend") return "Spend";
    if (metric == "sales") return "Ad sales";
    if (metric == "orders") return "Orders";
    if (metric == "clicks") return "Clicks";
    if (metric == "impressions") return "Impressions";
    if (metric == "acos") return "ACOS";
    if (metric == "roas") return "ROAS";
    if (metric == "ctr") return "CTR";
    if (metric == "cpc") return "CPC";
    return "Conversion rate";
}

const char* operator_phrase(std::string_view op) {
    if (op == "gt") return "above";
    if (op == "gte") return "at or above";
    if (op == "lt") return "below";
    if (op == "lte") return "at or below";
    return "equal to";
}

// A zero or negative divisor gives no value instead of an infinity or NaN.
std::optional<double> ratio(double numerator, double divisor) {
    if (divisor <= 0) return std::nullopt;
    return numerator / divisor;
}

// The metric as the pages show it: money in currency units, ratios as decimals. None when the
// ratio has no divisor in the window (no clicks, no sales...), which never triggers a rule.
std::optional<double> metric_value(const MetricTotals& m, std::string_view metric) {
    // Ratios use plain currency amounts. For example, spend 50 and sales 200 give ACOS 0.25 and
    // ROAS 4. Any unknown metric name is read as conversion rate (orders per click).
    const double spend = money_from_micros(m.spend);
    const double sales = money_from_micros(m.sales);
    const auto clicks = static_cast<double>(m.clicks);
    if (metric == "spend") return money_amount(m.spend);
    if (metric == "sales") return money_amount(m.sales);
    if (metric == "orders") return static_cast<double>(m.orders);
    if (metric == "clicks") return clicks;
    if (metric == "impressions") return static_cast<double>(m.impressions);
    if (metric == "acos") return ratio(spend, sales);
    if (metric == "roas") return ratio(sales, spend);
    if (metric == "ctr") return ratio(clicks, static_cast<double>(m.impressions));
    if (metric == "cpc") return ratio(spend, clicks);
    return ratio(static_cast<double>(m.orders), clicks);
}

bool holds(double value, std::string_view op, double threshold) {
    // Figures are rounded for display, so equality allows for the last digits of a double.
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(threshold));
    if (op == "gt") return value > threshold + tolerance;
    if (op == "gte") return value >= threshold - tolerance;
    if (op == "lt") return value < threshold - tolerance;
    if (op == "lte") return value <= threshold + tolerance;
    return std::fabs(value - threshold) <= tolerance;
}

std::string number_text(double value, int decimals) {
    std::array<char, 64> buffer{};
    // Fixed-point text. Output longer than the 64-byte buffer is truncated.
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
    return buffer.data();
}

int decimals_of(std::string_view metric) {
    // Counts show no decimals, money shows 2, and ratios show 4.
    if (metric == "orders" || metric == "clicks" || metric == "impressions") return 0;
    if (metric == "spend" || metric == "sales" || metric == "cpc") return 2;
    return 4;
}

struct AccountWindow {
    std::string timezone;
    std::int64_t from_ms = 0;
    std::int64_t to_ms = 0;
    MetricTotals totals;
};

// Sums of the account's facts over the `hours` complete local hours before `now_ms`. Sales and
// orders are those attributed within one day: they are settled when the hour is evaluated, while
// longer windows keep adding sales for a week, so an alert on them would fire on figures that
// later look wrong. The task says so, and its evidence names the window.
Result<AccountWindow> window_totals(Database& db, const std::string& account_id,
                                    const std::string& timezone, std::int64_t hours,
                                    std::int64_t now_ms) {
    // Hours are counted as day * 24 + hour in local time, and the hour in progress is left out. At
    // local hour 14 of day D with a 24-hour window, last is D*24+13 and first is (D-1)*24+14.
    // from_ms and to_ms are then 14:00 of D-1 and 14:00 of D.
    const std::int64_t last = local_day(timezone, now_ms) * 24 + local_hour(timezone, now_ms) - 1;
    const std::int64_t first = last - hours + 1;
    AccountWindow out;
    out.timezone = timezone;
    out.from_ms = utc_of_local(timezone, first / 24, static_cast<int>(first % 24));
    out.to_ms = utc_of_local(timezone, (last + 1) / 24, static_cast<int>((last + 1) % 24));
    // The day range narrows rows before the exact hour-index test. COALESCE gives zero totals when
    // the window has no facts, so the single aggregate row always sets out.totals.
    TAVRIN_TRY(db.each(
        "SELECT COALESCE(SUM(x.impressions), 0), COALESCE(SUM(x.clicks), 0), "
        "COALESCE(SUM(x.spend), 0), COALESCE(SUM(x.sales1), 0), COALESCE(SUM(x.orders1), 0) "
        "FROM ad_campaigns c JOIN ad_facts x ON x.campaign_id = c.id AND x.day BETWEEN ?2 AND ?3 "
        "AND x.day * 24 + x.hour BETWEEN ?4 AND ?5 WHERE c.account_id = ?1",
        {account_id, first / 24, last / 24, first, last}, [&](const Row& r) {
            out.totals = {r.integer(0), r.integer(1), r.integer(2), r.integer(3), r.integer(4)};
        }));
    return out;
}

bool uses_sales(std::string_view metric) {
    return metric == "sales" || metric == "orders" || metric == "acos" || metric == "roas" ||
           metric == "cvr";
}

std::string task_message(const AlertRule& rule, double value) {
    const int decimals = decimals_of(rule.metric);
    return std::string(metric_label(rule.metric)) +
           (uses_sales(rule.metric) ? " (1-day attribution)" : "") + " of the last " +
           std::to_string(rule.window_hours / 24) +
           (rule.window_hours == 24 ? " day is " : " days is ") + number_text(value, decimals) +
           ", " + operator_phrase(rule.op) + " the threshold " + rule.threshold_text + " (\"" +
           rule.name + "\").";
}

// Open and acknowledged count as pending. Any other status lets the rule open a new task.
Result<bool> has_pending_task(Database& db, std::int64_t rule_id) {
    auto n = TAVRIN_TRY(
        db.scalar("SELECT COUNT(*) FROM alert_tasks WHERE rule_id = ? AND status IN ('open', "
                  "'acknowledged')",
                  {rule_id}));
    return n > 0;
}

Result<bool> evaluate_rule(App& a, const AlertRule& rule, const std::string& timezone,
                           std::int64_t now) {
    Database& db = *a.db;
    // evaluated_at is stamped first, so it records every check, including those that do not fire
    // or that fail later.
    TAVRIN_TRY(db.execute("UPDATE alert_rules SET evaluated_at = ? WHERE id = ?", {now, rule.id}));
    auto window = TAVRIN_TRY(window_totals(db, rule.account_id, timezone, rule.window_hours, now));
    auto value = metric_value(window.totals, rule.metric);
    // A missing value (no divisor in the window) or an unmet condition ends here without a task.
    if (!value || !holds(*value, rule.op, rule.threshold)) return false;
    if (TAVRIN_TRY(has_pending_task(db, rule.id))) return false;

    const std::string message = task_message(rule, *value);
    Json evidence{{"from", iso8601(window.from_ms)},
                  {"to", iso8601(window.to_ms)},
                  {"windowHours", rule.window_hours},
                  {"operator", rule.op},
                  {"ruleName", rule.name},
                  {"attributionWindow", "1d"},
                  {"totals", metrics_json(window.totals)}};
    // The id comes back with the insert: another request's insert between two calls would move
    // last_insert_rowid() on the shared connection.
    auto task_id = TAVRIN_TRY(db.scalar(
        "INSERT INTO alert_tasks (org_id, account_id, rule_id, severity, message, entity_kind, "
        "entity_id, created_at, status, metric, metric_value, threshold, evidence) VALUES (?, ?, "
        "?, ?, ?, 'account', ?, ?, 'open', ?, ?, ?, ?) RETURNING id",
        {rule.org_id, rule.account_id, rule.id, rule.level, message, rule.account_id, now,
         rule.metric, *value, rule.threshold, evidence.dump()}));

    // The notification goes to the rule's owner, with the rule's level as its severity.
    NewNotification n;
    n.user_id = rule.user_id;
    n.type = "ads.alert.triggered";
    n.severity = rule.level;
    n.title = "Alert: " + rule.name;
    n.body = message;
    n.data = {{"accountId", rule.account_id},
              {"taskId", alert_task_id(task_id)},
              {"ruleId", alert_rule_id(rule.id)},
              {"link", "/alerts?view=history"}};
    // The task is the record; a notification that cannot be stored does not undo it.
    (void)publish_notification(a, n);
    return true;
}

}  // namespace

// Public form of a rule id: 12 becomes "alr-12". parse_alert_rule_id reverses it.
std::string alert_rule_id(std::int64_t id) {
    return k_rule_prefix + std::to_string(id);
}
std::string alert_task_id(std::int64_t id) {
    return k_task_prefix + std::to_string(id);
}
std::optional<std::int64_t> parse_alert_rule_id(std::string_view text) {
    return parse_prefixed(text, k_rule_prefix);
}
std::optional<std::int64_t> parse_alert_task_id(std::string_view text) {
    return parse_prefixed(text, k_task_prefix);
}

bool alert_metric_known(std::string_view metric) {
    return contains(k_metrics, metric);
}
bool alert_operator_known(std::string_view op) {
    return contains(k_operators, op);
}
bool alert_level_known(std::string_view level) {
    return contains(k_levels, level);
}
bool alert_window_known(std::int64_t hours) {
    return contains(k_windows, hours);
}

// Examples: "0.25" and "30" parse, while "", ".5", "1.", "1.2.3" and "-1" do not. strtod works on
// a copy because a string_view need not be null-terminated.
std::optional<double> parse_alert_threshold(std::string_view text) {
    // Digits with one optional point, as the pages accept them: no signs, exponents, hex, "inf".
    if (text.empty() || text.size() > 64 || text.front() == '.' || text.back() == '.')
        return std::nullopt;
    int points = 0;
    for (char c : text) {
        if (c == '.') {
            ++points;
        } else if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    if (points > 1) return std::nullopt;
    std::string copy(text);
    double value = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// A null account id makes ?2 IS NULL true, which lists every rule in the organization.
Result<std::vector<AlertRule>> list_alert_rules(Database& db, const std::string& org_id,
                                                const std::optional<std::string>& account_id) {
    std::vector<AlertRule> out;
    TAVRIN_TRY(db.each(std::string(k_rule_columns) +
                           "WHERE org_id = ?1 AND (?2 IS NULL OR account_id = ?2) ORDER BY id",
                       {org_id, nullable(account_id)},
                       [&](const Row& r) { out.push_back(map_rule(r)); }));
    return out;
}

Result<std::optional<AlertRule>> find_alert_rule(Database& db, const std::string& org_id,
                                                 std::int64_t id) {
    return db.first<AlertRule>(std::string(k_rule_columns) + "WHERE org_id = ? AND id = ?",
                               {org_id, id}, map_rule);
}

// An id of 0 inserts and anything else updates. The update changes neither account, owner nor
// channel, and it only matches within the organization, so a foreign id ends in not_found when the
// rule is read back. The connection is held across the insert, so last_insert_rowid() reads this
// rule's id.
Result<AlertRule> save_alert_rule(Database& db, AlertRule rule, std::int64_t now_ms) {
    auto lock = db.hold();
    if (rule.id == 0) {
        TAVRIN_TRY(db.execute(
            "INSERT INTO alert_rules (org_id, account_id, user_id, rule_name, metric, operator, "
            "threshold, window_hours, level, enabled, channel, created_at, updated_at) VALUES (?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {rule.org_id, rule.account_id, rule.user_id, rule.name, rule.metric, rule.op,
             rule.threshold_text, rule.window_hours, rule.level, std::int64_t{rule.enabled ? 1 : 0},
             rule.channel, now_ms, now_ms}));
        rule.id = TAVRIN_TRY(db.scalar("SELECT last_insert_rowid()"));
    } else {
        TAVRIN_TRY(db.execute(
            "UPDATE alert_rules SET rule_name = ?, metric = ?, operator = ?, threshold = ?, "
            "window_hours = ?, level = ?, enabled = ?, updated_at = ? WHERE id = ? AND org_id = ?",
            {rule.name, rule.metric, rule.op, rule.threshold_text, rule.window_hours, rule.level,
             std::int64_t{rule.enabled ? 1 : 0}, now_ms, rule.id, rule.org_id}));
    }
    auto stored = TAVRIN_TRY(find_alert_rule(db, rule.org_id, rule.id));
    if (!stored) return not_found("no alert rule " + alert_rule_id(rule.id));
    return std::move(*stored);
}

// Returns false when no rule of that organization had the id.
Result<bool> delete_alert_rule(Database& db, const std::string& org_id, std::int64_t id) {
    auto n =
        TAVRIN_TRY(db.execute("DELETE FROM alert_rules WHERE org_id = ? AND id = ?", {org_id, id}));
    return n > 0;
}

Json alert_rule_json(const AlertRule& rule) {
    return {{"id", alert_rule_id(rule.id)},
            {"accountId", rule.account_id},
            {"ruleName", rule.name},
            {"metric", rule.metric},
            {"operator", rule.op},
            {"threshold", rule.threshold_text},
            {"windowHours", rule.window_hours},
            {"level", rule.level},
            {"enabled", rule.enabled},
            {"channel", rule.channel}};
}

// Newest first, with the id breaking ties. Notes are fetched after the listing query has finished,
// one query per task, and out[i] matches ids[i] by position.
Result<Json> list_alert_tasks(Database& db, const std::string& org_id,
                              const std::optional<std::string>& account_id, std::int64_t limit) {
    Json out = Json::array();
    std::vector<std::int64_t> ids;
    TAVRIN_TRY(db.each(std::string(k_task_columns) +
                           "WHERE org_id = ?1 AND (?2 IS NULL OR account_id = ?2) "
                           "ORDER BY created_at DESC, id DESC LIMIT ?3",
                       {org_id, nullable(account_id), limit}, [&](const Row& r) {
                           ids.push_back(r.integer(0));
                           out.push_back(map_task(r));
                       }));
    for (std::size_t i = 0; i < ids.size(); ++i) TAVRIN_TRY(attach_notes(db, out[i], ids[i]));
    return out;
}

Result<std::optional<Json>> find_alert_task(Database& db, const std::string& org_id,
                                            std::int64_t id) {
    auto task = TAVRIN_TRY(db.first<Json>(
        std::string(k_task_columns) + "WHERE org_id = ? AND id = ?", {org_id, id}, map_task));
    if (task) TAVRIN_TRY(attach_notes(db, *task, id));
    return task;
}

// Reopening needs a task that is not pending. Any other status needs a pending task, so an
// acknowledged task can still be closed. The status and its note are written in one transaction,
// and the task is read again after the commit so the response includes the new note.
Result<Json> dispose_alert_task(Database& db, const std::string& org_id, std::int64_t id,
                                const TaskDisposition& d, std::int64_t now_ms) {
    Database::Transaction tx(db);
    auto current = TAVRIN_TRY(
        db.first<std::string>("SELECT status FROM alert_tasks WHERE org_id = ? AND id = ?",
                              {org_id, id}, [](const Row& r) { return r.text(0); }));
    if (!current) return not_found("no alert task " + alert_task_id(id));
    const bool pending = *current == "open" || *current == "acknowledged";
    if (d.status == "open" && pending)
        return conflict("the task " + alert_task_id(id) + " is already pending");
    if (d.status != "open" && !pending) {
        return conflict("the task " + alert_task_id(id) + " is already " + *current +
                        "; reopen it first");
    }
    TAVRIN_TRY(db.execute("UPDATE alert_tasks SET status = ? WHERE id = ?", {d.status, id}));
    TAVRIN_TRY(
        db.execute("INSERT INTO alert_task_notes (task_id, at, user_id, status, reason) VALUES (?, "
                   "?, ?, ?, ?)",
                   {id, now_ms, d.user_id, d.status, d.reason}));
    TAVRIN_TRY(tx.commit());
    auto task = TAVRIN_TRY(find_alert_task(db, org_id, id));
    if (!task) return internal_error("the alert task vanished");
    return std::move(*task);
}

Result<std::int64_t> evaluate_alert_rules(App& a, std::int64_t at_ms) {
    // One evaluation at a time, so that a pending task is never opened twice for one rule.
    static std::mutex evaluating;
    std::lock_guard guard(evaluating);
    const std::int64_t now = at_ms;
    struct Target {
        AlertRule rule;
        std::string timezone;
    };
    std::vector<Target> targets;
    // Ordering by account groups each account's rules together, so facts are filled once per
    // account. The join on organization skips rules whose account is missing or belongs to another
    // organization.
    TAVRIN_TRY(a.db->each(
        "SELECT r.id, r.org_id, r.account_id, r.user_id, r.rule_name, r.metric, r.operator, "
        "r.threshold, r.window_hours, r.level, r.enabled, r.channel, a.timezone FROM alert_rules "
        "r JOIN ad_accounts a ON a.id = r.account_id AND a.org_id = r.org_id WHERE r.enabled = 1 "
        "ORDER BY r.account_id, r.id",
        {}, [&](const Row& r) {
            targets.push_back({map_rule(r), r.text(12)});
        }));
    std::int64_t opened = 0;
    std::string filled;
    std::string broken_account;
    for (const Target& t : targets) {
        if (t.rule.account_id != filled) {
            filled = t.rule.account_id;
            broken_account.clear();
            // A 404 from fill_facts does not block the account: its rules are still evaluated on
            // the facts already stored.
            if (auto r = fill_facts(*a.db, filled, now); !r && r.error().status != 404) {
                // One account whose figures cannot be read must not silence the other accounts.
                std::fprintf(stderr, "alert evaluation skips %s: %s\n", filled.c_str(),
                             r.error().message.c_str());
                broken_account = filled;
            }
        }
        if (t.rule.account_id == broken_account) continue;
        // Nor may one broken rule keep the rules after it from their hour.
        auto fired = evaluate_rule(a, t.rule, t.timezone, now);
        if (!fired) {
            std::fprintf(stderr, "alert rule %s failed: %s\n", alert_rule_id(t.rule.id).c_str(),
                         fired.error().message.c_str());
            continue;
        }
        if (*fired) ++opened;
    }
    // The count covers tasks opened in this pass. Failed rules and skipped accounts add nothing.
    return opened;
}

}  // namespace sandbox
