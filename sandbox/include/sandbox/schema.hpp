#pragma once
#include "sandbox/database.hpp"
#include "sandbox/options.hpp"
#include "sandbox/result.hpp"

namespace sandbox {

// Brings the schema up to the newest version; each migration runs once, in order.
Result<void> migrate(Database& db);
// Deletes every row of the data tables (the schema stays).
Result<void> clear_data(Database& db);
// Fills an empty database with the seed; the same seed always yields the same records (times are
// placed relative to `now_ms`).
Result<void> apply_seed(Database& db, SeedKind seed, std::int64_t now_ms);
// Whether the database holds any organisation yet.
Result<bool> has_data(Database& db);

}  // namespace sandbox
