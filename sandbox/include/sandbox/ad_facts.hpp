#pragma once
// The hourly performance facts of an account: generated deterministically from the records and
// kept up to the service clock, hour by hour of the account's own day.
#include <cstdint>
#include <string>

#include "sandbox/database.hpp"

namespace sandbox {

inline constexpr int k_leaf_keyword = 1;
inline constexpr int k_leaf_target = 2;

// Starts the facts of an account: history begins at local midnight `history_days` before the day
// of `seeded_at`. Nothing is generated until the account is first read (or filled explicitly).
Result<void> start_fact_history(Database& db, const std::string& account_id, const std::string& timezone,
                                std::int64_t seeded_at, int history_days);

// Adds every complete hour up to `now_ms` that the account does not hold yet. Cheap when nothing
// is missing; the same hours always get the same figures, whenever they are filled.
Result<void> fill_facts(Database& db, const std::string& account_id, std::int64_t now_ms);

}  // namespace sandbox
