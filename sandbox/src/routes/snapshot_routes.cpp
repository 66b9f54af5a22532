// Configuration snapshots: saving one campaign's synced configuration, comparing it with the
// current one, restoring chosen fields against a version with a request key, and the history of
// restores with the read-only reconciliation of those whose outcome Amazon did not confirm.
#include <algorithm>
#include <mutex>
#include <set>

#include "sandbox/accounts.hpp"
#include "sandbox/ad_changes.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/audit.hpp"
#include "sandbox/snapshots.hpp"

namespace sandbox {
namespace {

// Limits handed to required_string and optional_string for snapshotName and notes.
constexpr std::size_t k_max_name = 200;
constexpr std::size_t k_max_notes = 2000;
// Public ids take the form "snap-<n>" and "rst-<n>". parse_text_id accepts only the prefix it is
// given, so a restore id used where a snapshot id is expected is not found.
constexpr const char* k_snapshot_prefix = "snap";
constexpr const char* k_restore_prefix = "rst";

// k_read names the create and manage scopes alongside read, so the read routes list every snapshot
// scope.
const Scopes k_read = {"ads:snapshot:read", "ads:snapshot:create", "ads:snapshot:manage"};
const Scopes k_create = {"ads:snapshot:create"};
const Scopes k_manage = {"ads:snapshot:manage"};

// A restore reads the version, writes the fields and records the outcome as one step.
std::mutex& restore_mutex() {
    // The function-local static is built once, on first use, and run_restore and reconcile_restore
    // share it. A restore and a reconciliation therefore never interleave within this process.
    static std::mutex m;
    return m;
}

// For example, public_text("snap", 42) gives "snap-42".
std::string public_text(const char* prefix, std::int64_t id) {
    return std::string(prefix) + "-" + std::to_string(id);
}

// Accepts the prefix, a dash, then 1 to 18 decimal digits. Eighteen digits stay below the int64
// maximum, so the loop cannot overflow. For example, "snap-42" gives 42 and "snap-007" gives 7,
// while "snap-", "snap-4a" and "rst-1" (under the "snap" prefix) give nullopt.
std::optional<std::int64_t> parse_text_id(const char* prefix, const std::string& text) {
    const std::string head = std::string(prefix) + "-";
    if (text.rfind(head, 0) != 0 || text.size() == head.size() || text.size() > head.size() + 18)
        return std::nullopt;
    std::int64_t id = 0;
    for (std::size_t i = head.size(); i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        id = id * 10 + (text[i] - '0');
    }
    return id;
}

// Checked inside the handler, on top of the route's k_manage scope. Restore and reconcile both
// call it before reading the body.
Result<void> need_campaign_manage(const Principal& who) {
    if (!who.has("ads:campaign:manage"))
        return forbidden("restoring a snapshot needs the ads:campaign:manage permission");
    return success();
}

// account_json serves here only to check that the account belongs to the caller's organization,
// and its error is passed on unchanged. The raw query text is what gets returned.
Result<std::string> account_query(RequestContext& ctx) {
    auto account = query(ctx.req, "accountId");
    if (!account || account->empty()) return bad_request("accountId is required");
    TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, *account));
    return *account;
}

// One ad_snapshots row joined with its creator's display name; each optional member mirrors a
// nullable column.
struct Snapshot {
    std::int64_t id = 0;
    std::string account_id;
    std::optional<std::int64_t> campaign_id;
    std::string name;
    std::optional<std::string> kind;
    std::optional<std::string> notes;
    std::optional<std::string> created_by;
    std::int64_t created_at = 0;
    std::optional<std::int64_t> source_updated_at;
    Json configuration;

    // The configuration is nested under snapshotData. Absent optional members are left out of the
    // JSON rather than sent as null.
    Json to_json() const {
        Json data{{"configuration", configuration}};
        if (source_updated_at) data["sourceUpdatedAt"] = iso8601(*source_updated_at);
        Json j{{"id", public_text(k_snapshot_prefix, id)},
               {"snapshotName", name},
               {"accountId", account_id},
               {"createdAt", iso8601(created_at)},
               {"snapshotData", std::move(data)}};
        if (kind) j["snapshotKind"] = *kind;
        if (campaign_id) j["relatedCampaignId"] = public_id(EntityKind::campaign, *campaign_id);
        if (notes) j["notes"] = *notes;
        if (created_by) j["createdBy"] = *created_by;
        return j;
    }
};

