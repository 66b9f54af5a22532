// The operation log: the recorded changes of advertising records, newest first, with who made
// them, from where, and the values before and after.
#include <array>

#include "sandbox/accounts.hpp"
#include "sandbox/routes.hpp"

namespace sandbox {
namespace {

struct KindName {
    const char* stored;  // the record family the change machinery writes
    const char* shown;
};

// The six entries are the only kinds an entityKind filter accepts. A stored kind that is not in
// the table still shows in the log, under its stored name.
constexpr std::array<KindName, 6> k_kinds = {{{"cmp", "campaign"},
                                              {"adg", "ad_group"},
                                              {"kw", "keyword"},
                                              {"tgt", "product_target"},
                                              {"ad", "product_ad"},
                                              {"pf", "portfolio"}}};

// Linear lookup by stored family. For example "adg" gives "ad_group", while an unlisted value such
// as "xyz" comes back unchanged instead of being rejected.
std::string shown_kind(const std::string& stored) {
    for (const auto& k : k_kinds) {
        if (stored == k.stored) return k.shown;
    }
    return stored;
}

// Callers name kinds as the log shows them; the stored family is accepted too.
std::optional<std::string> stored_kind(const std::string& name) {
    for (const auto& k : k_kinds) {
        // Matching k.stored as well means "ad_group" and "adg" both filter on the stored "adg".
        if (name == k.shown || name == k.stored) return std::string(k.stored);
    }
    return std::nullopt;
}

// A change a person sent through the API (one by one or in bulk) is a manual one; automation and
// AI executions carry their own source; an empty source was not recorded.
std::optional<std::string> shown_source(const std::string& stored) {
    if (stored.empty()) return std::nullopt;
    if (stored == "api" || stored == "bulk") return std::string("manual");
    return stored;
}

// Only a success that the platform has not confirmed is rewritten, to "unconfirmed". Every other
// outcome, failures included, passes through whatever the confirmation flag says.
std::string shown_result(const std::string& outcome, bool confirmed) {
    if (outcome == "succeeded" && !confirmed) return "unconfirmed";
    return outcome;
}

// Gives three results. An absent or empty parameter gives an empty optional, meaning no filter. A
// value longer than max_length gives a 400; for example, a 129-character accountId fails the 128
// limit. Otherwise the value is returned.
Result<std::optional<std::string>> non_empty_query(const httplib::Request& req, const char* name,
                                                   std::size_t max_length) {
    auto value = query(req, name);
    if (!value || value->empty()) return std::optional<std::string>();
    if (value->size() > max_length) {
        return bad_request(std::string(name) + " must be at most " + std::to_string(max_length) +
                           " characters");
    }
    return value;
}

Outcome list_audit_log(RequestContext& ctx) {
    // Every filter is optional. Each one left empty is bound as NULL, so its "?n IS NULL OR"
    // clause in the query matches every row.
    auto account_id = TAVRIN_TRY(non_empty_query(ctx.req, "accountId", 128));
    auto entity_id = TAVRIN_TRY(non_empty_query(ctx.req, "entityId", 128));
    auto kind_name = TAVRIN_TRY(non_empty_query(ctx.req, "entityKind", 64));
    auto target_kind = TAVRIN_TRY(non_empty_query(ctx.req, "targetKind", 64));
    // query_integer keeps limit between 1 and 500. When limit is absent the query falls back to
    // 200 rows.
    auto limit = TAVRIN_TRY(query_integer(ctx.req, "limit", 1, 500));
    std::optional<std::string> kind;
    if (kind_name) {
        kind = stored_kind(*kind_name);
        if (!kind) {
            return bad_request(
                "entityKind must be one of campaign, ad_group, keyword, product_target, "
                "product_ad, portfolio");
        }
    }
    // An accountId is checked against the caller's organisation before any row is read, and that
    // error is returned as it stands. Without one, the org_id condition alone scopes the rows.
    if (account_id) {
        TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, *account_id));
    }
    Json out = Json::array();
    // The LEFT JOIN keeps changes whose user row is missing, and those get no performedBy. The
    // targetKind filter looks at both the after and the before JSON, so a change whose after is
    // NULL still matches on its before data. c.id DESC orders changes that share a timestamp.
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT c.id, c.at, c.account_id, c.entity_kind, c.entity_id, c.action, c.before, "
        "c.after, c.source, c.outcome, c.platform_confirmed, u.display_name "
        "FROM ad_changes c LEFT JOIN users u ON u.id = c.user_id "
        "WHERE c.org_id = ?1 AND (?2 IS NULL OR c.account_id = ?2) "
        "AND (?3 IS NULL OR c.entity_kind = ?3) AND (?4 IS NULL OR c.entity_id = ?4) "
        "AND (?5 IS NULL OR json_extract(c.after, '$.targetKind') = ?5 "
        "OR json_extract(c.before, '$.targetKind') = ?5) "
        "ORDER BY c.at DESC, c.id DESC LIMIT ?6",
        {ctx.user().org_id, nullable(account_id), nullable(kind), nullable(entity_id),
         nullable(target_kind), limit.value_or(200)},
        [&](const Row& rw) {
            // The id is sent as a string. Json::parse is called with exceptions off, so before or
            // after text that is not JSON becomes a discarded value instead of failing the whole
            // listing.
            Json record{{"id", std::to_string(rw.integer(0))},
                        {"performedAt", iso8601(rw.integer(1))},
                        {"accountId", rw.text(2)},
                        {"entityKind", shown_kind(rw.text(3))},
                        {"entityId", rw.text(4)},
                        {"action", rw.text(5)},
                        {"beforeData", Json::parse(rw.text(6), nullptr, false)},
                        {"afterData", Json::parse(rw.text(7), nullptr, false)},
                        {"result", shown_result(rw.text(9), rw.integer(10) != 0)}};
            // A change with an empty source gets no source field. "api" and "bulk" both appear as
            // "manual".
            if (auto source = shown_source(rw.text(8))) record["source"] = *source;
            if (!rw.is_null(11)) record["performedBy"] = rw.text(11);
            out.push_back(std::move(record));
        }));
    return Reply::of(std::move(out));
}

const Scopes k_campaign_read = {"ads:campaign:read", "ads:campaign:manage"};

}  // namespace

void register_audit_log_routes(Router& r) {
    r.get("/ads/audit-log", Access::signed_in, list_audit_log, k_campaign_read);
}

}  // namespace sandbox
