#pragma once
// The recorded history of advertising changes: a seeded past for the demo accounts and the
// operation log that reads it.
#include <cstdint>
#include <string>

#include "sandbox/database.hpp"

namespace sandbox {

// A few past changes of an account's Sponsored Brands and Display campaigns, made by people,
// automation rules and executed AI proposals, consistent with the campaigns' current values.
Result<void> seed_change_history(Database& db, const std::string& account_id, std::int64_t now_ms);

}  // namespace sandbox