// The trailing space lets a WHERE clause be appended directly. The column order must match the
// indexes read in snapshot_of. The LEFT JOIN keeps snapshots whose user row is gone, which leaves
// createdBy out.
constexpr const char* k_snapshot_columns =
    "SELECT s.id, s.account_id, s.campaign_id, s.name, s.kind, s.notes, u.display_name, "
    "s.created_at, s.source_updated_at, s.configuration FROM ad_snapshots s LEFT JOIN users u ON "
    "u.id = s.user_id ";

Snapshot snapshot_of(const Row& r) {
    Snapshot s;
    s.id = r.integer(0);
    s.account_id = r.text(1);
    if (!r.is_null(2)) s.campaign_id = r.integer(2);
    s.name = r.text(3);
    s.kind = r.optional_text(4);
    s.notes = r.optional_text(5);
    s.created_by = r.optional_text(6);
    s.created_at = r.integer(7);
    if (!r.is_null(8)) s.source_updated_at = r.integer(8);
    // With exceptions turned off, text that does not parse yields a discarded value instead of
    // throwing. That value fails is_object(), so current_of rejects the snapshot.
    s.configuration = Json::parse(r.text(9), nullptr, false);
    return s;
}

// A malformed id and an unknown id give the same not_found. The org_id condition keeps other
// organizations' snapshots out.
Result<Snapshot> load_snapshot(RequestContext& ctx, const std::string& text) {
    auto id = parse_text_id(k_snapshot_prefix, text);
    if (!id) return not_found("no snapshot " + text);
    auto found = TAVRIN_TRY(ctx.svc.db->first<Snapshot>(
        std::string(k_snapshot_columns) + "WHERE s.id = ? AND s.org_id = ?",
        {*id, ctx.user().org_id}, snapshot_of));
    if (!found) return not_found("no snapshot " + text);
    return *found;
}

// Only a snapshot of one campaign's configuration can be compared and restored.
Result<CampaignConfiguration> current_of(RequestContext& ctx, const Snapshot& snapshot) {
    if (snapshot.kind.value_or("") != "campaign" || !snapshot.campaign_id ||
        !snapshot.configuration.is_object()) {
        return unprocessable("the snapshot " + public_text(k_snapshot_prefix, snapshot.id) +
                             " does not hold a single campaign's configuration");
    }
    auto current =
        TAVRIN_TRY(campaign_configuration(ctx.svc, ctx.user().org_id, *snapshot.campaign_id));
    if (!current) {
        return not_found("the campaign " + public_id(EntityKind::campaign, *snapshot.campaign_id) +
                         " no longer exists");
    }
    return *current;
}

// Newest first, by id.
Outcome list_snapshots(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_query(ctx));
    Json out = Json::array();
    TAVRIN_TRY(ctx.svc.db->each(std::string(k_snapshot_columns) +
                                    "WHERE s.org_id = ? AND s.account_id = ? ORDER BY s.id DESC",
                                {ctx.user().org_id, account},
                                [&](const Row& r) { out.push_back(snapshot_of(r).to_json()); }));
    return Reply::of(std::move(out));
}

Outcome create_snapshot(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto name = TAVRIN_TRY(required_string(body, "snapshotName", k_max_name));
    // A name made only of spaces, tabs or line breaks is rejected. Notes of that kind are dropped
    // and stored as NULL through nullable.
    if (name.find_first_not_of(" \t\r\n") == std::string::npos)
        return unprocessable("snapshotName must not be blank");
    auto account = TAVRIN_TRY(required_string(body, "accountId", 128));
    auto campaign_text = TAVRIN_TRY(required_string(body, "campaignId", 64));
    auto notes = TAVRIN_TRY(optional_string(body, "notes", k_max_notes));
    if (notes && notes->find_first_not_of(" \t\r\n") == std::string::npos) notes.reset();
    TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, account));
    auto campaign_id = parse_public_id(EntityKind::campaign, campaign_text);
    if (!campaign_id) return not_found("no campaign " + campaign_text);

    // held lives until the function returns. Whatever hold() guards therefore covers the
    // configuration read, the insert and the last_insert_rowid query.
    auto held = ctx.svc.db->hold();
    auto config = TAVRIN_TRY(campaign_configuration(ctx.svc, ctx.user().org_id, *campaign_id));
    // A campaign that sits in another account of the same organization gets the same not_found as
    // a missing one.
    if (!config || config->account_id != account)
        return not_found("no campaign " + campaign_text + " in the account " + account);
    const Principal& who = ctx.user();
    TAVRIN_TRY(ctx.svc.db->execute(
        "INSERT INTO ad_snapshots (org_id, account_id, campaign_id, name, kind, notes, user_id, "
        "created_at, source_updated_at, configuration) VALUES (?, ?, ?, ?, 'campaign', ?, ?, ?, "
        "?, ?)",
        {who.org_id, account, *campaign_id, name, nullable(notes), who.user_id, ctx.svc.now_ms(),
         config->synced_at_ms, config->fields.dump()}));
    std::int64_t id = TAVRIN_TRY(ctx.svc.db->scalar("SELECT last_insert_rowid()"));
    audit(ctx.svc, &who, "ads.snapshot.create", public_text(k_snapshot_prefix, id),
          {{"campaignId", campaign_text}});
    // Re-reads the saved row so the reply carries the creator's display name and the same shape as
    // the listing.
    auto saved = TAVRIN_TRY(load_snapshot(ctx, public_text(k_snapshot_prefix, id)));
    return Reply::of(saved.to_json(), 201);
}

