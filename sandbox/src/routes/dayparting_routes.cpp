// Dayparting plans of an ad account: list, create, update, the confirmed state change, the
// reconciliation of an unconfirmed execution and the execution history; registers the hourly
// executor.
#include "sandbox/accounts.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/dayparting.hpp"
#include "sandbox/hourly_jobs.hpp"

namespace sandbox {
namespace {

// The account named by `accountId`; 400 without one, 404 when it is not the caller's.
Result<std::string> account_param(RequestContext& ctx) {
    auto account = query(ctx.req, "accountId");
    if (!account || account->empty()) return bad_request("accountId is required");
    if (account->size() > 128) return bad_request("accountId must be at most 128 characters");
    TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, *account));
    return *account;
}

Result<std::int64_t> plan_id_of(const std::string& text) {
    auto id = parse_plan_id(text);
    if (!id) return not_found("no dayparting plan " + text);
    return *id;
}

Outcome list(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_param(ctx));
    return Reply::of(TAVRIN_TRY(list_plans(ctx.svc, ctx.user().org_id, account)));
}

Outcome history(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_param(ctx));
    return Reply::of(TAVRIN_TRY(list_plan_history(ctx.svc, ctx.user().org_id, account)));
}

Outcome create(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    return Reply::of(TAVRIN_TRY(create_plan(ctx.svc, ctx.user(), body)), 201);
}

Outcome update(RequestContext& ctx) {
    auto id = TAVRIN_TRY(plan_id_of(ctx.param(1)));
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    return Reply::of(TAVRIN_TRY(update_plan(ctx.svc, ctx.user(), id, body)));
}

Outcome state(RequestContext& ctx) {
    auto id = TAVRIN_TRY(plan_id_of(ctx.param(1)));
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    return Reply::of(TAVRIN_TRY(set_plan_state(ctx.svc, ctx.user(), id, body)));
}

Outcome reconcile(RequestContext& ctx) {
    auto id = TAVRIN_TRY(plan_id_of(ctx.param(1)));
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    return Reply::of(TAVRIN_TRY(reconcile_plan(ctx.svc, ctx.user(), id, body)));
}

const Scopes k_read = {"ads:schedule:read", "ads:schedule:manage", "ads:dayparting:manage"};
const Scopes k_manage = {"ads:dayparting:manage"};

}  // namespace

void register_dayparting_routes(Router& r) {
    // Active plans execute at every full hour of the service clock, read in each plan's zone.
    r.service().hourly.add(
        "dayparting",
        [](App& a, std::int64_t boundary_ms) { return run_dayparting(a, boundary_ms); },
        r.service().now_ms());
    r.get("/ads/dayparting-plans", Access::signed_in, list, k_read);
    r.get("/ads/dayparting-plans/history", Access::signed_in, history, k_read);
    r.post("/ads/dayparting-plans", Access::signed_in, create, k_manage);
    r.post("/ads/dayparting-plans/([^/]+)/state", Access::signed_in, state, k_manage);
    r.post("/ads/dayparting-plans/([^/]+)/reconcile", Access::signed_in, reconcile, k_manage);
    r.patch("/ads/dayparting-plans/([^/]+)", Access::signed_in, update, k_manage);
}

}  // namespace sandbox
