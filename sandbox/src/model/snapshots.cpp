/*
 * Stores, compares and restores saved campaign configurations. campaign_configuration loads a
 * campaign's current fields for one organisation, and compare_configuration lines them up against
 * a saved JSON object field by field, recording why a field cannot be restored. restore_fields
 * writes the requested fields back: placement adjustments go through a separate placement record,
 * and every other field goes through apply_change with an expected version that advances after
 * each write. restore_status then folds the per-field outcomes into a single result.
 */
#include "sandbox/snapshots.hpp"

#include <array>
#include <utility>

#include "sandbox/ad_changes.hpp"
#include "sandbox/ads_model.hpp"
#include "sandbox/placements.hpp"

namespace sandbox {

// Snapshots keep the configuration as text together with the account and the creating user.
// Restores log which fields were pushed to the platform, which stayed local, and when the result
// was reconciled. Both tables are indexed by account and then id.
const char k_snapshot_schema[] = R"sql(
CREATE TABLE ad_snapshots (
  id INTEGER PRIMARY KEY,
  org_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  campaign_id INTEGER,
  name TEXT NOT NULL,
  kind TEXT,
  notes TEXT,
  user_id TEXT,
  created_at INTEGER NOT NULL,
  source_updated_at INTEGER,
  configuration TEXT NOT NULL
);
CREATE INDEX ad_snapshots_account ON ad_snapshots(account_id, id);
CREATE TABLE ad_snapshot_restores (
  id INTEGER PRIMARY KEY,
  org_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  snapshot_id INTEGER,
  campaign_id INTEGER NOT NULL,
  user_id TEXT,
  performed_at INTEGER NOT NULL,
  status TEXT NOT NULL,
  pushed_fields TEXT NOT NULL,
  local_only_fields TEXT NOT NULL,
  target TEXT NOT NULL,
  reconciled_at INTEGER
);
CREATE INDEX ad_snapshot_restores_account ON ad_snapshot_restores(account_id, id);
)sql";

namespace {

// The platform's own words, which the client translates.
constexpr const char* k_reason_unsupported = "平台更新接口暂不支持此字段";
// These reason texts go into ComparedField::reason unchanged.
constexpr const char* k_reason_archived = "活动已归档";
constexpr const char* k_reason_archive_restore = "归档状态不可恢复";

struct FieldSpec {
    const char* field;
    bool restorable;  // whether the platform update API takes it
};

// Every comparison returns its rows in this order; four of the fields are never restorable.
constexpr std::array<FieldSpec, 9> k_fields = {{
    {"campaignName", true},
    {"status", true},
    {"budgetAmount", true},
    {"budgetType", false},
    {"targetingType", false},
    {"startDate", false},
    {"endDate", false},
    {"biddingStrategy", true},
    {"placementBidding", true},
}};

// Checks run in priority order and the first match wins: an archived campaign blocks every field,
// then fields the update API does not take, then placements on a campaign without them, then a
// status change back to archived. An empty result means the field is restorable.
std::string reason_of(const FieldSpec& spec, const ComparedField& row,
                      const CampaignConfiguration& current) {
    if (current.archived) return k_reason_archived;
    if (!spec.restorable) return k_reason_unsupported;
    if (row.field == "placementBidding" && !current.has_placements) return k_reason_unsupported;
    if (row.field == "status" && row.changed && row.saved == "archived")
        return k_reason_archive_restore;
    return "";
}

// Succeeded and skipped items both count as confirmed and keep the item's own platform
// confirmation; unknown stays unknown, and any other status becomes failed with the item's error.
FieldOutcome from_item(const std::string& field, const ItemOutcome& item) {
    FieldOutcome out{field, "confirmed", item.platform_confirmed, ""};
    if (item.status == "succeeded" || item.status == "skipped") return out;
    out.status = item.status == "unknown" ? "unknown" : "failed";
    out.platform_confirmed = false;
    out.error = item.error;
    return out;
}

FieldOutcome failed_field(const std::string& field, std::string message) {
    return {field, "failed", false, std::move(message)};
}

// Placement adjustments are restored as one record of the whole configuration.
FieldOutcome restore_placements(App& a, const Principal& who, const CampaignConfiguration& current,
                                const Json& saved, const std::optional<std::string>& key) {
    const std::string field = "placementBidding";
    // The lock spans the version check and the record write, so placement writes that take the
    // same lock cannot slip in between them.
    std::lock_guard lock(placement_write_mutex());
    auto now = placement_configuration(a, current.campaign_id);
    if (!now) return failed_field(field, now.error().message);
    // placements_version was taken when the configuration was loaded for comparison, so any
    // placement change since then refuses the restore.
    if (now->version != current.placements_version) {
        return failed_field(field,
                            "the placement adjustments changed since they were compared; preview "
                            "again before restoring");
    }
    // A queued platform rule for campaigns, when present, decides the outcome; without one the
    // change counts as confirmed.
    auto rule = a.platform.take("campaigns");
    PlatformVerdict verdict = rule ? rule->verdict : PlatformVerdict::confirmed;
    if (verdict == PlatformVerdict::failed) {
        return failed_field(
            field, rule->message.empty() ? "Amazon Ads refused the change" : rule->message);
    }
    // Both unknown verdicts are reported as unknown, but only unknown_applied still writes a
    // record, marked unknown and not platform confirmed.
    bool unknown = verdict == PlatformVerdict::unknown_applied ||
                   verdict == PlatformVerdict::unknown_not_applied;
    // Amazon did not take a change it lost before applying; there is nothing to record.
    if (verdict != PlatformVerdict::unknown_not_applied) {
        PlacementRecord record;
        record.account_id = current.account_id;
        record.campaign_id = current.campaign_id;
        record.before = now->placements;
        record.after = saved;
        record.source = "snapshot";
        record.outcome = unknown ? "unknown" : "succeeded";
        record.platform_confirmed = verdict == PlatformVerdict::confirmed;
        record.request_key = key;
        if (auto r = record_placements(a, who, record); !r)
            return failed_field(field, r.error().message);
    }
    if (unknown) {
        return {field, "unknown", false,
                "Amazon Ads did not confirm the change; check the campaign before retrying"};
    }
    // platformConfirmed is true only for the confirmed verdict.
    return {field, "confirmed", verdict == PlatformVerdict::confirmed, ""};
}

}  // namespace

