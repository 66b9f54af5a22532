// /__sandbox control endpoints for tests and rehearsals: reset, scripted failures, progressions,
// handoff tickets, notifications, the release train, settings and the clock.
#include "sandbox/accounts.hpp"
#include "sandbox/audit.hpp"
#include "sandbox/authorization.hpp"
#include "sandbox/directory.hpp"
#include "sandbox/handoff.hpp"
#include "sandbox/notifications.hpp"
#include "sandbox/routes.hpp"
#include "sandbox/schema.hpp"

namespace sandbox {
namespace {

result<json> optional_object(const httplib::Request& req) {
  if (req.body.empty()) return json::object();
  return parse_json_object(req);
}

// A user named by `userId`, or by `username` within `company` (default the demo company).
result<user_record> named_user(app& a, const json& body) {
  auto id = optional_string(body, "userId", 128);
  if (!id) return id.error();
  if (*id) {
    auto u = find_user_by_id(a, **id);
    if (!u) return u.error();
    if (!*u) return not_found("no user " + **id);
    return std::move(**u);
  }
  auto company = optional_string(body, "company", 200);
  if (!company) return company.error();
  auto username = optional_string(body, "username", 200);
  if (!username) return username.error();
  auto org = find_organization(a, company->value_or("tavrin-demo"));
  if (!org) return org.error();
  if (!*org) return not_found("no company " + company->value_or("tavrin-demo"));
  auto u = find_user_by_name(a, (*org)->id, username->value_or("operator"));
  if (!u) return u.error();
  if (!*u) return not_found("no user " + username->value_or("operator") + " in " + (*org)->slug);
  return std::move(**u);
}

outcome reset(request_context& ctx) {
  auto body = optional_object(ctx.req);
  if (!body) return body.error();
  auto seed_text = optional_string(*body, "seed", 16);
  if (!seed_text) return seed_text.error();
  seed_kind seed = ctx.svc.options.seed;
  if (*seed_text) {
    if (**seed_text == "demo") seed = seed_kind::demo;
    else if (**seed_text == "large") seed = seed_kind::large;
    else return unprocessable("seed must be demo or large");
  }
  {
    database::transaction tx(*ctx.svc.db);
    if (auto r = clear_data(*ctx.svc.db); !r) return r.error();
    if (auto r = tx.commit(); !r) return r.error();
  }
  if (auto r = apply_seed(*ctx.svc.db, seed, ctx.svc.now_ms()); !r) return r.error();
  ctx.svc.faults.clear();
  ctx.svc.platform.clear();
  ctx.svc.authorization_step_ms = ctx.svc.options.authorization_step_seconds * 1000;
  ctx.svc.amazon_configured = true;
  ctx.svc.clock_offset_ms = 0;
  return reply::of({{"reset", true}, {"seed", seed_name(seed)}});
}

outcome add_fault(request_context& ctx) {
  auto body = parse_json_object(ctx.req);
  if (!body) return body.error();
  auto path = required_string(*body, "path", 512);
  if (!path) return path.error();
  auto method = optional_string(*body, "method", 10);
  if (!method) return method.error();
  auto count = optional_integer(*body, "count", 1, 10000);
  if (!count) return count.error();
  auto status = optional_integer(*body, "status", 100, 599);
  if (!status) return status.error();
  auto hang = optional_integer(*body, "hangMs", 0, 600'000);
  if (!hang) return hang.error();
  fault_rule rule;
  // Paths are given as the UI writes them ("/ads/accounts"); the /api/v1 prefix is implied.
  rule.path = path->rfind("/api/", 0) == 0 ? *path : "/api/v1" + *path;
  rule.method = method->value_or("");
  for (auto& c : rule.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  rule.remaining = count->value_or(1);
  rule.hang_ms = hang->value_or(0);
  rule.status = static_cast<int>(status->value_or(rule.hang_ms > 0 ? 504 : 500));
  if (auto it = body->find("body"); it != body->end() && !it->is_null()) rule.body = *it;
  json answer{{"path", rule.path}, {"method", rule.method}, {"count", rule.remaining}, {"status", rule.status},
              {"hangMs", rule.hang_ms}};
  ctx.svc.faults.add(std::move(rule));
  return reply::of(answer, 201);
}

outcome clear_faults(request_context& ctx) {
  ctx.svc.faults.clear();
  return reply::no_content();
}

outcome list_faults(request_context& ctx) {
  json out = json::array();
  for (const auto& f : ctx.svc.faults.list()) {
    out.push_back({{"path", f.path}, {"method", f.method}, {"count", f.remaining}, {"status", f.status},
                   {"hangMs", f.hang_ms}});
  }
  return reply::of(out);
}

outcome advance_authorizations(request_context& ctx) {
  auto body = optional_object(ctx.req);
  if (!body) return body.error();
  auto id = optional_string(*body, "requestId", 64);
  if (!id) return id.error();
  auto status = optional_string(*body, "status", 32);
  if (!status) return status.error();
  auto message = optional_string(*body, "message", 500);
  if (!message) return message.error();
  std::vector<std::string> ids;
  if (*id) {
    ids.push_back(**id);
  } else {
    auto open = open_authorization_requests(ctx.svc);
    if (!open) return open.error();
    ids = std::move(*open);
  }
  json out = json::array();
  for (const auto& request_id : ids) {
    auto moved = advance_authorization(ctx.svc, request_id, status->value_or(""), message->value_or(""));
    if (!moved) return moved.error();
    out.push_back(std::move(*moved));
  }
  return reply::of({{"requests", std::move(out)}});
}

outcome advance_report_tasks(request_context& ctx) {
  auto body = optional_object(ctx.req);
  if (!body) return body.error();
  auto task_id = optional_string(*body, "taskId", 128);
  if (!task_id) return task_id.error();
  auto account_id = optional_string(*body, "accountId", 128);
  if (!account_id) return account_id.error();
  std::vector<std::string> ids;
  if (*task_id) {
    ids.push_back(**task_id);
  } else {
    auto r = ctx.svc.db->each(
        "SELECT id FROM report_tasks WHERE status IN ('waiting', 'active', 'delayed') AND (?1 IS NULL OR account_id = ?1)",
        {nullable(*account_id)}, [&](const row& rw) { ids.push_back(rw.text(0)); });
    if (!r) return r.error();
  }
  json out = json::array();
  for (const auto& id : ids) {
    auto moved = advance_report_task(ctx.svc, id);
    if (!moved) return moved.error();
    out.push_back(std::move(*moved));
  }
  return reply::of({{"tasks", std::move(out)}});
}

outcome handoff_ticket(request_context& ctx) {
  auto body = optional_object(ctx.req);
  if (!body) return body.error();
  auto user = named_user(ctx.svc, *body);
  if (!user) return user.error();
  auto ticket = issue_handoff_ticket(ctx.svc, user->id);
  if (!ticket) return ticket.error();
  return reply::of({{"ticket", ticket->ticket}, {"expiresAt", ticket->expires_at_ms}, {"userId", user->id}}, 201);
}

outcome push_notification(request_context& ctx) {
  auto body = optional_object(ctx.req);
  if (!body) return body.error();
  auto user = named_user(ctx.svc, *body);
  if (!user) return user.error();
  auto generated = generated_notification(ctx.svc.now_ms() / 1000, user->id);
  new_notification n = generated;
  auto title = optional_string(*body, "title", 300);
  auto text = optional_string(*body, "body", 4000);
  auto type = optional_string(*body, "type", 100);
  auto category = optional_string(*body, "category", 100);
  auto severity = optional_string(*body, "severity", 20);
  for (const auto* r : {&title, &text, &type, &category, &severity}) {
    if (!*r) return r->error();
  }
  if (*title) n.title = **title;
  if (*text) n.body = **text;
  if (*type) n.type = **type;
  if (*category) n.category = **category;
  if (*severity) n.severity = **severity;
  if (auto it = body->find("data"); it != body->end()) {
    if (!it->is_object()) return unprocessable("data must be an object");
    n.data = *it;
  }
  auto stored = publish_notification(ctx.svc, n);
  if (!stored) return stored.error();
  return reply::of(std::move(*stored), 201);
}

outcome set_release(request_context& ctx) {
  auto body = parse_json_object(ctx.req);
  if (!body) return body.error();
  auto component = optional_string(*body, "component", 64);
  auto type = optional_string(*body, "componentType", 32);
  auto version = required_string(*body, "version", 64);
  auto min_version = optional_string(*body, "minVersion", 64);
  auto enforcement = optional_string(*body, "enforcement", 32);
  auto channel = optional_string(*body, "channel", 32);
  auto train = optional_string(*body, "train", 64);
  for (const auto* r : {&component, &type, &min_version, &enforcement, &channel, &train}) {
    if (!*r) return r->error();
  }
  if (!version) return version.error();
  std::string ch = channel->value_or("stable");
  auto lock = ctx.svc.db->hold();
  if (*train || ch != "stable") {
    auto t = ctx.svc.db->execute(
        "INSERT INTO release_trains (channel, train) VALUES (?1, ?2) ON CONFLICT(channel) DO UPDATE SET train = ?2",
        {ch, train->value_or("2026.12")});
    if (!t) return t.error();
  }
  auto position = ctx.svc.db->scalar("SELECT COALESCE(MAX(position), 0) + 1 FROM release_components");
  if (!position) return position.error();
  auto r = ctx.svc.db->execute(
      "INSERT INTO release_components (channel, component, component_type, version, min_version, enforcement, "
      "position) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(channel, component, component_type) DO UPDATE SET "
      "version = ?4, min_version = ?5, enforcement = ?6",
      {ch, component->value_or("ads"), type->value_or("desktop"), *version, nullable(*min_version),
       enforcement->value_or("optional"), *position});
  if (!r) return r.error();
  return reply::of({{"channel", ch},
                    {"component", component->value_or("ads")},
                    {"componentType", type->value_or("desktop")},
                    {"version", *version},
                    {"minVersion", min_version->has_value() ? json(**min_version) : json(nullptr)},
                    {"enforcement", enforcement->value_or("optional")}});
}

outcome settings(request_context& ctx) {
  auto body = parse_json_object(ctx.req);
  if (!body) return body.error();
  auto step = optional_integer(*body, "authorizationStepSeconds", 0, 3600);
  if (!step) return step.error();
  auto configured = optional_bool(*body, "amazonConfigured");
  if (!configured) return configured.error();
  if (*step) ctx.svc.authorization_step_ms = **step * 1000;
  if (*configured) ctx.svc.amazon_configured = **configured;
  return reply::of({{"authorizationStepSeconds", ctx.svc.authorization_step_ms / 1000},
                    {"amazonConfigured", ctx.svc.amazon_configured.load()}});
}

outcome advance_clock(request_context& ctx) {
  auto body = parse_json_object(ctx.req);
  if (!body) return body.error();
  auto ms = optional_integer(*body, "ms", 0, 365LL * 24 * 3600 * 1000);
  if (!ms) return ms.error();
  if (!*ms) return unprocessable("ms is required");
  ctx.svc.clock_offset_ms += **ms;
  return reply::of({{"offsetMs", ctx.svc.clock_offset_ms.load()}, {"now", ctx.svc.now_ms()}});
}

outcome audit_log(request_context& ctx) {
  auto page = read_page(ctx.req, 50, 500);
  if (!page) return page.error();
  json out = json::array();
  auto r = ctx.svc.db->each(
      "SELECT id, at, org_id, user_id, action, target, detail FROM audit_log ORDER BY id DESC LIMIT ? OFFSET ?",
      {page->limit, page->offset}, [&](const row& rw) {
        out.push_back({{"id", rw.integer(0)},
                       {"at", rw.integer(1)},
                       {"orgId", rw.is_null(2) ? json(nullptr) : json(rw.text(2))},
                       {"userId", rw.is_null(3) ? json(nullptr) : json(rw.text(3))},
                       {"action", rw.text(4)},
                       {"target", rw.text(5)},
                       {"detail", json::parse(rw.text(6), nullptr, false)}});
      });
  if (!r) return r.error();
  return reply::of(out);
}

}  // namespace

void register_control_routes(router& r) {
  r.post("/reset", access::open, reset);
  r.get("/faults", access::open, list_faults);
  r.post("/faults", access::open, add_fault);
  r.del("/faults", access::open, clear_faults);
  r.post("/authorizations/advance", access::open, advance_authorizations);
  r.post("/report-tasks/advance", access::open, advance_report_tasks);
  r.post("/handoff-tickets", access::open, handoff_ticket);
  r.post("/notifications", access::open, push_notification);
  r.put("/release-train", access::open, set_release);
  r.post("/settings", access::open, settings);
  r.post("/clock/advance", access::open, advance_clock);
  r.get("/audit", access::open, audit_log);
}

}  // namespace sandbox
