#pragma once
// Placement bid adjustments of a Sponsored Products campaign as the simulated Amazon side holds
// them. Every accepted update is a record of the operation log (action "updatePlacementBidding",
// its `placementBidding` field), and the latest such record is the current configuration; a
// campaign never adjusted here has fixed starting values.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/tokens.hpp"

namespace sandbox {

inline constexpr const char* k_placement_action = "updatePlacementBidding";

struct PlacementConfiguration {
    std::string version;     // "plc-" and the id of the latest record, "plc-0" before any
    std::int64_t at_ms = 0;  // when the latest record was written; 0 before any
    Json placements;         // [{placement, percentage}] in the fixed placement order
};

Result<PlacementConfiguration> placement_configuration(App& a, std::int64_t campaign_id);

struct PlacementRecord {
    std::string account_id;
    std::int64_t campaign_id = 0;
    Json before;
    Json after;
    std::string source = "api";
    std::string outcome = "succeeded";
    bool platform_confirmed = true;
    std::optional<std::string> request_key;
};

// Held by whoever reads the version and then writes the next record, so the two are one step.
std::mutex& placement_write_mutex();

// Writes the record that makes `after` the current configuration.
Result<void> record_placements(App& a, const Principal& who, const PlacementRecord& record);

}  // namespace sandbox
