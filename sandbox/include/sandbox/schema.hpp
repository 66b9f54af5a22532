#pragma once
#include "sandbox/database.hpp"
#include "sandbox/options.hpp"
#include "sandbox/result.hpp"

namespace sandbox {

// Brings the schema up to the newest version; each migration runs once, in order.
result<void> migrate(database& db);
// Deletes every row of the data tables (the schema stays).
result<void> clear_data(database& db);
// Fills an empty database with the seed; the same seed always yields the same records (times are
// placed relative to `now_ms`).
result<void> apply_seed(database& db, seed_kind seed, std::int64_t now_ms);
// Whether the database holds any organisation yet.
result<bool> has_data(database& db);

}  // namespace sandbox