// reason is emitted only when the field is blocked.
Json ComparedField::to_json() const {
    Json j{{"field", field},
           {"current", current},
           {"saved", saved},
           {"changed", changed},
           {"restorable", restorable}};
    if (!reason.empty()) j["reason"] = reason;
    return j;
}

// error is emitted only when it is non-empty.
Json FieldOutcome::to_json() const {
    Json j{{"field", field}, {"status", status}, {"platformConfirmed", platform_confirmed}};
    if (!error.empty()) j["error"] = error;
    return j;
}

// Returns an empty optional both when the campaign does not exist and when it belongs to another
// organisation, since the join filters on org_id; errors from the query or from loading placements
// propagate.
Result<std::optional<CampaignConfiguration>> campaign_configuration(App& a,
                                                                    const std::string& org_id,
                                                                    std::int64_t campaign_id) {
    struct Stored {
        CampaignConfiguration config;
        std::int64_t ad_type = 0;
    };
    auto stored = TAVRIN_TRY(a.db->first<Stored>(
        "SELECT c.account_id, c.ad_type, c.name, c.state, c.budget_micros, c.budget_type, "
        "c.targeting_type, c.bidding_strategy, c.start_date, c.end_date, c.updated_at FROM "
        "ad_campaigns c JOIN ad_accounts a ON a.id = c.account_id WHERE c.id = ? AND a.org_id = ?",
        {campaign_id, org_id}, [&](const Row& r) {
            Stored s;
            s.config.campaign_id = campaign_id;
            s.config.account_id = r.text(0);
            s.ad_type = r.integer(1);
            s.config.archived = r.text(3) == "archived";
            // updated_at sets both versions: campaign_version_ms stays the campaign row's own,
            // while synced_at_ms may be raised by the placements below.
            s.config.synced_at_ms = r.integer(10);
            s.config.campaign_version_ms = r.integer(10);
            // Columns are read by their position in the SELECT, so bidding strategy is column 7
            // and start date column 8. A NULL end date becomes JSON null, and placementBidding
            // starts as null for campaigns without placements.
            s.config.fields = {{"campaignName", r.text(2)},
                               {"status", r.text(3)},
                               {"budgetAmount", money_from_micros(r.integer(4))},
                               {"budgetType", r.text(5)},
                               {"targetingType", r.text(6)},
                               {"startDate", r.text(8)},
                               {"endDate", r.is_null(9) ? Json() : Json(r.text(9))},
                               {"biddingStrategy", r.text(7)},
                               {"placementBidding", nullptr}};
            return s;
        }));
    if (!stored) return std::optional<CampaignConfiguration>();
    CampaignConfiguration config = std::move(stored->config);
    // Only sponsored products campaigns have placement adjustments.
    config.has_placements = static_cast<AdType>(stored->ad_type) == AdType::sponsored_products;
    if (config.has_placements) {
        auto placements = TAVRIN_TRY(placement_configuration(a, campaign_id));
        config.fields["placementBidding"] = placements.placements;
        config.placements_version = placements.version;
        // For example, a campaign updated at 1,000 ms with placements at 1,500 ms gets
        // synced_at_ms 1,500, so configuration_version moves when either one changes.
        config.synced_at_ms = std::max(config.synced_at_ms, placements.at_ms);
    }
    return std::optional<CampaignConfiguration>(std::move(config));
}

