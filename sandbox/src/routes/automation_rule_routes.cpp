// Automation rules of the caller's organisation: list, create, the three kinds of update, delete,
// the dry-run evaluation, and the executions of live runs with their reconciliation.
#include "sandbox/accounts.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/automation_rules.hpp"
#include "sandbox/hourly_jobs.hpp"

namespace sandbox {
namespace {

// The account named by `accountId`, when given and not empty; 404 when it is not the caller's.
Result<std::optional<std::string>> account_param(RequestContext& ctx) {
    // An empty accountId means no filter. A longer than 128-character value is a 400. account_json
    // rejects an account outside the caller's organisation, and that error is returned unchanged.
    auto account = query(ctx.req, "accountId");
    if (!account || account->empty()) return std::optional<std::string>();
    if (account->size() > 128) return bad_request("accountId must be at most 128 characters");
    TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, *account));
    return account;
}

// An id that cannot be parsed is answered with 404, the same as a rule that does not exist.
Result<std::int64_t> rule_id_of(const std::string& text) {
    auto id = parse_rule_id(text);
    if (!id) return not_found("no automation rule " + text);
    return *id;
}

Outcome list(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_param(ctx));
    return Reply::of(TAVRIN_TRY(list_rules(ctx.svc, ctx.user().org_id, account)));
}

Outcome create(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    // A successful create answers 201 with the created rule.
    return Reply::of(TAVRIN_TRY(create_rule(ctx.svc, ctx.user(), body)), 201);
}

Outcome update(RequestContext& ctx) {
    auto id = TAVRIN_TRY(rule_id_of(ctx.param(1)));
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    return Reply::of(TAVRIN_TRY(update_rule(ctx.svc, ctx.user(), id, body)));
}

Outcome remove(RequestContext& ctx) {
    auto id = TAVRIN_TRY(rule_id_of(ctx.param(1)));
    TAVRIN_TRY(delete_rule(ctx.svc, ctx.user(), id));
    return Reply::no_content();
}

Outcome evaluate(RequestContext& ctx) {
    auto id = TAVRIN_TRY(rule_id_of(ctx.param(1)));
    // The rule is loaded within the caller's organisation and then evaluated at the current
    // service time.
    auto rule = TAVRIN_TRY(load_rule(ctx.svc, ctx.user().org_id, id));
    auto result = TAVRIN_TRY(evaluate_rule(ctx.svc, rule, ctx.svc.now_ms()));
    return Reply::of(result.to_json());
}

Outcome executions(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_param(ctx));
    return Reply::of(TAVRIN_TRY(list_executions(ctx.svc, ctx.user().org_id, account)));
}

Outcome reconcile(RequestContext& ctx) {
    auto rule = TAVRIN_TRY(rule_id_of(ctx.param(1)));
    // An execution id that cannot be parsed is a 404, checked before the body is read.
    auto execution = parse_execution_id(ctx.param(2));
    if (!execution) return not_found("no execution " + ctx.param(2));
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto confirmed = TAVRIN_TRY(optional_bool(body, "confirmed"));
    // confirmed must be explicitly true. Absent or false stops with 422 before reconcile_execution
    // runs.
    if (!confirmed.value_or(false))
        return unprocessable(
            "Confirm the reconciliation: it reads the platform and disables the "
            "rule");
    return Reply::of(TAVRIN_TRY(reconcile_execution(ctx.svc, ctx.user(), rule, *execution)));
}

Outcome run_now(RequestContext& ctx) {
    // run_enabled_rules takes no organisation. The reply reports how many rules failed instead of
    // turning failures into an error status.
    auto failed = TAVRIN_TRY(run_enabled_rules(ctx.svc, ctx.svc.now_ms()));
    return Reply::of({{"ranAt", iso8601(ctx.svc.now_ms())}, {"failedRules", failed}});
}

const Scopes k_read = {"ads:automation:read", "ads:automation:create", "ads:automation:manage",
                       "ads:automation:act", "ads:automation:delete"};

}  // namespace

void register_automation_rule_routes(Router& r) {
    // Enabled rules are evaluated at every full hour of the service clock.
    r.service().hourly.add(
        "automation-rules",
        [](App& a, std::int64_t boundary_ms) -> Result<void> {
            // The hourly job passes the boundary time to run_enabled_rules, not the current time.
            // Any failed rule turns the run into an internal_error that carries the count.
            auto failed = TAVRIN_TRY(run_enabled_rules(a, boundary_ms));
            if (failed > 0)
                return internal_error(std::to_string(failed) + " automation rules failed");
            return success();
        },
        r.service().now_ms());
    r.get("/ads/automation-rules", Access::signed_in, list, k_read);
    r.post("/ads/automation-rules", Access::signed_in, create, Scopes{"ads:automation:create"});
    r.get("/ads/automation-rules/executions", Access::signed_in, executions, k_read);
    // Group 1 is the rule id and group 2 is the execution id. Each write action needs its own
    // automation scope.
    r.post("/ads/automation-rules/([^/]+)/executions/([^/]+)/reconcile", Access::signed_in,
           reconcile, Scopes{"ads:automation:manage"});
    r.post("/ads/automation-rules/([^/]+)/evaluate", Access::signed_in, evaluate,
           Scopes{"ads:automation:act"});
    r.patch("/ads/automation-rules/([^/]+)", Access::signed_in, update,
            Scopes{"ads:automation:manage"});
    r.del("/ads/automation-rules/([^/]+)", Access::signed_in, remove,
          Scopes{"ads:automation:delete"});
}

void register_automation_rule_control_routes(Router& r) {
    // Access::open means this route runs every enabled rule with no token and no organisation
    // check.
    r.post("/ads/automation-rules/run", Access::open, run_now);
}

}  // namespace sandbox