Json campaign_name_of(const CampaignConfiguration& config) {
    // Gives null when the configuration has no campaignName.
    return config.fields.value("campaignName", Json());
}

Outcome preview_snapshot(RequestContext& ctx) {
    auto snapshot = TAVRIN_TRY(load_snapshot(ctx, ctx.param(1)));
    auto current = TAVRIN_TRY(current_of(ctx, snapshot));
    Json rows = Json::array();
    // The expectedVersion returned here is the value restore_snapshot requires back before it
    // writes anything.
    for (const auto& row : compare_configuration(snapshot.configuration, current))
        rows.push_back(row.to_json());
    return Reply::of({{"snapshotId", public_text(k_snapshot_prefix, snapshot.id)},
                      {"campaignId", public_id(EntityKind::campaign, current.campaign_id)},
                      {"campaignName", campaign_name_of(current)},
                      {"expectedVersion", configuration_version(current)},
                      {"rows", std::move(rows)}});
}

// Requires a non-empty array of strings, each at most 64 bytes, and keeps the caller's order. For
// example, ["budget", "budget"] is rejected as named twice, and [] or a missing key is rejected
// outright.
Result<std::vector<std::string>> chosen_fields(const Json& body) {
    auto it = body.find("fields");
    if (it == body.end() || !it->is_array() || it->empty())
        return unprocessable("fields must name at least one field to restore");
    std::vector<std::string> fields;
    std::set<std::string> seen;
    for (const Json& f : *it) {
        if (!f.is_string() || f.get<std::string>().size() > 64)
            return unprocessable("fields must hold field names");
        if (!seen.insert(f.get<std::string>()).second)
            return unprocessable("the field " + f.get<std::string>() + " is named twice");
        fields.push_back(f.get<std::string>());
    }
    return fields;
}

// Runs under restore_mutex in this order: re-read the current configuration, compare versions,
// validate every chosen field, restore, record history, then audit. Any check that fails returns
// before restore_fields is called, so a rejected request writes nothing.
Outcome run_restore(RequestContext& ctx, const Snapshot& snapshot,
                    const std::vector<std::string>& fields, const std::string& expected,
                    const std::optional<std::string>& key) {
    std::lock_guard lock(restore_mutex());
    auto current = TAVRIN_TRY(current_of(ctx, snapshot));
    const std::string version = configuration_version(current);
    // A mismatch means the campaign changed after the preview, so the comparison the caller saw no
    // longer holds.
    if (version != expected) {
        return conflict("The campaign configuration changed since it was compared (version " +
                        expected + ", now " + version + "); preview again before restoring.");
    }
    auto rows = compare_configuration(snapshot.configuration, current);
    // target collects the snapshot's value for each chosen field. It is stored with the history
    // row, and reconcile_restore later compares it with the campaign.
    Json target = Json::object();
    for (const std::string& field : fields) {
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const ComparedField& r) { return r.field == field; });
        if (row == rows.end()) return unprocessable("there is no field " + field + " to restore");
        if (!row->restorable)
            return unprocessable("the field " + field + " cannot be restored: " + row->reason);
        if (!row->changed)
            return unprocessable("the field " + field + " already has the snapshot's value");
        target[field] = row->saved;
    }
    const Principal& who = ctx.user();
    auto outcomes = restore_fields(ctx.svc, who, current, snapshot.configuration, fields, key);
    Json items = Json::array();
    Json pushed = Json::array();
    Json local_only = Json::array();
    // items keeps every outcome. Only confirmed outcomes are sorted into pushed or local_only,
    // according to platform_confirmed.
    for (const auto& o : outcomes) {
        items.push_back(o.to_json());
        if (o.status != "confirmed") continue;
        (o.platform_confirmed ? pushed : local_only).push_back(o.field);
    }
    // reconcile_restore accepts only the statuses "pending" and "unknown" from here.
    const std::string status = restore_status(outcomes);
    // The id comes back with the insert, not from last_insert_rowid() of a shared connection.
    std::int64_t history_id = TAVRIN_TRY(ctx.svc.db->scalar(
        "INSERT INTO ad_snapshot_restores (org_id, account_id, snapshot_id, campaign_id, user_id, "
        "performed_at, status, pushed_fields, local_only_fields, target) VALUES (?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?) RETURNING id",
        {who.org_id, current.account_id, snapshot.id, current.campaign_id, who.user_id,
         ctx.svc.now_ms(), status, pushed.dump(), local_only.dump(), target.dump()}));
    audit(ctx.svc, &who, "ads.snapshot.restore", public_text(k_snapshot_prefix, snapshot.id),
          {{"fields", fields}, {"status", status}});
    return Reply::of({{"historyId", public_text(k_restore_prefix, history_id)},
                      {"status", status},
                      {"items", std::move(items)}});
}

