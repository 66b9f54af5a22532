#pragma once
// Sponsored Brands creative versions of the simulated Amazon side: the seeded versions of each SB
// ad, new versions, and their review. A new version waits for review and is decided when it is
// read after its review time: a headline with an unsupported superlative is rejected, anything
// else approved.
#include <cstdint>
#include <optional>
#include <string>

#include "sandbox/database.hpp"

namespace sandbox {

inline constexpr std::int64_t k_creative_review_ms = 15 * 60 * 1000;

inline constexpr const char* k_creative_types[] = {"brandVideo", "productCollection",
                                                   "storeSpotlight", "video"};
bool known_creative_type(const std::string& type);

struct CreativeReview {
    std::string status;  // APPROVED_BY_MODERATION, PUBLISHED, REJECTED_BY_MODERATION, ...
    std::optional<std::string> rejection_reason;
};

// The review a version shows at `now_ms`, from what is stored for it.
CreativeReview review_at(const std::string& stored_status,
                         const std::optional<std::string>& stored_reason,
                         const std::string& headline, std::int64_t review_due_at,
                         std::int64_t now_ms);

// Adds a version of the ad's creative of `type` (a new creative when the ad has none of that
// type); answers the row key.
Result<std::int64_t> add_creative_version(Database& db, const std::string& account_id,
                                          std::int64_t ad_id, const std::string& type,
                                          const std::string& properties_json, std::int64_t now_ms);

// Seeds the creative versions of the account's first `max_ads` SB ads; the same ads always get
// the same versions.
Result<void> seed_sb_creatives(Database& db, const std::string& account_id, std::int64_t now_ms,
                               int max_ads);

}  // namespace sandbox
