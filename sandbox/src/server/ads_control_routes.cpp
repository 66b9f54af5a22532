// /__sandbox control of the simulated Amazon side: scripted outcomes of the next changes of a
// family, and the change records for checks.
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

// The first entry "*" is accepted alongside the six entity families. add_outcome rejects any
// family not listed here, so a new family has to be added both here and to its error text.
constexpr std::array<const char*, 7> k_families = {
    "*", "campaigns", "ad-groups", "keywords", "product-targets", "product-ads", "portfolios"};

// Builds one PlatformRule from the JSON body, filling a default for every optional field, stores
// it in ctx.svc.platform and answers the whole rule list after the addition. A body
// {"family":"keywords"} yields a rule with remaining 1, the verdict parsed from "confirmed",
// status 502, an empty message and no delay.
Outcome add_outcome(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    PlatformRule rule;
    auto family = TAVRIN_TRY(required_string(body, "family", 32));
    if (std::find(k_families.begin(), k_families.end(), family) == k_families.end()) {
        return unprocessable(
            "family must be one of *, campaigns, ad-groups, keywords, product-targets, "
            "product-ads, portfolios");
    }
    rule.family = family;
    // A given count must lie between 1 and 10000; without one the rule covers a single change.
    auto count = TAVRIN_TRY(optional_integer(body, "count", 1, 10000));
    rule.remaining = count.value_or(1);
    auto verdict_text = TAVRIN_TRY(optional_string(body, "outcome", 32));
    // An absent outcome means "confirmed", and any text parse_verdict does not accept is refused
    // with the list of accepted values.
    auto verdict = parse_verdict(verdict_text.value_or("confirmed"));
    if (!verdict) {
        return unprocessable(
            "Outcome must be confirmed, unconfirmed, unknownApplied, unknownNotApplied or failed");
    }
    rule.verdict = *verdict;
    // Only status codes from 400 to 599 are accepted; without one the rule carries 502.
    auto status = TAVRIN_TRY(optional_integer(body, "status", 400, 599));
    rule.status = static_cast<int>(status.value_or(502));
    auto message = TAVRIN_TRY(optional_string(body, "message", 500));
    rule.message = message.value_or("");
    // The delay is bounded to 0 to 120000 ms and defaults to no delay.
    auto delay = TAVRIN_TRY(optional_integer(body, "delayMs", 0, 120000));
    rule.delay_ms = delay.value_or(0);
    ctx.svc.platform.add(rule);
    return Reply::of({{"outcomes", ctx.svc.platform.list()}});
}

Outcome list_outcomes(RequestContext& ctx) {
    return Reply::of({{"outcomes", ctx.svc.platform.list()}});
}

Outcome clear_outcomes(RequestContext& ctx) {
    ctx.svc.platform.clear();
    return Reply::of({{"outcomes", Json::array()}});
}

// Returns at most the 500 newest change records, newest first, optionally only those of one
// entity.
Outcome list_changes(RequestContext& ctx) {
    auto entity = query(ctx.req, "entityId");
    // An empty entityId is treated as absent, so ?1 binds NULL and the WHERE clause matches every
    // row rather than rows with an empty entity id.
    if (entity && entity->empty()) entity.reset();
    Json out = Json::array();
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT id, at, user_id, account_id, entity_kind, entity_id, action, before, after, "
        "source, outcome, "
        "platform_confirmed, request_key FROM ad_changes WHERE (?1 IS NULL OR entity_id = ?1) "
        "ORDER BY id DESC LIMIT 500",
        {nullable(entity)}, [&](const Row& rw) {
            // The nullable user_id and request_key columns become JSON null, before and after are
            // parsed back from stored JSON text, at is formatted by iso8601, and
            // platform_confirmed turns from an integer into a boolean.
            out.push_back({{"id", rw.integer(0)},
                           {"at", iso8601(rw.integer(1))},
                           {"userId", rw.is_null(2) ? Json(nullptr) : Json(rw.text(2))},
                           {"accountId", rw.text(3)},
                           {"entityKind", rw.text(4)},
                           {"entityId", rw.text(5)},
                           {"action", rw.text(6)},
                           {"before", Json::parse(rw.text(7), nullptr, false)},
                           {"after", Json::parse(rw.text(8), nullptr, false)},
                           {"source", rw.text(9)},
                           {"outcome", rw.text(10)},
                           {"platformConfirmed", rw.integer(11) != 0},
                           {"requestKey", rw.is_null(12) ? Json(nullptr) : Json(rw.text(12))}});
        }));
    return Reply::of(std::move(out));
}

}  // namespace

// The three outcome routes share one path and differ only by method: GET lists, POST adds and
// DELETE clears.
void register_ads_control_routes(Router& r) {
    r.get("/ads/outcomes", Access::open, list_outcomes);
    r.post("/ads/outcomes", Access::open, add_outcome);
    r.del("/ads/outcomes", Access::open, clear_outcomes);
    r.get("/ads/changes", Access::open, list_changes);
}

}  // namespace sandbox
