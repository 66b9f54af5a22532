#pragma once
// Configuration snapshots of single campaigns: what a campaign's synced configuration holds
// field by field, how a saved configuration compares with the current one, and the restore of
// chosen fields through the simulated Amazon side.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/tokens.hpp"

namespace sandbox {

// Snapshots and the history of their restores.
extern const char k_snapshot_schema[];

// The configuration of one campaign as the service last synced it. `fields` maps each field
// name (`campaignName`, `status`, `budgetAmount`, ...) to its value; `synced_at_ms` is the time
// of the latest change of any of them and, as text, the version a restore must name.
struct CampaignConfiguration {
    std::int64_t campaign_id = 0;
    std::string account_id;
    bool archived = false;
    bool has_placements = false;
    std::int64_t synced_at_ms = 0;
    // The campaign record's own version and the placement configuration's, as read: a restore
    // writes only while each is still the one that was compared.
    std::int64_t campaign_version_ms = 0;
    std::string placements_version;
    Json fields;
};

// None when the organisation has no such campaign.
Result<std::optional<CampaignConfiguration>> campaign_configuration(App& a,
                                                                    const std::string& org_id,
                                                                    std::int64_t campaign_id);

std::string configuration_version(const CampaignConfiguration& config);

struct ComparedField {
    std::string field;
    Json current;
    Json saved;
    bool changed = false;
    bool restorable = false;
    std::string reason;  // why it cannot be restored, in the platform's words; empty when it can
    Json to_json() const;
};

// One row per field, in the fixed field order.
std::vector<ComparedField> compare_configuration(const Json& saved,
                                                 const CampaignConfiguration& current);

struct FieldOutcome {
    std::string field;
    std::string status;  // confirmed, unknown, failed
    bool platform_confirmed = false;
    std::string error;
    Json to_json() const;
};

// Writes the saved value of each chosen field; each accepted change is a record of the
// operation log with the source "snapshot". The fields must be restorable and changed.
std::vector<FieldOutcome> restore_fields(App& a, const Principal& who,
                                         const CampaignConfiguration& current, const Json& saved,
                                         const std::vector<std::string>& fields,
                                         const std::optional<std::string>& request_key);

// `confirmed` when Amazon confirmed every field, `pending` when some were accepted without its
// confirmation, `unknown` when the outcome of any is not known.
std::string restore_status(const std::vector<FieldOutcome>& outcomes);

}  // namespace sandbox
