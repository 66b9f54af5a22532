/*
 * Defines the schema as an ordered list of SQL scripts and applies, clears or probes it. The first
 * script creates the core tables for organizations, users, sessions, tokens, tickets, avatars,
 * notifications, release channels, shops, ad accounts, profiles, stores, brands, authorization
 * requests, report tasks and the audit log; later entries are constants from per-feature headers.
 * A script's 1-based position is its version in schema_migrations, so migrate runs only positions
 * past the highest recorded one. clear_data empties every data table while keeping that record,
 * and has_data reports whether any organization row exists.
 */
#include "sandbox/schema.hpp"

#include <array>
#include <string>
#include <vector>

#include "sandbox/ads_schema.hpp"
#include "sandbox/alerts.hpp"
#include "sandbox/assets.hpp"
#include "sandbox/automation_rules.hpp"
#include "sandbox/catalog.hpp"
#include "sandbox/dayparting.hpp"
#include "sandbox/insights.hpp"
#include "sandbox/portfolios.hpp"
#include "sandbox/report_tasks.hpp"
#include "sandbox/snapshots.hpp"
#include "sandbox/warnings.hpp"

namespace sandbox {
namespace {

// Append new migrations at the end; never edit one that has shipped. The size follows the list.
constexpr auto k_migrations = std::to_array<const char*>({
    R"sql(
CREATE TABLE organizations (
  id TEXT PRIMARY KEY,
  slug TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  sso_provider TEXT,
  sso_enforced INTEGER NOT NULL DEFAULT 0,
  disabled INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE users (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizations(id),
  username TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  display_name TEXT NOT NULL,
  email TEXT NOT NULL,
  scopes TEXT NOT NULL,
  avatar_url TEXT,
  status TEXT NOT NULL DEFAULT 'active',
  sso_bound INTEGER NOT NULL DEFAULT 1,
  UNIQUE (org_id, username)
);
CREATE INDEX users_email ON users(org_id, email);
CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  org_id TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  revoked_at INTEGER
);
CREATE TABLE tokens (
  token TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  session_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  org_id TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  revoked_at INTEGER
);
CREATE INDEX tokens_expiry ON tokens(expires_at);
CREATE TABLE handoff_tickets (
  ticket TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE TABLE sso_tickets (
  ticket TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  email TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE TABLE avatars (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  content_type TEXT NOT NULL,
  bytes BLOB NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE notifications (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  title TEXT NOT NULL,
  body TEXT NOT NULL,
  type TEXT NOT NULL,
  category TEXT,
  severity TEXT NOT NULL,
  is_read INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  data TEXT
);
CREATE INDEX notifications_user ON notifications(user_id, created_at);
CREATE TABLE release_trains (
  channel TEXT PRIMARY KEY,
  train TEXT NOT NULL
);
CREATE TABLE release_components (
  channel TEXT NOT NULL,
  component TEXT NOT NULL,
  component_type TEXT NOT NULL,
  version TEXT NOT NULL,
  min_version TEXT,
  enforcement TEXT NOT NULL,
  position INTEGER NOT NULL,
  PRIMARY KEY (channel, component, component_type)
);
CREATE TABLE shops (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  shop_name TEXT NOT NULL,
  seller_id TEXT NOT NULL DEFAULT '',
  marketplace TEXT NOT NULL,
  region TEXT NOT NULL,
  browser_profile_id TEXT,
  position INTEGER NOT NULL
);
CREATE INDEX shops_org ON shops(org_id, position);
CREATE TABLE ad_accounts (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  shop_id TEXT NOT NULL,
  is_active INTEGER NOT NULL,
  auth_status TEXT NOT NULL,
  profile_id TEXT NOT NULL,
  account_name TEXT NOT NULL,
  platform_account_name TEXT NOT NULL,
  timezone TEXT NOT NULL,
  marketplace_id TEXT NOT NULL,
  currency_code TEXT NOT NULL,
  position INTEGER NOT NULL
);
CREATE INDEX ad_accounts_org ON ad_accounts(org_id, position);
CREATE TABLE profiles (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  country_code TEXT NOT NULL,
  marketplace_id TEXT NOT NULL,
  type TEXT NOT NULL,
  currency_code TEXT NOT NULL,
  timezone TEXT NOT NULL,
  synced INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX profiles_account ON profiles(account_id);
CREATE TABLE stores (
  id TEXT PRIMARY KEY,
  profile_id TEXT NOT NULL,
  store_name TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  brand_entity_id TEXT NOT NULL,
  store_page_id TEXT NOT NULL,
  store_page_url TEXT NOT NULL,
  store_page_name TEXT NOT NULL,
  state TEXT NOT NULL
);
CREATE INDEX stores_profile ON stores(profile_id);
CREATE TABLE brands (
  id TEXT PRIMARY KEY,
  profile_id TEXT NOT NULL,
  brand_entity_id TEXT NOT NULL,
  brand_name TEXT NOT NULL,
  brand_registry_name TEXT
);
CREATE INDEX brands_profile ON brands(profile_id);
CREATE TABLE authorization_requests (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  shop_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  status TEXT NOT NULL,
  message TEXT,
  account_id TEXT,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  changed_at INTEGER NOT NULL
);
CREATE TABLE report_tasks (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  report_kind TEXT NOT NULL,
  from_date TEXT NOT NULL,
  to_date TEXT NOT NULL,
  status TEXT NOT NULL,
  stage TEXT,
  queue_unavailable INTEGER NOT NULL DEFAULT 0,
  error TEXT,
  updated_at INTEGER NOT NULL
);
CREATE INDEX report_tasks_account ON report_tasks(account_id, updated_at);
CREATE TABLE audit_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at INTEGER NOT NULL,
  org_id TEXT,
  user_id TEXT,
  action TEXT NOT NULL,
  target TEXT NOT NULL,
  detail TEXT NOT NULL
);
)sql",
    k_ads_schema,
    k_catalog_schema,
    k_ad_creation_schema,
    k_platform_catalog_schema,
    k_creation_job_schema,
    k_report_task_schema,
    k_sb_creative_schema,
    k_portfolio_schema,
    k_rules_schema,
    k_snapshot_schema,
    k_alerts_schema,
    k_warnings_schema,
    k_dayparting_schema,
    k_insights_schema,
    k_asset_schema,
});

}  // namespace

// Brings the database up to the last script, one script per transaction, stopping at the first
// failure with the scripts before it left applied.
Result<void> migrate(Database& db) {
    // The tracking table must exist before its highest version can be read; IF NOT EXISTS makes
    // this a no-op on later runs.
    if (auto r =
            db.script("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)");
        !r) {
        return r;
    }
    // A fresh database reads 0, so every script runs from index 0.
    auto current = TAVRIN_TRY(db.scalar("SELECT COALESCE(MAX(version), 0) FROM schema_migrations"));
    // Versions are read as a count of applied scripts: with current 14 and 17 scripts, indexes 14,
    // 15 and 16 run and are recorded as 15, 16 and 17; if current is at or past the size, nothing
    // runs.
    for (std::size_t i = static_cast<std::size_t>(current); i < k_migrations.size(); ++i) {
        // The script and its version row share one transaction, and any error returns before
        // commit is reached.
        Database::Transaction tx(db);
        if (auto r = db.script(k_migrations[i]); !r) {
            // Reports the same 1-based number that schema_migrations would have recorded, plus the
            // database message.
            return internal_error("migration " + std::to_string(i + 1) +
                                  " failed: " + r.error().message);
        }
        TAVRIN_TRY(db.execute("INSERT INTO schema_migrations (version) VALUES (?)",
                              {static_cast<std::int64_t>(i + 1)}));
        // Committing last means a version is only recorded together with the tables its script
        // made.
        TAVRIN_TRY(tx.commit());
    }
    return success();
}

// Removes every row of every data table but keeps the schema and its migration history, so a later
// migrate runs nothing.
Result<void> clear_data(Database& db) {
    std::vector<std::string> tables;
    // Table names come from sqlite_master; internal sqlite_ tables such as the AUTOINCREMENT
    // counter table for audit_log are skipped, so audit_log ids keep counting after a clear, and
    // schema_migrations is skipped so recorded versions survive.
    auto r = db.each(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "AND name <> 'schema_migrations'",
        {}, [&](const Row& rw) { tables.push_back(rw.text(0)); });
    // A failed listing returns before any table is touched.
    if (!r) return r;
    // Tables empty in any order; the references are checked once everything is gone.
    if (auto d = db.script("PRAGMA defer_foreign_keys = ON"); !d) return d;
    // Each DELETE runs separately; the first failure returns and leaves later tables untouched.
    for (const auto& t : tables) {
        // Names come from the schema itself, never from a request.
        if (auto d = db.script("DELETE FROM \"" + t + "\""); !d) return d;
    }
    return success();
}

// Checks only organizations: other tables can hold rows while this returns false.
Result<bool> has_data(Database& db) {
    auto n = TAVRIN_TRY(db.scalar("SELECT COUNT(*) FROM organizations"));
    return n > 0;
}

}  // namespace sandbox
