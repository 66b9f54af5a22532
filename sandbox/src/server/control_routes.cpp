// /__sandbox control endpoints for tests and rehearsals: reset, scripted failures, progressions,
// handoff tickets, notifications, the release train, settings and the clock.
#include "sandbox/accounts.hpp"
#include "sandbox/audit.hpp"
#include "sandbox/authorization.hpp"
#include "sandbox/directory.hpp"
#include "sandbox/handoff.hpp"
#include "sandbox/notifications.hpp"
#include "sandbox/report_tasks.hpp"
#include "sandbox/routes.hpp"
#include "sandbox/schema.hpp"

namespace sandbox {
namespace {

// An empty body counts as an empty object, so endpoints whose fields are all optional can be
// called with no body; a non-empty body must still parse as a JSON object.
Result<Json> optional_object(const httplib::Request& req) {
    if (req.body.empty()) return Json::object();
    return parse_json_object(req);
}

// A user named by `userId`, or by `username` within `company` (default the demo company).
Result<UserRecord> named_user(App& a, const Json& body) {
    // userId takes precedence: when it is given, company and username are ignored, and an unknown
    // id is answered with not_found.
    auto id = TAVRIN_TRY(optional_string(body, "userId", 128));
    if (id) {
        auto u = TAVRIN_TRY(find_user_by_id(a, *id));
        if (!u) return not_found("no user " + *id);
        return std::move(*u);
    }
    auto company = TAVRIN_TRY(optional_string(body, "company", 200));
    auto username = TAVRIN_TRY(optional_string(body, "username", 200));
    // Without company or username the lookup uses the default company and the user "operator"; a
    // missing company or user becomes not_found naming what was looked up.
    auto org = TAVRIN_TRY(find_organization(a, company.value_or("tavrin-demo")));
    if (!org) return not_found("no company " + company.value_or("tavrin-demo"));
    auto u = TAVRIN_TRY(find_user_by_name(a, org->id, username.value_or("operator")));
    if (!u) return not_found("no user " + username.value_or("operator") + " in " + org->slug);
    return std::move(*u);
}

// Returns the sandbox to a freshly seeded state: the database is wiped in one committed
// transaction and seeded again, then every in-memory script, setting and the clock goes back to
// its start value. The seed defaults to the one the service started with; an explicit "seed" must
// be demo or large.
Outcome reset(RequestContext& ctx) {
    auto body = TAVRIN_TRY(optional_object(ctx.req));
    auto seed_text = TAVRIN_TRY(optional_string(body, "seed", 16));
    SeedKind seed = ctx.svc.options.seed;
    if (seed_text) {
        if (*seed_text == "demo")
            seed = SeedKind::demo;
        else if (*seed_text == "large")
            seed = SeedKind::large;
        else
            return unprocessable("seed must be demo or large");
    }
    {
        // The wipe is committed before apply_seed runs. If clear_data fails, TAVRIN_TRY returns
        // before commit and the transaction object leaves scope without committing.
        Database::Transaction tx(*ctx.svc.db);
        TAVRIN_TRY(clear_data(*ctx.svc.db));
        TAVRIN_TRY(tx.commit());
    }
    TAVRIN_TRY(apply_seed(*ctx.svc.db, seed, ctx.svc.now_ms()));
    ctx.svc.faults.clear();
    ctx.svc.platform.clear();
    ctx.svc.reports.reset();
    ctx.svc.monitoring.clear();
    ctx.svc.uploads.clear();
    // Settings changed through /settings return here to their configured or default values.
    ctx.svc.authorization_step_ms = ctx.svc.options.authorization_step_seconds * 1000;
    ctx.svc.amazon_configured = true;
    ctx.svc.sync_step_ms = k_default_sync_step_ms;
    // The offset is zeroed before the hourly schedule restarts, so the schedule restarts from the
    // unshifted current time.
    ctx.svc.clock_offset_ms = 0;
    ctx.svc.hourly.restart(ctx.svc.now_ms());
    return Reply::of({{"reset", true}, {"seed", seed_name(seed)}});
}

// Adds a scripted failure for requests to one path, applied by FaultInjector::take for count
// matching requests. A trailing "*" on the path makes take match by prefix.
Outcome add_fault(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto path = TAVRIN_TRY(required_string(body, "path", 512));
    auto method = TAVRIN_TRY(optional_string(body, "method", 10));
    auto count = TAVRIN_TRY(optional_integer(body, "count", 1, 10000));
    auto status = TAVRIN_TRY(optional_integer(body, "status", 100, 599));
    auto hang = TAVRIN_TRY(optional_integer(body, "hangMs", 0, 600'000));
    FaultRule rule;
    // Paths are given as the UI writes them ("/ads/accounts"); the /api/v1 prefix is implied.
    rule.path = path.rfind("/api/", 0) == 0 ? path : "/api/v1" + path;
    rule.method = method.value_or("");
    // Upper-casing lets "get" match GET; an empty method matches every method.
    for (auto& c : rule.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    rule.remaining = count.value_or(1);
    rule.hang_ms = hang.value_or(0);
    // Without an explicit status, a rule with a positive hangMs answers 504 and any other rule
    // answers 500.
    rule.status = static_cast<int>(status.value_or(rule.hang_ms > 0 ? 504 : 500));
    // A body given as JSON null counts as absent; any other JSON value, not only an object, is
    // kept in rule.body.
    if (auto it = body.find("body"); it != body.end() && !it->is_null()) rule.body = *it;
    // The answer is built before std::move(rule), so it reads the rule's values and not a
    // moved-from object.
    Json answer{{"path", rule.path},
                {"method", rule.method},
                {"count", rule.remaining},
                {"status", rule.status},
                {"hangMs", rule.hang_ms}};
    ctx.svc.faults.add(std::move(rule));
    return Reply::of(answer, 201);
}

Outcome clear_faults(RequestContext& ctx) {
    ctx.svc.faults.clear();
    return Reply::no_content();
}

// Shows each rule's remaining count as take has lowered it so far; rule bodies are left out of the
// listing.
Outcome list_faults(RequestContext& ctx) {
    Json out = Json::array();
    for (const auto& f : ctx.svc.faults.list()) {
        out.push_back({{"path", f.path},
                       {"method", f.method},
                       {"count", f.remaining},
                       {"status", f.status},
                       {"hangMs", f.hang_ms}});
    }
    return Reply::of(out);
}

// Advances the authorization request named by requestId, or else every request
// open_authorization_requests returns. Absent status and message are passed as empty strings. The
// first failing advance ends the call through TAVRIN_TRY, and requests earlier in the list stay
// advanced.
Outcome advance_authorizations(RequestContext& ctx) {
    auto body = TAVRIN_TRY(optional_object(ctx.req));
    auto id = TAVRIN_TRY(optional_string(body, "requestId", 64));
    auto status = TAVRIN_TRY(optional_string(body, "status", 32));
    auto message = TAVRIN_TRY(optional_string(body, "message", 500));
    std::vector<std::string> ids;
    if (id) {
        ids.push_back(*id);
    } else {
        auto open = TAVRIN_TRY(open_authorization_requests(ctx.svc));
        ids = std::move(open);
    }
    Json out = Json::array();
    for (const auto& request_id : ids) {
        auto moved = TAVRIN_TRY(
            advance_authorization(ctx.svc, request_id, status.value_or(""), message.value_or("")));
        out.push_back(std::move(moved));
    }
    return Reply::of({{"requests", std::move(out)}});
}

// Advances one report task named by taskId, or else every waiting, active or delayed task;
// accountId narrows that selection, and when it is absent the NULL binding matches every account.
// As with authorizations, the first failure stops the loop and earlier tasks stay advanced.
Outcome advance_report_tasks(RequestContext& ctx) {
    auto body = TAVRIN_TRY(optional_object(ctx.req));
    auto task_id = TAVRIN_TRY(optional_string(body, "taskId", 128));
    auto account_id = TAVRIN_TRY(optional_string(body, "accountId", 128));
    std::vector<std::string> ids;
    if (task_id) {
        ids.push_back(*task_id);
    } else {
        TAVRIN_TRY(ctx.svc.db->each(
            "SELECT id FROM report_tasks WHERE status IN ('waiting', 'active', 'delayed') AND (?1 "
            "IS NULL OR account_id = ?1)",
            {nullable(account_id)}, [&](const Row& rw) { ids.push_back(rw.text(0)); }));
    }
    Json out = Json::array();
    for (const auto& id : ids) {
        auto moved = TAVRIN_TRY(advance_report_task(ctx.svc, id));
        out.push_back(std::move(moved));
    }
    return Reply::of({{"tasks", std::move(out)}});
}

// Scripts the next report tasks (requests or retries) to fail or be delayed at a stage.
Outcome script_report_tasks(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto outcome_text = TAVRIN_TRY(required_string(body, "outcome", 16));
    // outcome is required, and only values parse_report_outcome accepts pass.
    auto outcome = parse_report_outcome(outcome_text);
    if (!outcome) return unprocessable("outcome must be failed or delayed");
    ReportTaskPlan plan;
    plan.outcome = *outcome;
    auto stage = TAVRIN_TRY(optional_string(body, "stage", 16));
    plan.stage = stage.value_or("requesting");
    // The stage defaults to requesting and must name one of the three pipeline stages.
    if (plan.stage != "requesting" && plan.stage != "downloading" && plan.stage != "ingesting") {
        return unprocessable("stage must be requesting, downloading or ingesting");
    }
    auto message = TAVRIN_TRY(optional_string(body, "message", 500));
    plan.message = message.value_or("");
    auto unavailable = TAVRIN_TRY(optional_bool(body, "queueUnavailable"));
    plan.queue_unavailable = unavailable.value_or(false);
    // count, from 1 to 10000, sets plan.remaining, which is 1 when absent.
    auto count = TAVRIN_TRY(optional_integer(body, "count", 1, 10000));
    plan.remaining = count.value_or(1);
    ctx.svc.reports.add(std::move(plan));
    // The reply describes the whole script after the addition, not only the new plan.
    return Reply::of(ctx.svc.reports.describe());
}

// The step of the report pipeline on the sandbox clock, and the kinds that accept requests.
Outcome report_settings(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto step = TAVRIN_TRY(optional_integer(body, "stepMs", 0, 3'600'000));
    // requestKinds replaces the accepted kinds only when it is present. Every entry must be a
    // known kind string, and one bad entry refuses the request before either setting changes,
    // stepMs included.
    if (auto it = body.find("requestKinds"); it != body.end()) {
        if (!it->is_array()) return unprocessable("requestKinds must be a list of report kinds");
        std::vector<std::string> kinds;
        for (const auto& k : *it) {
            if (!k.is_string() || !is_known_report_kind(k.get<std::string>())) {
                return unprocessable("requestKinds holds an unknown report kind");
            }
            kinds.push_back(k.get<std::string>());
        }
        ctx.svc.reports.set_request_kinds(std::move(kinds));
    }
    // Presence is checked, not value, so a stepMs of 0 is stored as 0.
    if (step) ctx.svc.reports.step_ms = *step;
    return Reply::of(ctx.svc.reports.describe());
}

Outcome describe_report_script(RequestContext& ctx) {
    return Reply::of(ctx.svc.reports.describe());
}

// Issues a handoff ticket for the user named_user finds and answers 201 with the ticket, its
// expiry and the user id.
Outcome handoff_ticket(RequestContext& ctx) {
    auto body = TAVRIN_TRY(optional_object(ctx.req));
    auto user = TAVRIN_TRY(named_user(ctx.svc, body));
    auto ticket = TAVRIN_TRY(issue_handoff_ticket(ctx.svc, user.id));
    return Reply::of(
        {{"ticket", ticket.ticket}, {"expiresAt", ticket.expires_at_ms}, {"userId", user.id}}, 201);
}

// Starts from generated_notification, given the sandbox time in seconds and the user id, then
// overrides each field the body gives; data must be an object when present. The reply is what
// publish_notification stored.
Outcome push_notification(RequestContext& ctx) {
    auto body = TAVRIN_TRY(optional_object(ctx.req));
    auto user = TAVRIN_TRY(named_user(ctx.svc, body));
    auto generated = generated_notification(ctx.svc.now_ms() / 1000, user.id);
    NewNotification n = generated;
    auto title = TAVRIN_TRY(optional_string(body, "title", 300));
    auto text = TAVRIN_TRY(optional_string(body, "body", 4000));
    auto type = TAVRIN_TRY(optional_string(body, "type", 100));
    auto category = TAVRIN_TRY(optional_string(body, "category", 100));
    auto severity = TAVRIN_TRY(optional_string(body, "severity", 20));
    if (title) n.title = *title;
    if (text) n.body = *text;
    if (type) n.type = *type;
    if (category) n.category = *category;
    if (severity) n.severity = *severity;
    if (auto it = body.find("data"); it != body.end()) {
        if (!it->is_object()) return unprocessable("data must be an object");
        n.data = *it;
    }
    auto stored = TAVRIN_TRY(publish_notification(ctx.svc, n));
    return Reply::of(std::move(stored), 201);
}

// Inserts or updates one release component on a channel. The channel defaults to stable, and a
// release_trains row is written only when train is given or the channel is not stable.
Outcome set_release(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto component = TAVRIN_TRY(optional_string(body, "component", 64));
    auto type = TAVRIN_TRY(optional_string(body, "componentType", 32));
    auto min_version = TAVRIN_TRY(optional_string(body, "minVersion", 64));
    auto enforcement = TAVRIN_TRY(optional_string(body, "enforcement", 32));
    auto channel = TAVRIN_TRY(optional_string(body, "channel", 32));
    auto train = TAVRIN_TRY(optional_string(body, "train", 64));
    auto version = TAVRIN_TRY(required_string(body, "version", 64));
    std::string ch = channel.value_or("stable");
    auto lock = ctx.svc.db->hold();
    if (train || ch != "stable") {
        TAVRIN_TRY(
            ctx.svc.db->execute("INSERT INTO release_trains (channel, train) VALUES (?1, ?2) ON "
                                "CONFLICT(channel) DO UPDATE SET train = ?2",
                                {ch, train.value_or("2026.12")}));
    }
    // The next position is one past the largest across all channels, or 1 for an empty table. On
    // conflict the update leaves an existing row's position unchanged, so a new position only
    // orders components added for the first time.
    auto position = TAVRIN_TRY(
        ctx.svc.db->scalar("SELECT COALESCE(MAX(position), 0) + 1 FROM release_components"));
    // A row is identified by channel, component and component type. The defaults are component
    // ads, type desktop and enforcement optional, and an absent minVersion is stored as NULL.
    TAVRIN_TRY(
        ctx.svc.db->execute("INSERT INTO release_components (channel, component, component_type, "
                            "version, min_version, enforcement, "
                            "position) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(channel, "
                            "component, component_type) DO UPDATE SET "
                            "version = ?4, min_version = ?5, enforcement = ?6",
                            {ch, component.value_or("ads"), type.value_or("desktop"), version,
                             nullable(min_version), enforcement.value_or("optional"), position}));
    return Reply::of({{"channel", ch},
                      {"component", component.value_or("ads")},
                      {"componentType", type.value_or("desktop")},
                      {"version", version},
                      {"minVersion", min_version.has_value() ? Json(*min_version) : Json(nullptr)},
                      {"enforcement", enforcement.value_or("optional")}});
}

// Each setting changes only when it is given, and the reply reports the current values of all
// three, so a body {} just reads them.
Outcome settings(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto step = TAVRIN_TRY(optional_integer(body, "authorizationStepSeconds", 0, 3600));
    auto configured = TAVRIN_TRY(optional_bool(body, "amazonConfigured"));
    auto sync_step = TAVRIN_TRY(optional_integer(body, "syncStepMs", 0, 60'000));
    // authorizationStepSeconds is stored in milliseconds (5 becomes 5000) and divided back for the
    // reply.
    if (step) ctx.svc.authorization_step_ms = *step * 1000;
    if (configured) ctx.svc.amazon_configured = *configured;
    if (sync_step) ctx.svc.sync_step_ms = *sync_step;
    return Reply::of({{"authorizationStepSeconds", ctx.svc.authorization_step_ms / 1000},
                      {"amazonConfigured", ctx.svc.amazon_configured.load()},
                      {"syncStepMs", ctx.svc.sync_step_ms.load()}});
}

// Moves the sandbox clock forward by ms, between 0 and one year, then lets the hourly schedule run
// whatever became due at the new time; hourlyRuns counts those runs. The offset only grows here,
// and reset returns it to zero.
Outcome advance_clock(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto ms = TAVRIN_TRY(optional_integer(body, "ms", 0, 365LL * 24 * 3600 * 1000));
    if (!ms) return unprocessable("ms is required");
    // Values that pass are non-negative, so the clock never moves back through this route.
    ctx.svc.clock_offset_ms += *ms;
    const int hourly_runs = ctx.svc.hourly.run_due(ctx.svc, ctx.svc.now_ms());
    return Reply::of({{"offsetMs", ctx.svc.clock_offset_ms.load()},
                      {"now", ctx.svc.now_ms()},
                      {"hourlyRuns", hourly_runs}});
}

// Pages through audit entries newest first, with limit and offset from read_page. Unlike
// list_changes, at is answered as the stored integer, while detail is parsed back from JSON text.
Outcome audit_log(RequestContext& ctx) {
    auto page = TAVRIN_TRY(read_page(ctx.req, 50, 500));
    Json out = Json::array();
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT id, at, org_id, user_id, action, target, detail FROM audit_log ORDER BY id DESC "
        "LIMIT ? OFFSET ?",
        {page.limit, page.offset}, [&](const Row& rw) {
            out.push_back({{"id", rw.integer(0)},
                           {"at", rw.integer(1)},
                           {"orgId", rw.is_null(2) ? Json(nullptr) : Json(rw.text(2))},
                           {"userId", rw.is_null(3) ? Json(nullptr) : Json(rw.text(3))},
                           {"action", rw.text(4)},
                           {"target", rw.text(5)},
                           {"detail", Json::parse(rw.text(6), nullptr, false)}});
        }));
    return Reply::of(out);
}

}  // namespace

// Every control route is registered with Access::open.
void register_control_routes(Router& r) {
    r.post("/reset", Access::open, reset);
    r.get("/faults", Access::open, list_faults);
    r.post("/faults", Access::open, add_fault);
    r.del("/faults", Access::open, clear_faults);
    r.post("/authorizations/advance", Access::open, advance_authorizations);
    r.post("/report-tasks/advance", Access::open, advance_report_tasks);
    r.get("/report-tasks/script", Access::open, describe_report_script);
    r.post("/report-tasks/outcomes", Access::open, script_report_tasks);
    r.post("/report-tasks/settings", Access::open, report_settings);
    r.post("/handoff-tickets", Access::open, handoff_ticket);
    r.post("/notifications", Access::open, push_notification);
    r.put("/release-train", Access::open, set_release);
    r.post("/settings", Access::open, settings);
    r.post("/clock/advance", Access::open, advance_clock);
    r.get("/audit", Access::open, audit_log);
}

}  // namespace sandbox
