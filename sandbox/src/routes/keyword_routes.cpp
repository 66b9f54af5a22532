// Keywords, positive and negative, at ad-group and campaign level, with their performance.
#include "sandbox/ad_facts.hpp"
#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

constexpr const char* k_keyword_columns =
    "SELECT k.id, k.account_id, k.campaign_id, k.ad_group_id, k.keyword_text, k.match_type, "
    "k.bid_micros, k.state, "
    "k.is_negative, k.level, k.amazon_keyword_id, k.updated_at, c.ad_type FROM ad_keywords k "
    "JOIN ad_campaigns c ON c.id = k.campaign_id ";

// Turns one row of k_keyword_columns into the API shape by column index. Ids become public ids of
// their own entity kind. A NULL ad_group_id or bid_micros becomes JSON null rather than an id or
// zero. The joined ad_type is cast to AdType only to get its name.
Json map_keyword(const Row& r) {
    Json k{{"id", public_id(EntityKind::keyword, r.integer(0))},
           {"adAccountId", r.text(1)},
           {"campaignId", public_id(EntityKind::campaign, r.integer(2))},
           {"adGroupId",
            r.is_null(3) ? Json(nullptr) : Json(public_id(EntityKind::ad_group, r.integer(3)))},
           {"keywordText", r.text(4)},
           {"matchType", r.text(5)},
           {"bid", r.is_null(6) ? Json(nullptr) : Json(money_from_micros(r.integer(6)))},
           {"state", r.text(7)},
           {"isNegative", r.integer(8) != 0},
           {"level", r.text(9)},
           {"amazonKeywordId", r.text(10)},
           {"updatedAt", version_text(r.integer(11))},
           {"campaignType", ad_type_name(static_cast<AdType>(r.integer(12)))}};
    return k;
}

// The comparison is exact and case-sensitive, so "Exact" is rejected while "exact" passes.
bool known_match(const std::string& m) {
    return m == "exact" || m == "phrase" || m == "broad" || m == "exact_negative" ||
           m == "phrase_negative";
}

// Every filter is optional, and an absent one goes to SQL as NULL, which the "?n IS NULL OR ..."
// clauses read as no filter. Accounts are walked one by one, and their rows are appended in
// account order and then by keyword id.
Outcome list_keywords(RequestContext& ctx) {
    auto type = TAVRIN_TRY(ad_type_param(ctx.req));
    auto state = TAVRIN_TRY(state_param(ctx.req));
    auto negative = TAVRIN_TRY(bool_param(ctx.req, "isNegative"));
    auto campaign = TAVRIN_TRY(id_param(ctx.req, "campaignId", EntityKind::campaign));
    auto group = TAVRIN_TRY(id_param(ctx.req, "adGroupId", EntityKind::ad_group));
    auto match = query(ctx.req, "matchType");
    // An empty `matchType=` is read as no filter, not sent to known_match and rejected.
    if (match && match->empty()) match.reset();
    if (match && !known_match(*match)) {
        return unprocessable(
            "matchType must be exact, phrase, broad, exact_negative or phrase_negative");
    }
    auto window = TAVRIN_TRY(window_param(ctx.req));
    auto accounts = TAVRIN_TRY(scoped_accounts(ctx));
    Json out = Json::array();
    for (const auto& account : accounts) {
        // Computed inside the loop because the day range depends on each account's own timezone,
        // so the same query can cover different calendar days per account.
        auto days = TAVRIN_TRY(day_range_param(ctx.req, account.timezone, ctx.svc.now_ms()));
        // The totals are keyed by keyword id and narrowed only by type, campaign, days and window.
        // Group, match, state and negative filters apply to the rows, and a row's totals are only
        // looked up.
        auto totals = TAVRIN_TRY(
            leaf_totals(*ctx.svc.db, {account.id, type, campaign, days, window}, k_leaf_keyword));
        // Numbered placeholders let each parameter appear twice in its clause. ?7 compares
        // is_negative with the parsed bool.
        TAVRIN_TRY(ctx.svc.db->each(
            std::string(k_keyword_columns) +
                "WHERE k.account_id = ?1 AND (?2 IS NULL OR c.ad_type = ?2) AND (?3 IS NULL OR "
                "k.campaign_id = ?3) "
                "AND (?4 IS NULL OR k.ad_group_id = ?4) AND (?5 IS NULL OR k.match_type = ?5) "
                "AND (?6 IS NULL OR k.state = ?6) AND (?7 IS NULL OR k.is_negative = ?7) ORDER BY "
                "k.id",
            {account.id, nullable(type), nullable(campaign), nullable(group), nullable(match),
             nullable(state), nullable(negative)},
            [&](const Row& rw) {
                Json k = map_keyword(rw);
                // Negatives only keep traffic away, so they carry no figures.
                if (rw.integer(8) == 0) {
                    // A positive keyword with no totals still gets a metrics object, built from a
                    // default MetricTotals. So positives always carry `metrics` and negatives
                    // never do.
                    auto it = totals.find(rw.integer(0));
                    k["metrics"] = metrics_json(it == totals.end() ? MetricTotals{} : it->second);
                }
                out.push_back(std::move(k));
            }));
    }
    return Reply::of(std::move(out));
}

