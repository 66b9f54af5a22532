#pragma once
// Versioned, recorded changes of advertising records, passed through the simulated Amazon side.
// A stale expected version fails that item only; every accepted change leaves a record of who,
// when, what, the values before and after, and its source.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/ads_model.hpp"
#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/tokens.hpp"

namespace sandbox {

struct ItemOutcome {
    std::string id;
    std::string status;  // succeeded, failed, skipped, unknown
    bool platform_confirmed = false;
    std::string error;
    int http_status = 200;  // what a single-item endpoint answers
    // The record's version after the change when it was written, so a caller changing the same
    // record again can name it; 0 when nothing was written.
    std::int64_t written_version = 0;
    Json to_json() const;
};

// One record kind the change machinery knows: its table and its public fields.
struct ChangeTarget {
    EntityKind kind;
    std::string family;  // "campaigns", "keywords", ... (names the platform script uses)
    std::int64_t id = 0;
};

struct ChangeSpec {
    ChangeTarget target;
    std::string action;  // "update", "pause", "resume", "archive", "updateBudget", "updateBid"
    // Column name → new value; the columns must belong to the target's table.
    std::vector<std::pair<std::string, SqlValue>> columns;
    std::optional<std::string> expected_version;
    std::string source = "api";
    std::optional<std::string> request_key;
};

// The version text of a record (its `updatedAt`).
std::string version_text(std::int64_t updated_at_ms);

// Applies one change as the platform script says. The record must belong to `org`.
ItemOutcome apply_change(App& a, const Principal& who, const ChangeSpec& spec);

// A state or bid change of a child record (ad group, keyword, product target, product ad):
// `pause`, `resume`, `archive`, or `updateBid`/`update` with a bid. Archived records do not change.
ItemOutcome change_child(App& a, const Principal& who, const ChangeTarget& target,
                         const std::string& action, std::optional<std::int64_t> bid,
                         std::optional<std::string> expected, const std::string& source,
                         const std::optional<std::string>& key);

// The same for a chosen set of columns (one or two), such as an ad group's name and default bid.
ItemOutcome change_child_columns(App& a, const Principal& who, const ChangeTarget& target,
                                 const std::string& action,
                                 std::vector<std::pair<std::string, SqlValue>> columns,
                                 std::optional<std::string> expected, const std::string& source,
                                 const std::optional<std::string>& key);

// Answers a repeated request key with the first answer; otherwise runs `run` and keeps its answer.
// Keys are per organisation and operation.
Outcome once_per_request_key(App& a, const Principal& who, const std::optional<std::string>& key,
                             const std::string& operation, const std::function<Outcome()>& run);

// The request key of a body (`requestKey`), or of the Idempotency-Key header; 422 when malformed.
Result<std::optional<std::string>> request_key_of(const httplib::Request& req, const Json& body);

}  // namespace sandbox
