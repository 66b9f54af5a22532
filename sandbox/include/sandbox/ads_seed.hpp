#pragma once
// Campaigns, their children and the start of their fact history for seeded ad accounts.
#include <cstdint>
#include <string>

#include "sandbox/database.hpp"

namespace sandbox {

enum class AdSeedSize { demo, large };

// Seeds one account; the same account id and size always yield the same records.
Result<void> seed_ad_account(Database& db, const std::string& account_id, AdSeedSize size, std::int64_t now_ms);

}  // namespace sandbox
