// Alert rules of an ad account (/ads/alert-configs) and its alert inbox (/ads/alert-inbox). The
// rules are evaluated by the hourly job; these routes only read and write them.
#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/alerts.hpp"
#include "sandbox/audit.hpp"

namespace sandbox {
namespace {

// Reading needs either scope, so holders of the manage scope can read as well.
const Scopes k_read = {"ads:alert:read", "ads:alert:manage"};
const Scopes k_manage = {"ads:alert:manage"};

// These limits are counted in characters. Raw reads allow four times as many bytes, since one
// UTF-8 character takes up to four bytes.
constexpr std::size_t k_max_rule_name = 200;
constexpr std::size_t k_max_reason = 1000;
// Passed to list_alert_tasks as the cap on inbox tasks returned.
constexpr std::int64_t k_inbox_limit = 500;

// An empty text also counts as blank.
bool blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Characters, not bytes: a text in Chinese may use the whole limit too.
std::size_t characters_of(const std::string& text) {
    std::size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). The two bytes of "é"
    // therefore count as one character.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The threshold as typed (a text) or as a JSON number.
Result<std::string> threshold_field(const Json& body) {
    // A missing or null threshold is "required". A string is trimmed, and a number is written out
    // with the JSON serializer, so threshold_text keeps the typed form.
    auto it = body.find("threshold");
    if (it == body.end() || it->is_null()) return unprocessable("threshold is required");
    std::string text;
    if (it->is_string()) {
        text = trimmed(it->get<std::string>());
    } else if (it->is_number()) {
        text = it->dump();
    } else {
        return unprocessable("threshold must be a number");
    }
    if (text.empty()) return unprocessable("threshold is required");
    // The error quotes at most the first 64 characters of the rejected text.
    if (!parse_alert_threshold(text)) {
        return unprocessable(
            "threshold must be a number of at least 0 (ratios as decimals: 0.30 "
            "for 30%), not \"" +
            text.substr(0, 64) + "\"");
    }
    return text;
}

// Reads the rule form over `rule` (the defaults or the stored rule). Every field is checked; the
// channel is the service's to set.
Result<void> read_rule_form(const Json& body, AlertRule& rule) {
    // Every field is checked before anything is assigned, so a refused form leaves rule unchanged.
    // enabled is assigned only when sent, which keeps the stored value on update and AlertRule's
    // default on create.
    auto name = TAVRIN_TRY(required_string(body, "ruleName", k_max_rule_name * 4));
    if (blank(name)) return unprocessable("ruleName must not be empty");
    name = trimmed(name);
    if (characters_of(name) > k_max_rule_name)
        return unprocessable("ruleName must be at most 200 characters");
    auto metric = TAVRIN_TRY(required_string(body, "metric", 32));
    if (!alert_metric_known(metric)) {
        return unprocessable(
            "metric must be spend, sales, orders, clicks, impressions, acos, roas, ctr, cpc or "
            "cvr");
    }
    auto op = TAVRIN_TRY(required_string(body, "operator", 8));
    if (!alert_operator_known(op)) return unprocessable("operator must be gt, gte, lt, lte or eq");
    auto threshold = TAVRIN_TRY(threshold_field(body));
    // The integer is first bounded to 1..24 × 366, then must be one of the known windows. An
    // absent windowHours is refused as well.
    auto window = TAVRIN_TRY(optional_integer(body, "windowHours", 1, 24 * 366));
    if (!window || !alert_window_known(*window))
        return unprocessable("windowHours must be 24, 168, 336 or 720");
    auto level = TAVRIN_TRY(required_string(body, "level", 16));
    if (!alert_level_known(level)) return unprocessable("level must be info, warning or critical");
    auto enabled = TAVRIN_TRY(optional_bool(body, "enabled"));

    rule.name = name;
    rule.metric = metric;
    rule.op = op;
    rule.threshold_text = threshold;
    // threshold_field has already parsed this text successfully, so the optional is dereferenced
    // directly.
    rule.threshold = *parse_alert_threshold(threshold);
    rule.window_hours = *window;
    rule.level = level;
    if (enabled) rule.enabled = *enabled;
    return success();
}

Result<AlertRule> stored_rule(RequestContext& ctx) {
    // A malformed id and an id not found in the caller's organisation give the same 404.
    auto id = parse_alert_rule_id(ctx.param(1));
    if (!id) return not_found("no alert rule " + ctx.param(1));
    auto rule = TAVRIN_TRY(find_alert_rule(*ctx.svc.db, ctx.user().org_id, *id));
    if (!rule) return not_found("no alert rule " + ctx.param(1));
    return std::move(*rule);
}

Outcome list_rules(RequestContext& ctx) {
    auto account = query(ctx.req, "accountId");
    // A given accountId is checked for ownership first. Without one, the rules of every account in
    // the organisation are listed.
    if (account && !account->empty()) TAVRIN_TRY(owned_account(ctx, *account));
    auto rules = TAVRIN_TRY(
        list_alert_rules(*ctx.svc.db, ctx.user().org_id,
                         account && !account->empty() ? account : std::optional<std::string>()));
    Json out = Json::array();
    for (const AlertRule& rule : rules) out.push_back(alert_rule_json(rule));
    return Reply::of(std::move(out));
}

Outcome create_rule(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto account = TAVRIN_TRY(required_string(body, "accountId", 64));
    // org, account and user come from the request context and the checked accountId, never from
    // other body fields, before the form is read over the defaults.
    TAVRIN_TRY(owned_account(ctx, account));
    AlertRule rule;
    rule.org_id = ctx.user().org_id;
    rule.account_id = account;
    rule.user_id = ctx.user().user_id;
    TAVRIN_TRY(read_rule_form(body, rule));
    auto saved = TAVRIN_TRY(save_alert_rule(*ctx.svc.db, std::move(rule), ctx.svc.now_ms()));
    audit(ctx.svc, &ctx.user(), "alert_rule.create", alert_rule_id(saved.id),
          alert_rule_json(saved));
    return Reply::of(alert_rule_json(saved), 201);
}

Outcome update_rule(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto account = TAVRIN_TRY(required_string(body, "accountId", 64));
    auto rule = TAVRIN_TRY(stored_rule(ctx));
    // accountId is required and must match the stored rule, so an update cannot move a rule to
    // another account.
    if (account != rule.account_id) {
        return unprocessable("the alert rule " + alert_rule_id(rule.id) + " belongs to account " +
                             rule.account_id + ", not " + account);
    }
    // The snapshot is taken before read_rule_form modifies rule, so the audit entry records both
    // states.
    Json before = alert_rule_json(rule);
    TAVRIN_TRY(read_rule_form(body, rule));
    auto saved = TAVRIN_TRY(save_alert_rule(*ctx.svc.db, std::move(rule), ctx.svc.now_ms()));
    audit(ctx.svc, &ctx.user(), "alert_rule.update", alert_rule_id(saved.id),
          {{"before", before}, {"after", alert_rule_json(saved)}});
    return Reply::of(alert_rule_json(saved));
}

Outcome delete_rule(RequestContext& ctx) {
    auto rule = TAVRIN_TRY(stored_rule(ctx));
    // A false from delete_alert_rule means no row was removed, for example if the rule vanished
    // after stored_rule read it; that is reported as 404.
    if (!TAVRIN_TRY(delete_alert_rule(*ctx.svc.db, ctx.user().org_id, rule.id)))
        return not_found("no alert rule " + ctx.param(1));
    audit(ctx.svc, &ctx.user(), "alert_rule.delete", alert_rule_id(rule.id), alert_rule_json(rule));
    return Reply::no_content();
}

Outcome list_tasks(RequestContext& ctx) {
    auto account = query(ctx.req, "accountId");
    if (account && !account->empty()) TAVRIN_TRY(owned_account(ctx, *account));
    auto tasks = TAVRIN_TRY(list_alert_tasks(
        *ctx.svc.db, ctx.user().org_id,
        account && !account->empty() ? account : std::optional<std::string>(), k_inbox_limit));
    return Reply::of(std::move(tasks));
}

Outcome dispose_task(RequestContext& ctx) {
    auto id = parse_alert_task_id(ctx.param(1));
    if (!id) return not_found("no alert task " + ctx.param(1));
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto status = TAVRIN_TRY(required_string(body, "status", 32));
    if (status != "resolved" && status != "ignored" && status != "open")
        return unprocessable("status must be resolved, ignored or open");
    // The reason is trimmed before the length and emptiness checks, so a whitespace-only reason
    // counts as missing.
    auto reason = TAVRIN_TRY(optional_string(body, "reason", k_max_reason * 4)).value_or("");
    reason = trimmed(reason);
    if (characters_of(reason) > k_max_reason)
        return unprocessable("reason must be at most 1000 characters");
    // Only reopening ("open") may omit a reason; resolved and ignored require one.
    if (status != "open" && reason.empty())
        return unprocessable("a reason is required to mark a task " + status);
    auto task =
        TAVRIN_TRY(dispose_alert_task(*ctx.svc.db, ctx.user().org_id, *id,
                                      {status, reason, ctx.user().user_id}, ctx.svc.now_ms()));
    // The audit action is built from the status, for example "alert_task.resolved".
    audit(ctx.svc, &ctx.user(), "alert_task." + status, alert_task_id(*id),
          {{"reason", reason}, {"accountId", task.value("accountId", "")}});
    return Reply::of(std::move(task));
}

}  // namespace

void register_alert_routes(Router& r) {
    const std::string one_rule = std::string("/ads/alert-configs/") + k_segment;
    r.get("/ads/alert-configs", Access::signed_in, list_rules, k_read);
    r.post("/ads/alert-configs", Access::signed_in, create_rule, k_manage);
    r.patch(one_rule, Access::signed_in, update_rule, k_manage);
    r.del(one_rule, Access::signed_in, delete_rule, k_manage);
    r.get("/ads/alert-inbox", Access::signed_in, list_tasks, k_read);
    r.patch(std::string("/ads/alert-inbox/") + k_segment, Access::signed_in, dispose_task,
            k_manage);
    App& a = r.service();
    // Registers the rule evaluation with the service's hourly scheduler, passing the current time
    // as the third argument; the job evaluates rules at each boundary_ms it is given.
    a.hourly.add(
        "alert evaluation",
        [](App& app, std::int64_t boundary_ms) -> Result<void> {
            TAVRIN_TRY(evaluate_alert_rules(app, boundary_ms));
            return success();
        },
        a.now_ms());
}

void register_alert_control_routes(Router& r) {
    // Runs the hourly evaluation now, without moving the clock.
    r.post("/alerts/evaluate", Access::open, [](RequestContext& ctx) -> Outcome {
        // Evaluates at the current service time and replies with the value evaluate_alert_rules
        // returns, under "opened". The route uses Access::open, so no sign-in is required.
        auto opened = TAVRIN_TRY(evaluate_alert_rules(ctx.svc, ctx.svc.now_ms()));
        return Reply::of({{"opened", opened}});
    });
}

}  // namespace sandbox
