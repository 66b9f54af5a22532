// AI insights: the enabled scenarios, analyses of one campaign over the caller's scope, previews
// and executions of budget proposals, the caller's executions per campaign and reconciliation.
#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/insights.hpp"

namespace sandbox {
namespace {

// Reading accepts either scope; analyse separately asks for the manage scope for budget analyses.
const Scopes k_read = {"ads:campaign:read", "ads:campaign:manage"};
const Scopes k_manage = {"ads:campaign:manage"};

Outcome capabilities(RequestContext& ctx) {
    // set_capabilities also returns through this, so it shows the list as it stands after a
    // change.
    return Reply::of({{"scenarios", TAVRIN_TRY(enabled_scenarios(ctx.svc))}});
}

// An absent or false confirmed gives unprocessable with "Confirm " plus the reason. A success is
// always true.
Result<bool> confirmed(const Json& body, const char* what) {
    auto yes = TAVRIN_TRY(optional_bool(body, "confirmed"));
    if (!yes.value_or(false)) return unprocessable(std::string("Confirm ") + what);
    return true;
}

Outcome analyse(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    AnalysisRequest r;
    r.scenario = TAVRIN_TRY(required_string(body, "scenario", 64));
    if (r.scenario != k_scenario_explain && r.scenario != k_scenario_budget)
        return unprocessable("scenario must be explain_performance or budget_candidates");
    // The budget scenario needs the manage scope on top of the read scope of the route.
    if (r.scenario == k_scenario_budget) TAVRIN_TRY(require_scope(ctx.user(), k_manage));
    auto campaign_text = TAVRIN_TRY(optional_string(body, "campaignId", 64));
    auto account_text = TAVRIN_TRY(optional_string(body, "adAccountId", 128));
    if (campaign_text && !campaign_text->empty()) {
        auto id = parse_public_id(EntityKind::campaign, *campaign_text);
        if (!id) return not_found("no campaign " + *campaign_text);
        // The owner is looked up only within the caller's org, so another org's campaign answers
        // like an unknown one.
        auto owner = TAVRIN_TRY(ctx.svc.db->first<std::string>(
            "SELECT c.account_id FROM ad_campaigns c JOIN ad_accounts a ON a.id = c.account_id "
            "WHERE c.id = ? AND a.org_id = ?",
            {*id, ctx.user().org_id}, [](const Row& row) { return row.text(0); }));
        if (!owner) return not_found("no campaign " + *campaign_text);
        // An empty adAccountId is ignored; a non-empty one that differs from the campaign's owner
        // is refused.
        if (account_text && !account_text->empty() && *account_text != *owner)
            return unprocessable("the campaign " + *campaign_text + " is not in the ad account " +
                                 *account_text);
        r.campaign_id = *id;
        r.account_id = *owner;
    } else if (r.scenario == k_scenario_explain) {
        return unprocessable("campaignId is required");
    } else if (!account_text || account_text->empty()) {
        return unprocessable("adAccountId or campaignId is required");
    } else {
        r.account_id = *account_text;
    }
    // Ownership is checked on both paths, including an account taken from the campaign row.
    auto account = TAVRIN_TRY(owned_account(ctx, r.account_id));
    r.timezone = account.timezone;
    // An account with an empty currency is reported as USD.
    r.currency = account.currency.empty() ? "USD" : account.currency;
    auto window_text = TAVRIN_TRY(optional_string(body, "attributionWindow", 8));
    // An absent or empty window leaves the request's default window in place.
    if (window_text && !window_text->empty()) {
        auto w = parse_window(*window_text);
        if (!w) return unprocessable("attributionWindow must be 1d, 7d, 14d or 30d");
        r.window = *w;
    }
    auto from = TAVRIN_TRY(optional_string(body, "from", 32));
    auto to = TAVRIN_TRY(optional_string(body, "to", 32));
    // from and to may be absent; day_range_of resolves them in the account's timezone against the
    // service clock.
    r.days = TAVRIN_TRY(day_range_of(from, to, account.timezone, ctx.svc.now_ms()));
    return run_analysis(ctx.svc, ctx.user(), r);
}

Outcome preview(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto insight = TAVRIN_TRY(required_string(body, "insightId", 64));
    auto proposal = TAVRIN_TRY(required_string(body, "proposalId", 128));
    return Reply::of(TAVRIN_TRY(preview_proposal(ctx.svc, ctx.user(), insight, proposal)));
}

Outcome execute(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto preview_id = TAVRIN_TRY(required_string(body, "previewId", 64));
    auto hash = TAVRIN_TRY(required_string(body, "hash", 128));
    // Confirmation is checked after both ids, so a missing id is reported first.
    TAVRIN_TRY(confirmed(body, "the budget change: it changes the campaign on the platform"));
    return Reply::of(TAVRIN_TRY(execute_preview(ctx.svc, ctx.user(), preview_id, hash)));
}

Outcome executions(RequestContext& ctx) {
    auto text = query(ctx.req, "campaignId");
    if (!text || text->empty()) return unprocessable("campaignId is required");
    auto id = parse_public_id(EntityKind::campaign, *text);
    // A malformed id here is unprocessable, whereas analyse answers not_found for one.
    if (!id) return unprocessable("campaignId is not a valid id");
    return Reply::of(TAVRIN_TRY(list_ai_executions(ctx.svc, ctx.user(), *id)));
}

Outcome reconcile(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    // Confirmation is required before the execution named by the path is reconciled.
    TAVRIN_TRY(confirmed(body, "the reconciliation: it only reads the platform"));
    return Reply::of(TAVRIN_TRY(reconcile_ai_execution(ctx.svc, ctx.user(), ctx.param(1))));
}

Outcome set_capabilities(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto list = body.find("scenarios");
    // An empty array is accepted and passed on as it is.
    if (list == body.end() || !list->is_array())
        return unprocessable("scenarios must list the scenarios to switch on");
    std::vector<std::string> names;
    for (const Json& name : *list) {
        // Any element that is not a string rejects the whole list before anything is set.
        if (!name.is_string()) return unprocessable("scenarios must list names");
        names.push_back(name.get<std::string>());
    }
    TAVRIN_TRY(set_enabled_scenarios(ctx.svc, names));
    return capabilities(ctx);
}

Outcome script_failure(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto message = TAVRIN_TRY(optional_string(body, "message", 500));
    // count may be 0 to 100 and defaults to 1. The same value is echoed back as failing.
    auto count = TAVRIN_TRY(optional_integer(body, "count", 0, 100));
    TAVRIN_TRY(script_analysis_failure(ctx.svc, message.value_or("The model did not answer."),
                                       count.value_or(1)));
    return Reply::of({{"failing", count.value_or(1)}});
}

}  // namespace

void register_insight_routes(Router& r) {
    r.get("/ads/insights/capabilities", Access::signed_in, capabilities, k_read);
    r.post("/ads/insights", Access::signed_in, analyse, k_read);
    r.post("/ads/action-previews", Access::signed_in, preview, k_manage);
    r.get("/ads/action-executions", Access::signed_in, executions, k_manage);
    r.post("/ads/action-executions", Access::signed_in, execute, k_manage);
    r.post(std::string("/ads/action-executions/") + k_segment + "/reconcile", Access::signed_in,
           reconcile, k_manage);
}

void register_insight_control_routes(Router& r) {
    // These control routes are registered with Access::open and no scope set, unlike the /ads
    // routes above.
    r.get("/insights/capabilities", Access::open, capabilities);
    r.post("/insights/capabilities", Access::open, set_capabilities);
    r.post("/insights/failures", Access::open, script_failure);
}

}  // namespace sandbox