// Built from synced_at_ms, so it reflects placement changes as well as campaign edits.
std::string configuration_version(const CampaignConfiguration& config) {
    return version_text(config.synced_at_ms);
}

// Always returns one row per k_fields entry, in that order. A saved value that is not an object,
// or that lacks a field, compares as null, and a field can be restorable while unchanged.
std::vector<ComparedField> compare_configuration(const Json& saved,
                                                 const CampaignConfiguration& current) {
    std::vector<ComparedField> rows;
    for (const auto& spec : k_fields) {
        ComparedField row;
        row.field = spec.field;
        row.current = current.fields.value(spec.field, Json());
        row.saved = saved.is_object() ? saved.value(spec.field, Json()) : Json();
        // changed is plain JSON inequality between the current and saved values.
        row.changed = row.current != row.saved;
        row.reason = reason_of(spec, row, current);
        row.restorable = row.reason.empty();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Fields are written in the caller's order, and each one yields exactly one outcome. Any field
// other than the name, status, budget, bidding strategy and placements fails without a write.
std::vector<FieldOutcome> restore_fields(App& a, const Principal& who,
                                         const CampaignConfiguration& current, const Json& saved,
                                         const std::vector<std::string>& fields,
                                         const std::optional<std::string>& request_key) {
    std::vector<FieldOutcome> out;
    // Each written field moves the campaign's version on; the next field names the new one, so an
    // edit from elsewhere between the comparison and any of the writes is refused, not overwritten.
    std::int64_t campaign_version = current.campaign_version_ms;
    for (const std::string& field : fields) {
        // A missing saved value becomes null, which fails the type checks below for the text
        // fields and the budget.
        const Json value = saved.is_object() ? saved.value(field, Json()) : Json();
        if (field == "placementBidding") {
            // Placements have their own version check in restore_placements and do not advance
            // campaign_version.
            out.push_back(restore_placements(a, who, current, value, request_key));
            continue;
        }
        ChangeSpec spec;
        spec.target = {EntityKind::campaign, "campaigns", current.campaign_id};
        spec.action = "restoreSnapshot";
        spec.source = "snapshot";
        spec.request_key = request_key;
        // For example, with fields campaignName then budgetAmount, the name write expects the
        // compared version V0; if it reports written version V1, the budget write expects V1.
        spec.expected_version = version_text(campaign_version);
        const bool text_field =
            field == "campaignName" || field == "status" || field == "biddingStrategy";
        if (text_field && !value.is_string()) {
            out.push_back(failed_field(field, "the saved " + field + " cannot be read"));
            continue;
        }
        if (field == "campaignName") {
            spec.columns = {{"name", value.get<std::string>()}};
        } else if (field == "status") {
            // A status restore writes the same value to both the state and status columns.
            spec.columns = {{"state", value.get<std::string>()},
                            {"status", value.get<std::string>()}};
        } else if (field == "budgetAmount") {
            // A non-numeric budget and an amount micros_from_money rejects fail with the same
            // message.
            auto micros = value.is_number() ? micros_from_money(value.get<double>()) : std::nullopt;
            if (!micros) {
                out.push_back(failed_field(field, "the saved budget cannot be read"));
                continue;
            }
            spec.columns = {{"budget_micros", *micros}};
        } else if (field == "biddingStrategy") {
            spec.columns = {{"bidding_strategy", value.get<std::string>()}};
        } else {
            out.push_back(failed_field(field, "the platform update API does not take " + field));
            continue;
        }
        ItemOutcome item = apply_change(a, who, spec);
        // A written_version of 0 leaves the expected version unchanged for the next field.
        if (item.written_version != 0) campaign_version = item.written_version;
        out.push_back(from_item(field, item));
    }
    return out;
}

// Any outcome that is not confirmed, whether failed or unknown, makes the whole restore unknown at
// once. Otherwise the result is pending if some field lacks platform confirmation, and confirmed
// when every field has it or the list is empty.
std::string restore_status(const std::vector<FieldOutcome>& outcomes) {
    std::string status = "confirmed";
    for (const auto& o : outcomes) {
        if (o.status != "confirmed") return "unknown";
        if (!o.platform_confirmed) status = "pending";
    }
    return status;
}

}  // namespace sandbox
