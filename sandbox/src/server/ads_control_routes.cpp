// /__sandbox control of the simulated Amazon side: scripted outcomes of the next changes of a
// family, and the change records for checks.
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

constexpr std::array<const char*, 6> k_families = {"*", "campaigns", "ad-groups", "keywords", "product-targets",
                                                   "product-ads"};

outcome add_outcome(request_context& ctx) {
  auto body = parse_json_object(ctx.req);
  if (!body) return body.error();
  PlatformRule rule;
  auto family = required_string(*body, "family", 32);
  if (!family) return family.error();
  if (std::find(k_families.begin(), k_families.end(), *family) == k_families.end()) {
    return unprocessable("family must be one of *, campaigns, ad-groups, keywords, product-targets, product-ads");
  }
  rule.family = *family;
  auto count = optional_integer(*body, "count", 1, 10000);
  if (!count) return count.error();
  rule.remaining = count->value_or(1);
  auto verdict_text = optional_string(*body, "outcome", 32);
  if (!verdict_text) return verdict_text.error();
  auto verdict = parse_verdict(verdict_text->value_or("confirmed"));
  if (!verdict) {
    return unprocessable("outcome must be confirmed, unconfirmed, unknownApplied, unknownNotApplied or failed");
  }
  rule.verdict = *verdict;
  auto status = optional_integer(*body, "status", 400, 599);
  if (!status) return status.error();
  rule.status = static_cast<int>(status->value_or(502));
  auto message = optional_string(*body, "message", 500);
  if (!message) return message.error();
  rule.message = message->value_or("");
  auto delay = optional_integer(*body, "delayMs", 0, 120000);
  if (!delay) return delay.error();
  rule.delay_ms = delay->value_or(0);
  ctx.svc.platform.add(rule);
  return reply::of({{"outcomes", ctx.svc.platform.list()}});
}

outcome list_outcomes(request_context& ctx) { return reply::of({{"outcomes", ctx.svc.platform.list()}}); }

outcome clear_outcomes(request_context& ctx) {
  ctx.svc.platform.clear();
  return reply::of({{"outcomes", json::array()}});
}

outcome list_changes(request_context& ctx) {
  auto entity = query(ctx.req, "entityId");
  if (entity && entity->empty()) entity.reset();
  json out = json::array();
  auto r = ctx.svc.db->each(
      "SELECT id, at, user_id, account_id, entity_kind, entity_id, action, before, after, source, outcome, "
      "platform_confirmed, request_key FROM ad_changes WHERE (?1 IS NULL OR entity_id = ?1) ORDER BY id DESC LIMIT 500",
      {nullable(entity)}, [&](const row& rw) {
        out.push_back({{"id", rw.integer(0)},
                       {"at", iso8601(rw.integer(1))},
                       {"userId", rw.is_null(2) ? json(nullptr) : json(rw.text(2))},
                       {"accountId", rw.text(3)},
                       {"entityKind", rw.text(4)},
                       {"entityId", rw.text(5)},
                       {"action", rw.text(6)},
                       {"before", json::parse(rw.text(7), nullptr, false)},
                       {"after", json::parse(rw.text(8), nullptr, false)},
                       {"source", rw.text(9)},
                       {"outcome", rw.text(10)},
                       {"platformConfirmed", rw.integer(11) != 0},
                       {"requestKey", rw.is_null(12) ? json(nullptr) : json(rw.text(12))}});
      });
  if (!r) return r.error();
  return reply::of(std::move(out));
}

}  // namespace

void register_ads_control_routes(router& r) {
  r.get("/ads/outcomes", access::open, list_outcomes);
  r.post("/ads/outcomes", access::open, add_outcome);
  r.del("/ads/outcomes", access::open, clear_outcomes);
  r.get("/ads/changes", access::open, list_changes);
}

}  // namespace sandbox
