#include "sandbox/ads_schema.hpp"

namespace sandbox {

// Entities keep integer keys and money in integer micro-units; `updated_at` (milliseconds) is the
// version clients send back. The fact table holds only hours with activity, one row per targeting
// clause (keyword or product target, `leaf_kind` 1 or 2) and local hour of the account's own day,
// each attributed to one search term. `ad_campaign_days` is its per-day sum, rebuilt from it
// whenever hours are added, so the two always agree.
const char k_ads_schema[] = R"sql(
CREATE TABLE ad_portfolios (
  id INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL,
  name TEXT NOT NULL,
  budget_micros INTEGER,
  state TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX ad_portfolios_account ON ad_portfolios(account_id);
CREATE TABLE ad_campaigns (
  id INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL,
  ad_type INTEGER NOT NULL,
  name TEXT NOT NULL,
  state TEXT NOT NULL,
  status TEXT NOT NULL,
  budget_micros INTEGER NOT NULL,
  budget_type TEXT NOT NULL DEFAULT 'daily',
  targeting_type TEXT NOT NULL,
  bidding_strategy TEXT NOT NULL,
  start_date TEXT NOT NULL,
  end_date TEXT,
  portfolio_id INTEGER,
  platform_campaign_id TEXT NOT NULL,
  quiet_since_ms INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX ad_campaigns_account ON ad_campaigns(account_id, ad_type, id);
CREATE TABLE ad_groups (
  id INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL,
  campaign_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  state TEXT NOT NULL,
  default_bid_micros INTEGER,
  amazon_ad_group_id TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX ad_groups_campaign ON ad_groups(campaign_id);
CREATE INDEX ad_groups_account ON ad_groups(account_id);
CREATE TABLE ad_keywords (
  id INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL,
  campaign_id INTEGER NOT NULL,
  ad_group_id INTEGER,
  keyword_text TEXT NOT NULL,
  match_type TEXT NOT NULL,
  bid_micros INTEGER,
  state TEXT NOT NULL,
  is_negative INTEGER NOT NULL,
  level TEXT NOT NULL,
  amazon_keyword_id TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX ad_keywords_campaign ON ad_keywords(campaign_id);
CREATE INDEX ad_keywords_account ON ad_keywords(account_id, is_negative);
CREATE TABLE ad_product_targets (
  id INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL,
  campaign_id INTEGER NOT NULL,
  ad_group_id INTEGER,
  amazon_target_id TEXT NOT NULL,
  target_kind TEXT NOT NULL,
  target_value TEXT NOT NULL,
  bid_micros INTEGER,
  state TEXT NOT NULL,
  is_negative INTEGER NOT NULL,
  level TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX ad_product_targets_campaign ON ad_product_targets(campaign_id);
CREATE INDEX ad_product_targets_account ON ad_product_targets(account_id, is_negative);
CREATE TABLE ad_product_ads (
  id INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL,
  campaign_id INTEGER NOT NULL,
  ad_group_id INTEGER NOT NULL,
  amazon_ad_id TEXT NOT NULL,
  asin TEXT NOT NULL,
  sku TEXT,
  state TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX ad_product_ads_campaign ON ad_product_ads(campaign_id);
CREATE INDEX ad_product_ads_account ON ad_product_ads(account_id);
CREATE TABLE ad_search_terms (
  id INTEGER PRIMARY KEY,
  leaf_kind INTEGER NOT NULL,
  leaf_id INTEGER NOT NULL,
  term TEXT NOT NULL
);
CREATE INDEX ad_search_terms_leaf ON ad_search_terms(leaf_kind, leaf_id);
CREATE TABLE ad_facts (
  campaign_id INTEGER NOT NULL,
  day INTEGER NOT NULL,
  hour INTEGER NOT NULL,
  leaf_kind INTEGER NOT NULL,
  leaf_id INTEGER NOT NULL,
  ad_group_id INTEGER NOT NULL,
  term_id INTEGER NOT NULL,
  impressions INTEGER NOT NULL,
  clicks INTEGER NOT NULL,
  spend INTEGER NOT NULL,
  sales1 INTEGER NOT NULL,
  sales7 INTEGER NOT NULL,
  sales14 INTEGER NOT NULL,
  sales30 INTEGER NOT NULL,
  orders1 INTEGER NOT NULL,
  orders7 INTEGER NOT NULL,
  orders14 INTEGER NOT NULL,
  orders30 INTEGER NOT NULL,
  PRIMARY KEY (campaign_id, day, hour, leaf_kind, leaf_id)
) WITHOUT ROWID;
CREATE TABLE ad_campaign_days (
  campaign_id INTEGER NOT NULL,
  day INTEGER NOT NULL,
  impressions INTEGER NOT NULL,
  clicks INTEGER NOT NULL,
  spend INTEGER NOT NULL,
  sales1 INTEGER NOT NULL,
  sales7 INTEGER NOT NULL,
  sales14 INTEGER NOT NULL,
  sales30 INTEGER NOT NULL,
  orders1 INTEGER NOT NULL,
  orders7 INTEGER NOT NULL,
  orders14 INTEGER NOT NULL,
  orders30 INTEGER NOT NULL,
  PRIMARY KEY (campaign_id, day)
) WITHOUT ROWID;
CREATE TABLE ad_fact_fill (
  account_id TEXT PRIMARY KEY,
  timezone TEXT NOT NULL,
  seeded_at INTEGER NOT NULL,
  filled_until INTEGER NOT NULL
);
CREATE TABLE ad_changes (
  id INTEGER PRIMARY KEY,
  at INTEGER NOT NULL,
  org_id TEXT,
  user_id TEXT,
  account_id TEXT NOT NULL,
  entity_kind TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  action TEXT NOT NULL,
  before TEXT NOT NULL,
  after TEXT NOT NULL,
  source TEXT NOT NULL,
  outcome TEXT NOT NULL,
  platform_confirmed INTEGER NOT NULL,
  request_key TEXT
);
CREATE INDEX ad_changes_account ON ad_changes(account_id, at);
CREATE INDEX ad_changes_entity ON ad_changes(entity_kind, entity_id);
CREATE TABLE ad_request_keys (
  org_id TEXT NOT NULL,
  request_key TEXT NOT NULL,
  operation TEXT NOT NULL,
  status INTEGER NOT NULL,
  answer TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (org_id, request_key)
) WITHOUT ROWID;
)sql";

// A creation attempt keeps the request as first sent and the public fields (`identity`) a record
// must share to be its result. It stays `open` until its outcome is known: `settled` once the
// record it made is confirmed (`entity_id`), `rejected` when Amazon refused it. `entity_id` is also
// set while open when the record was made but the answer was lost.
const char k_ad_creation_schema[] = R"sql(
CREATE TABLE ad_creation_attempts (
  id INTEGER PRIMARY KEY,
  org_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  family TEXT NOT NULL,
  request_key TEXT NOT NULL,
  request TEXT NOT NULL,
  identity TEXT NOT NULL,
  campaign_id INTEGER NOT NULL,
  ad_group_id INTEGER,
  campaign_type TEXT NOT NULL,
  state TEXT NOT NULL,
  entity_id INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (org_id, request_key)
);
CREATE INDEX ad_creation_attempts_open ON ad_creation_attempts(org_id, user_id, account_id, family, state);
)sql";

// A creation job keeps its input as JSON, the hash and expiry of its preview, and its steps (key,
// state, Amazon id) as JSON. While it executes, `stage` names the step about to run and `stage_at`
// when it was reached; the steps come due on the sandbox clock. `version` grows with every change.
const char k_creation_job_schema[] = R"sql(
CREATE TABLE ad_creation_jobs (
  id INTEGER PRIMARY KEY,
  org_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  request_key TEXT NOT NULL,
  version INTEGER NOT NULL,
  status TEXT NOT NULL,
  input TEXT NOT NULL,
  input_hash TEXT,
  preview_expires_at INTEGER,
  steps TEXT NOT NULL,
  error TEXT,
  campaign_id INTEGER,
  ad_group_id INTEGER,
  stage TEXT NOT NULL,
  stage_at INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (org_id, request_key)
);
CREATE INDEX ad_creation_jobs_account ON ad_creation_jobs(org_id, account_id, id);
)sql";

// Each row appears on Amazon at `appears_at` (sandbox clock); a sync after that moves it into
// `ad_campaigns`, as if the seller had created it in Amazon's own console.
const char k_platform_catalog_schema[] = R"sql(
CREATE TABLE ad_platform_campaigns (
  id INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL,
  ad_type INTEGER NOT NULL,
  name TEXT NOT NULL,
  budget_micros INTEGER NOT NULL,
  targeting_type TEXT NOT NULL,
  bidding_strategy TEXT NOT NULL,
  platform_campaign_id TEXT NOT NULL,
  appears_at INTEGER NOT NULL
);
CREATE INDEX ad_platform_campaigns_account ON ad_platform_campaigns(account_id, appears_at);
)sql";

// Sponsored Brands creative versions as Amazon holds them for each SB ad (`ad_id` is the product
// ad's key): one row per version, `properties` as JSON. `status` is the review state stored at
// creation; a pending version is decided when read after its review time (`review_due_at`).
const char k_sb_creative_schema[] = R"sql(
CREATE TABLE ad_sb_creatives (
  id INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL,
  ad_id INTEGER NOT NULL,
  creative_id TEXT NOT NULL,
  version INTEGER NOT NULL,
  creative_type TEXT NOT NULL,
  properties TEXT NOT NULL,
  status TEXT NOT NULL,
  rejection_reason TEXT,
  created_at INTEGER NOT NULL,
  review_due_at INTEGER NOT NULL
);
CREATE INDEX ad_sb_creatives_ad ON ad_sb_creatives(account_id, ad_id, creative_type);
)sql";

}  // namespace sandbox