// Checks run in this order: permission, body, then confirmed, which must be literally true (a
// missing value or false is rejected). Then come fields, expectedVersion and a required
// requestKey. The snapshot is loaded before the key is consulted, so an unknown snapshot fails
// whatever the key.
Outcome restore_snapshot(RequestContext& ctx) {
    TAVRIN_TRY(need_campaign_manage(ctx.user()));
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto confirmed = TAVRIN_TRY(optional_bool(body, "confirmed"));
    if (!confirmed || !*confirmed)
        return unprocessable("the restore must be confirmed (confirmed: true)");
    auto fields = TAVRIN_TRY(chosen_fields(body));
    auto expected = TAVRIN_TRY(required_string(body, "expectedVersion", 64));
    auto key = TAVRIN_TRY(request_key_of(ctx.req, body));
    if (!key) return unprocessable("requestKey is required");
    auto snapshot = TAVRIN_TRY(load_snapshot(ctx, ctx.param(1)));
    // A repeated key answers the first outcome, whatever has changed since.
    return once_per_request_key(
        ctx.svc, ctx.user(), key, "restoreSnapshot " + ctx.param(1),
        [&]() -> Outcome { return run_restore(ctx, snapshot, fields, expected, key); });
}

// One ad_snapshot_restores row. snapshot_id is optional because the column may be null. target is
// never part of to_json and is read only by reconcile_restore.
struct RestoreEntry {
    std::int64_t id = 0;
    std::optional<std::int64_t> snapshot_id;
    std::int64_t campaign_id = 0;
    std::optional<std::string> performed_by;
    std::int64_t performed_at = 0;
    std::string status;
    Json pushed;
    Json local_only;
    Json target;

    Json to_json() const {
        Json after{{"status", status}, {"pushedFields", pushed}, {"localOnlyFields", local_only}};
        // A null snapshot column gives afterData.snapshotId as JSON null.
        after["snapshotId"] =
            snapshot_id ? Json(public_text(k_snapshot_prefix, *snapshot_id)) : Json();
        Json j{{"id", public_text(k_restore_prefix, id)},
               {"performedAt", iso8601(performed_at)},
               {"entityId", public_id(EntityKind::campaign, campaign_id)},
               {"afterData", std::move(after)}};
        if (performed_by) j["performedBy"] = *performed_by;
        return j;
    }
};

// The column order must match the indexes read in restore_entry_of.
constexpr const char* k_restore_columns =
    "SELECT r.id, r.snapshot_id, r.campaign_id, u.display_name, r.performed_at, r.status, "
    "r.pushed_fields, r.local_only_fields, r.target FROM ad_snapshot_restores r LEFT JOIN users u "
    "ON u.id = r.user_id ";