// The extra JOIN restricts the lookup to the caller's org. A keyword of another org answers not
// found exactly like a missing id.
Result<Json> keyword_record(App& a, const Principal& who, std::int64_t id) {
    auto found = TAVRIN_TRY(a.db->first<Json>(
        std::string(k_keyword_columns) +
            "JOIN ad_accounts a ON a.id = k.account_id WHERE k.id = ? AND a.org_id = ?",
        {id, who.org_id}, map_keyword));
    if (!found) return not_found("no keyword " + public_id(EntityKind::keyword, id));
    return std::move(*found);
}

// PATCH handler; patch_child is handed keyword_record as its loader for the keyword id.
Outcome update_keyword(RequestContext& ctx) {
    return patch_child(ctx, EntityKind::keyword, "keywords",
                       [&](std::int64_t id) { return keyword_record(ctx.svc, ctx.user(), id); });
}

// The body is read here only to pull out a bid, and only for action updateBid. For any other
// action `bid` stays empty, and the same value is passed for every item.
Outcome bulk_keywords(RequestContext& ctx) {
    std::optional<std::int64_t> bid;
    {
        auto body = TAVRIN_TRY(parse_json_object(ctx.req));
        if (body.value("action", "") == "updateBid") {
            Json payload = body.value("payload", Json::object());
            if (!payload.is_object() || !payload.contains("bid"))
                return unprocessable("payload.bid is required");
            auto b =
                TAVRIN_TRY(money_field(payload["bid"], "payload.bid", 20'000, 1000 * k_micros));
            bid = b;
        }
    }
    return run_bulk(
        ctx, {"pause", "resume", "archive", "updateBid"}, "keywords/bulk",
        [&](const std::string& id_text, const std::string& action, const Json&,
            std::optional<std::string> expected, const std::optional<std::string>& key) {
            // An id that does not parse as a keyword public id becomes a failed 404 item without
            // touching the store. Other items go on to change_child.
            auto id = parse_public_id(EntityKind::keyword, id_text);
            if (!id) return ItemOutcome{id_text, "failed", false, "no keyword " + id_text, 404};
            return change_child(ctx.svc, ctx.user(), {EntityKind::keyword, "keywords", *id}, action,
                                bid, std::move(expected), "bulk", key);
        });
}

// DELETE handler; archive_child gets the same org-scoped loader as the PATCH route.
Outcome archive_one(RequestContext& ctx) {
    return archive_child(ctx, EntityKind::keyword, "keywords",
                         [&](std::int64_t id) { return keyword_record(ctx.svc, ctx.user(), id); });
}

}  // namespace

// Exported entry point so other files load a keyword under the same org restriction.
Result<Json> load_keyword(App& a, const Principal& who, std::int64_t id) {
    return keyword_record(a, who, id);
}

// Listing lists both the read and manage scopes. Bulk and PATCH list only manage, and DELETE lists
// its own delete scope. The `([^/]+)` group captures the keyword's public id.
void register_keyword_routes(Router& r) {
    r.get("/ads/keywords", Access::signed_in, list_keywords,
          Scopes{"ads:campaign:read", "ads:campaign:manage"});
    r.post("/ads/keywords/bulk", Access::signed_in, bulk_keywords, Scopes{"ads:campaign:manage"});
    r.patch("/ads/keywords/([^/]+)", Access::signed_in, update_keyword,
            Scopes{"ads:campaign:manage"});
    r.del("/ads/keywords/([^/]+)", Access::signed_in, archive_one, Scopes{"ads:campaign:delete"});
}

}  // namespace sandbox
