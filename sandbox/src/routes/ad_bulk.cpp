// The bulk and single-change plumbing shared by every advertising family.
#include <algorithm>
#include <set>

#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

// run_bulk compares the size of the ids array against this cap. The error message there repeats
// 1000 as literal text, so the two must change together.
constexpr std::size_t k_max_bulk_ids = 1000;

// A rename, with the default bid when it is sent too; names are trimmed and hold 1 to 256
// characters.
Outcome rename_group(RequestContext& ctx, std::int64_t id, const Json& body,
                     const std::optional<std::string>& key,
                     const std::optional<std::string>& expected,
                     const std::function<Result<Json>(std::int64_t)>& load) {
    // The raw read accepts up to 4096 so that padded input still parses; the 256 limit below
    // applies only after trimming.
    auto raw = TAVRIN_TRY(required_string(body, "name", 4096));
    auto first = raw.find_first_not_of(" \t\r\n");
    // The length passed to substr is last + 1 - first, so "  ab " (first 2, last 3) gives "ab". An
    // all-whitespace value finds npos, becomes empty, and is refused below.
    std::string name = first == std::string::npos
                           ? ""
                           : raw.substr(first, raw.find_last_not_of(" \t\r\n") + 1 - first);
    if (name.empty() || name.size() > 256)
        return unprocessable("name must hold 1 to 256 characters");
    std::vector<std::pair<std::string, SqlValue>> columns = {{"name", name}};
    // defaultBid is optional here. When sent, it is checked with the same bounds as a bid-only
    // patch (20'000 micros up to 1000 × k_micros) and written in the same change as the name.
    if (body.contains("defaultBid")) {
        auto b = TAVRIN_TRY(money_field(body["defaultBid"], "defaultBid", 20'000, 1000 * k_micros));
        columns.emplace_back("default_bid_micros", b);
    }
    // once_per_request_key receives this text together with the request key, tying the key to a
    // rename of this particular group.
    std::string operation = "update " + public_id(EntityKind::ad_group, id);
    return once_per_request_key(ctx.svc, ctx.user(), key, operation, [&]() -> Outcome {
        ItemOutcome item =
            change_child_columns(ctx.svc, ctx.user(), {EntityKind::ad_group, "ad-groups", id},
                                 "update", columns, expected, "api", key);
        // A failed change becomes an error reply without reloading. Any other status reloads the
        // group so that the reply shows the stored values, with the item outcome and its HTTP
        // status attached.
        if (item.status == "failed") return fail(item.http_status, item.error);
        auto record = TAVRIN_TRY(load(id));
        record["outcome"] = item.to_json();
        return Reply::of(std::move(record), item.http_status);
    });
}

}  // namespace

// Bulk requests name at most 1000 records; each id is changed once, whatever its repeats.
Outcome run_bulk(RequestContext& ctx, const std::vector<std::string>& actions,
                 const std::string& operation, const BulkChange& change) {
    // Every check on ids, action and payload runs before once_per_request_key. An invalid request
    // is therefore refused as a whole, before any record is touched.
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    if (!body.contains("ids") || !body["ids"].is_array())
        return unprocessable("ids must be a list of ids");
    const Json& ids = body["ids"];
    if (ids.empty()) return unprocessable("ids must name at least one record");
    if (ids.size() > k_max_bulk_ids) return unprocessable("ids may name at most 1000 records");
    for (const auto& id : ids) {
        // A single non-string id, or one longer than 64 characters, anywhere in the list refuses
        // the whole request.
        if (!id.is_string() || id.get_ref<const std::string&>().size() > 64)
            return unprocessable("ids must be strings");
    }
    auto action = TAVRIN_TRY(required_string(body, "action", 32));
    // The error lists the allowed actions joined by ", ". For example, {"pause", "resume"} gives
    // "action must be one of pause, resume".
    if (std::find(actions.begin(), actions.end(), action) == actions.end()) {
        std::string list;
        for (const auto& a : actions) list += (list.empty() ? "" : ", ") + a;
        return unprocessable("action must be one of " + list);
    }
    // The payload defaults to an empty object and is handed unchanged to the change callback for
    // every id.
    Json payload = body.value("payload", Json::object());
    if (!payload.is_object()) return unprocessable("payload must be an object");
    Json versions = payload.value("expectedVersions", Json::object());
    if (!versions.is_object())
        return unprocessable("payload.expectedVersions must map ids to versions");
    auto key = TAVRIN_TRY(request_key_of(ctx.req, body));

    return once_per_request_key(ctx.svc, ctx.user(), key, operation, [&]() -> Outcome {
        Json items = Json::array();
        std::int64_t updated = 0, failed = 0, skipped = 0;
        // Only the first occurrence of an id is changed; later repeats become "skipped" items. For
        // ids ["a","b","a"], two changes run, the third item is skipped, and updated + failed +
        // skipped still equals the number of ids.
        std::set<std::string> seen;
        for (const auto& id_value : ids) {
            const std::string& id = id_value.get_ref<const std::string&>();
            ItemOutcome item;
            if (!seen.insert(id).second) {
                item = {id, "skipped", false, "listed more than once", 200};
            } else {
                std::optional<std::string> expected;
                if (versions.contains(id) && versions[id].is_string())
                    expected = versions[id].get<std::string>();
                item = change(id, action, payload, expected, key);
                // The id is overwritten with the text the caller sent, so each item reports the
                // caller's own id whatever the callback filled in.
                item.id = id;
            }
            if (item.status == "succeeded")
                ++updated;
            else if (item.status == "skipped")
                ++skipped;
            else
                ++failed;  // failed and unknown alike are not counted as done
            items.push_back(item.to_json());
        }
        // The counts and the per-id items go back in the order the ids were listed, with
        // Reply::of's default status.
        return Reply::of({{"updated", updated},
                          {"failed", failed},
                          {"skipped", skipped},
                          {"items", std::move(items)}});
    });
}

// Only one kind of change is made per request, in this precedence: name (ad groups only), then
// bid, then state. A body carrying both a bid and a state changes only the bid.
Outcome patch_child(RequestContext& ctx, EntityKind kind, const std::string& family,
                    const std::function<Result<Json>(std::int64_t)>& load) {
    auto id = parse_public_id(kind, ctx.param(1));
    if (!id) return not_found("no " + std::string(entity_family(kind)) + " " + ctx.param(1));
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto key = TAVRIN_TRY(request_key_of(ctx.req, body));
    auto expected = TAVRIN_TRY(optional_string(body, "expectedVersion", 64));
    std::string action;
    std::optional<std::int64_t> bid;
    // Ad groups carry their bid as defaultBid; the other kinds use bid.
    const char* bid_field = kind == EntityKind::ad_group ? "defaultBid" : "bid";
    // For product ads, a bid field is refused before any other field is looked at.
    if (kind == EntityKind::product_ad && body.contains(bid_field))
        return unprocessable("product ads carry no bid");
    if (body.contains("name")) {
        if (kind != EntityKind::ad_group) return unprocessable("only ad groups carry a name");
        // rename_group takes over entirely, including any defaultBid sent along with the name.
        return rename_group(ctx, *id, body, key, expected, load);
    }
    if (body.contains(bid_field)) {
        auto b = TAVRIN_TRY(money_field(body[bid_field], bid_field, 20'000, 1000 * k_micros));
        bid = b;
        action = "updateBid";
    } else if (body.contains("state")) {
        // The public state names map onto actions: enabled to resume, paused to pause, archived to
        // archive.
        auto state = TAVRIN_TRY(required_string(body, "state", 16));
        if (state == "enabled")
            action = "resume";
        else if (state == "paused")
            action = "pause";
        else if (state == "archived")
            action = "archive";
        else
            return unprocessable("state must be enabled, paused or archived");
    } else {
        return unprocessable(std::string("nothing to change: send ") + bid_field + " or state");
    }
    return once_per_request_key(
        ctx.svc, ctx.user(), key, action + " " + ctx.param(1), [&]() -> Outcome {
            ItemOutcome item = change_child(ctx.svc, ctx.user(), {kind, family, *id}, action, bid,
                                            expected, "api", key);
            if (item.status == "failed") return fail(item.http_status, item.error);
            auto record = TAVRIN_TRY(load(*id));
            record["outcome"] = item.to_json();
            return Reply::of(std::move(record), item.http_status);
        });
}

// There is no body here, so the request key comes only from the Idempotency-Key header. A present
// but empty header, or one longer than 128 characters, is refused.
Outcome archive_child(RequestContext& ctx, EntityKind kind, const std::string& family,
                      const std::function<Result<Json>(std::int64_t)>& load) {
    auto id = parse_public_id(kind, ctx.param(1));
    if (!id) return not_found("no " + std::string(entity_family(kind)) + " " + ctx.param(1));
    std::optional<std::string> key;
    if (ctx.req.has_header("Idempotency-Key")) key = ctx.req.get_header_value("Idempotency-Key");
    if (key && (key->empty() || key->size() > 128))
        return unprocessable("Idempotency-Key must hold 1 to 128 characters");
    return once_per_request_key(
        ctx.svc, ctx.user(), key, "archive " + ctx.param(1), [&]() -> Outcome {
            // Archiving passes no bid and no expected version, so no version check is requested
            // for this change.
            ItemOutcome item = change_child(ctx.svc, ctx.user(), {kind, family, *id}, "archive",
                                            std::nullopt, std::nullopt, "api", key);
            if (item.status == "failed") return fail(item.http_status, item.error);
            auto record = TAVRIN_TRY(load(*id));
            record["outcome"] = item.to_json();
            return Reply::of(std::move(record), item.http_status);
        });
}

}  // namespace sandbox