RestoreEntry restore_entry_of(const Row& r) {
    RestoreEntry e;
    e.id = r.integer(0);
    if (!r.is_null(1)) e.snapshot_id = r.integer(1);
    e.campaign_id = r.integer(2);
    e.performed_by = r.optional_text(3);
    e.performed_at = r.integer(4);
    e.status = r.text(5);
    // Unparseable JSON becomes a discarded value. A discarded target fails is_object(), so
    // reconciling that entry ends as reconciled_different.
    e.pushed = Json::parse(r.text(6), nullptr, false);
    e.local_only = Json::parse(r.text(7), nullptr, false);
    e.target = Json::parse(r.text(8), nullptr, false);
    return e;
}

// Newest first, by id, for one account of the caller's organization.
Outcome list_history(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_query(ctx));
    Json out = Json::array();
    TAVRIN_TRY(ctx.svc.db->each(std::string(k_restore_columns) +
                                    "WHERE r.org_id = ? AND r.account_id = ? ORDER BY r.id DESC",
                                {ctx.user().org_id, account}, [&](const Row& r) {
                                    out.push_back(restore_entry_of(r).to_json());
                                }));
    return Reply::of(std::move(out));
}

// Reads the campaign as Amazon holds it now and records whether it carries the restore's values;
// it changes nothing on the platform.
Outcome reconcile_restore(RequestContext& ctx) {
    TAVRIN_TRY(need_campaign_manage(ctx.user()));
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto confirmed = TAVRIN_TRY(optional_bool(body, "confirmed"));
    if (!confirmed || !*confirmed)
        return unprocessable("the reconciliation must be confirmed (confirmed: true)");
    auto snapshot_id = parse_text_id(k_snapshot_prefix, ctx.param(1));
    auto id = parse_text_id(k_restore_prefix, ctx.param(2));
    // A malformed snapshot id or restore id gives the same not_found as an unknown one.
    if (!snapshot_id || !id) return not_found("no restore " + ctx.param(2));

    // The lock is taken before the read, so the status check and the update below cannot
    // interleave with a restore or another reconciliation in this process.
    std::lock_guard lock(restore_mutex());
    auto entry = TAVRIN_TRY(ctx.svc.db->first<RestoreEntry>(
        std::string(k_restore_columns) + "WHERE r.id = ? AND r.snapshot_id = ? AND r.org_id = ?",
        {*id, *snapshot_id, ctx.user().org_id}, restore_entry_of));
    if (!entry) return not_found("no restore " + ctx.param(2) + " of the snapshot " + ctx.param(1));
    // An entry already reconciled gets a conflict, so repeating the call changes nothing.
    if (entry->status != "pending" && entry->status != "unknown") {
        return conflict("the restore " + ctx.param(2) + " is already settled (" + entry->status +
                        "); there is nothing to reconcile");
    }
    auto current =
        TAVRIN_TRY(campaign_configuration(ctx.svc, ctx.user().org_id, entry->campaign_id));
    if (!current) {
        return not_found("the campaign " + public_id(EntityKind::campaign, entry->campaign_id) +
                         " no longer exists");
    }
    // An empty or non-object target never matches. For example, a target of {"budget": 50} matches
    // a current budget of 50. A field missing from the current configuration reads as null and
    // does not match 50.
    bool matches = entry->target.is_object() && !entry->target.empty();
    if (matches) {
        for (const auto& [field, value] : entry->target.items())
            matches = matches && current->fields.value(field, Json()) == value;
    }
    entry->status = matches ? "reconciled_match" : "reconciled_different";
    TAVRIN_TRY(ctx.svc.db->execute(
        "UPDATE ad_snapshot_restores SET status = ?, reconciled_at = ? WHERE id = ?",
        {entry->status, ctx.svc.now_ms(), entry->id}));
    audit(ctx.svc, &ctx.user(), "ads.snapshot.reconcile", ctx.param(2),
          {{"status", entry->status}});
    return Reply::of(entry->to_json());
}

}  // namespace

void register_snapshot_routes(Router& r) {
    r.get("/ads/snapshots", Access::signed_in, list_snapshots, k_read);
    r.post("/ads/snapshots", Access::signed_in, create_snapshot, k_create);
    r.get("/ads/snapshots/history", Access::signed_in, list_history, k_read);
    // In the handlers, param(1) is the snapshot id and param(2) the restore id, taken from the
    // k_segment captures.
    const std::string one = std::string("/ads/snapshots/") + k_segment;
    r.get(one + "/preview", Access::signed_in, preview_snapshot, k_read);
    r.post(one + "/restore", Access::signed_in, restore_snapshot, k_manage);
    r.post(one + "/restores/" + k_segment + "/reconcile", Access::signed_in, reconcile_restore,
           k_manage);
}

}  // namespace sandbox
