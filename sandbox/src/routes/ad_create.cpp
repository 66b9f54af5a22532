// Creation of child records: where a new record goes, the values Amazon accepts, and the change
// record each creation leaves. A request key makes at most one record.
#include <random>

#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

// Holds the parent's ids and ad type, plus the two states used to refuse adding under an archived
// parent.
struct ParentRow {
    ChildParent parent;
    std::string group_state;
    std::string campaign_state;
};

// The column order matches both SELECTs in child_parent. Column 2 is NULL for a campaign parent,
// so ad_group_id stays unset.
ParentRow map_parent(const Row& r) {
    ParentRow p;
    p.parent.account_id = r.text(0);
    p.parent.campaign_id = r.integer(1);
    if (!r.is_null(2)) p.parent.ad_group_id = r.integer(2);
    p.parent.type = static_cast<AdType>(r.integer(3));
    p.group_state = r.text(4);
    p.campaign_state = r.text(5);
    return p;
}

// The not-found message names a campaign or an ad group according to kind.
Result<std::int64_t> parent_id(const Json& body, const char* field, EntityKind kind) {
    auto text = TAVRIN_TRY(required_string(body, field, 64));
    auto id = parse_public_id(kind, text);
    if (!id)
        return not_found("no " +
                         std::string(kind == EntityKind::campaign ? "campaign" : "ad group") + " " +
                         text);
    return *id;
}

}  // namespace

// Both lookups join ad_accounts on the caller's org_id, so a parent in another organisation gives
// the same 404 as a missing one. For a campaign parent, the SELECT reads c.state twice, so
// group_state equals the campaign state.
Result<ChildParent> child_parent(RequestContext& ctx, const Json& body, ParentKind kind) {
    std::optional<ParentRow> found;
    std::string named;
    if (kind == ParentKind::campaign) {
        auto id = TAVRIN_TRY(parent_id(body, "campaignId", EntityKind::campaign));
        named = public_id(EntityKind::campaign, id);
        auto row = TAVRIN_TRY(ctx.svc.db->first<ParentRow>(
            "SELECT c.account_id, c.id, NULL, c.ad_type, c.state, c.state FROM ad_campaigns c "
            "JOIN ad_accounts a ON a.id = c.account_id WHERE c.id = ? AND a.org_id = ?",
            {id, ctx.user().org_id}, map_parent));
        found = std::move(row);
        if (!found) return not_found("no campaign " + named);
    } else {
        auto id = TAVRIN_TRY(parent_id(body, "adGroupId", EntityKind::ad_group));
        named = public_id(EntityKind::ad_group, id);
        auto row = TAVRIN_TRY(ctx.svc.db->first<ParentRow>(
            "SELECT g.account_id, g.campaign_id, g.id, c.ad_type, g.state, c.state FROM ad_groups "
            "g JOIN ad_campaigns c ON c.id = g.campaign_id JOIN ad_accounts a ON a.id = "
            "g.account_id WHERE g.id = ? AND a.org_id = ?",
            {id, ctx.user().org_id}, map_parent));
        found = std::move(row);
        if (!found) return not_found("no ad group " + named);
    }
    // An archived campaign or group is a 409 conflict rather than a validation error.
    if (found->campaign_state == "archived" || found->group_state == "archived") {
        return conflict("the " +
                        std::string(kind == ParentKind::campaign ? "campaign " : "ad group ") +
                        named + " is archived; nothing can be added to it");
    }
    // campaignType is an optional cross-check. If it is absent or empty the check is skipped; if
    // sent, it must parse and match the parent's stored type.
    auto type = TAVRIN_TRY(optional_string(body, "campaignType", 32));
    if (type && !type->empty()) {
        auto given = parse_ad_type(*type);
        if (!given)
            return unprocessable(
                "campaignType must be sponsoredProducts, sponsoredBrands or sponsoredDisplay");
        if (*given != found->parent.type) {
            return unprocessable("campaignType " + *type + " does not match " + named + ", a " +
                                 std::string(ad_type_name(found->parent.type)) + " campaign");
        }
    }
    return found->parent;
}

// An absent or JSON-null bid gives an empty optional. Otherwise it is checked with the same bounds
// that updates use.
Result<std::optional<std::int64_t>> create_bid(const Json& body, const char* field) {
    if (!body.contains(field) || body[field].is_null()) return std::optional<std::int64_t>{};
    auto micros = TAVRIN_TRY(money_field(body[field], field, 20'000, 1000 * k_micros));
    return std::optional<std::int64_t>{micros};
}

// An absent or empty state takes the fallback. Only enabled or paused may be given, so a record
// cannot be created archived.
Result<std::string> create_state(const Json& body, const char* fallback) {
    auto state = TAVRIN_TRY(optional_string(body, "state", 16));
    if (!state || state->empty()) return std::string(fallback);
    if (*state != "enabled" && *state != "paused")
        return unprocessable("state must be enabled or paused");
    return *state;
}

// Returns the field trimmed of spaces, tabs and line breaks, so "  Shoes \n" becomes "Shoes". A
// value made only of whitespace is refused as empty.
Result<std::string> required_text(const Json& body, const char* field, std::size_t max_length) {
    auto text = TAVRIN_TRY(required_string(body, field, max_length));
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return unprocessable(std::string(field) + " must not be empty");
    auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Builds a 15-digit decimal string whose first digit is 1–9, so it never starts with 0. The engine
// is thread_local and seeded once per thread from std::random_device.
std::string platform_digits() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string out(1, static_cast<char>('1' + random() % 9));
    for (int i = 1; i < 15; ++i) out.push_back(static_cast<char>('0' + random() % 10));
    return out;
}

Outcome create_child(RequestContext& ctx, const CreateSpec& spec) {
    auto key = TAVRIN_TRY(request_key_of(ctx.req, spec.body));
    std::string family(entity_family(spec.kind));
    // Everything inside the lambda runs through once_per_request_key under "create " plus the
    // family name.
    return once_per_request_key(ctx.svc, ctx.user(), key, "create " + family, [&]() -> Outcome {
        std::int64_t id = 0;
        {
            // The record insert and its ad_changes row are written in one transaction, and commit
            // is reached only after both succeed. The row has before '{}', spec.after as after,
            // outcome 'succeeded' and platform_confirmed 1.
            Database::Transaction tx(*ctx.svc.db);
            id = TAVRIN_TRY(spec.insert());
            std::string public_name = public_id(spec.kind, id);
            TAVRIN_TRY(ctx.svc.db->execute(
                "INSERT INTO ad_changes (at, org_id, user_id, account_id, entity_kind, "
                "entity_id, action, before, after, source, outcome, platform_confirmed, "
                "request_key) VALUES (?, ?, ?, ?, ?, ?, 'create', '{}', ?, 'api', "
                "'succeeded', 1, ?)",
                {ctx.svc.now_ms(), ctx.user().org_id, ctx.user().user_id, spec.account_id, family,
                 public_name, spec.after.dump(), nullable(key)}));
            TAVRIN_TRY(tx.commit());
        }
        // The inner block has ended by now, so the record is loaded after the transaction is
        // committed.
        auto record = TAVRIN_TRY(spec.load(id));
        record["outcome"] =
            ItemOutcome{public_id(spec.kind, id), "succeeded", true, "", 201}.to_json();
        return Reply::of(std::move(record), 201);
    });
}

}  // namespace sandbox
