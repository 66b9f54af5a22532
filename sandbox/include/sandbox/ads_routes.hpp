#pragma once
// Registration of the advertising families and the bulk helper they share.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/ad_changes.hpp"
#include "sandbox/router.hpp"

namespace sandbox {

void register_campaign_routes(Router& r);
void register_ad_group_routes(Router& r);
void register_keyword_routes(Router& r);
void register_product_target_routes(Router& r);
void register_product_ad_routes(Router& r);
// The search-term report and the harvest of search terms into keywords and negatives.
void register_search_term_routes(Router& r);
void register_report_routes(Router& r);
// Placement bid adjustments of Sponsored Products campaigns, their history and updates.
void register_placement_routes(Router& r);
// Sponsored Brands creatives: the SB ads, their creative versions by type, new versions and the
// review history.
void register_sb_creative_routes(Router& r);
// The dashboard's report overview; registered before the report routes, whose paths it shares.
void register_dashboard_routes(Router& r);
// Today's figures, the request for today's reports and the budget evidence of the monitor view.
void register_monitoring_routes(Router& r);
// Under /__sandbox: the scripted collection states the monitor view reports.
void register_monitoring_control_routes(Router& r);
// The catalogue, suggestion and audience look-ups of the campaign-creation inputs.
void register_creation_input_routes(Router& r);
// The creation-job protocol under /ads/creation-jobs; registered after the look-ups above, whose
// fixed paths share that prefix.
void register_creation_job_routes(Router& r);
// Under /__sandbox: the simulated Amazon side's scripted outcomes and the change records.
void register_ads_control_routes(Router& r);
// Portfolios with budget policies and moves of campaigns between them.
void register_portfolio_routes(Router& r);
// Under /__sandbox: ad types whose campaigns the portfolio campaign listing fails to list.
void register_portfolio_control_routes(Router& r);
// Configuration snapshots of single campaigns, their comparison, restores and restore history.
void register_snapshot_routes(Router& r);
// The organisation's metric diagnostics: warnings, thresholds, reminder rules, top performers and
// the series of one SKU.
void register_warning_routes(Router& r);

using BulkChange = std::function<ItemOutcome(
    const std::string& id, const std::string& action, const Json& payload,
    std::optional<std::string> expected, const std::optional<std::string>& key)>;
// Reads `ids`, `action` and `payload` (with `expectedVersions`), applies one change per distinct id
// and answers a bulk result; a repeated request key answers the first result.
Outcome run_bulk(RequestContext& ctx, const std::vector<std::string>& actions,
                 const std::string& operation, const BulkChange& change);

// PATCH of one child record: `bid` (`defaultBid` for ad groups) or `state`, with an optional
// `expectedVersion` and request key (ad groups also take `name`); answers the record as `load`
// reads it, with the outcome.
Outcome patch_child(RequestContext& ctx, EntityKind kind, const std::string& family,
                    const std::function<Result<Json>(std::int64_t)>& load);

// DELETE of one child record: archives it (archived records cannot be enabled again); answers
// the record as `load` reads it, with the outcome.
Outcome archive_child(RequestContext& ctx, EntityKind kind, const std::string& family,
                      const std::function<Result<Json>(std::int64_t)>& load);

// One child record as its list shows it (404 when the organisation has none such).
Result<Json> load_ad_group(App& a, const Principal& who, std::int64_t id);
Result<Json> load_keyword(App& a, const Principal& who, std::int64_t id);
Result<Json> load_product_target(App& a, const Principal& who, std::int64_t id);
Result<Json> load_product_ad(App& a, const Principal& who, std::int64_t id);

// Pauses, resumes or archives one campaign of the organisation on behalf of `source`.
ItemOutcome change_campaign_state(App& a, const Principal& who, std::int64_t id,
                                  const std::string& action, const std::string& source);
// Sets one campaign's daily budget on behalf of `source`, as a person's update would: refused below
// the marketplace minimum and for archived campaigns.
ItemOutcome change_campaign_budget(App& a, const Principal& who, std::int64_t id,
                                   std::int64_t budget_micros, const std::string& source);

// Automation rules: the rule list, its updates, dry-run evaluation, executions and their
// reconciliation.
void register_automation_rule_routes(Router& r);
// Under /__sandbox: runs the enabled rules now, as the hourly evaluation would.
void register_automation_rule_control_routes(Router& r);

// Creation of child records: POST of each family, honouring `requestKey` (at most one record
// per key), `checkOnly` and `reconcilePlatformId`; the creation-attempt lists and the candidate
// search for product targets.
void register_child_creation_routes(Router& r);

// Alert rules and the alert inbox of an ad account; registers their hourly evaluation.
void register_alert_routes(Router& r);
// Under /__sandbox: runs the hourly alert evaluation at once.
void register_alert_control_routes(Router& r);

// Dayparting plans, their confirmed state changes, reconciliation and history; registers their
// hourly executor.
void register_dayparting_routes(Router& r);
// AI insights: capabilities, analyses of one campaign, budget previews, executions and their
// reconciliation.
void register_insight_routes(Router& r);
// Under /__sandbox: which insight scenarios are switched on.
void register_insight_control_routes(Router& r);
// The asset library: local creative records, the platform assets of an account, a brand's logos,
// upload addresses and the registration of uploaded files.
void register_asset_routes(Router& r);
// Under /__sandbox: what the next uploads and registrations do.
void register_asset_control_routes(Router& r);

}  // namespace sandbox
