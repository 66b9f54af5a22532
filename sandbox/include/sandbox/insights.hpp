#pragma once
// AI insights of the advertising service: read-only explanations of one campaign's figures and
// daily-budget proposals, both computed deterministically from the fact table; previews of a
// proposal against the campaign's current budget, their executions as changes of source `ai`, and
// the reconciliation of executions whose outcome the platform did not confirm.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/ad_metrics.hpp"
#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/tokens.hpp"

namespace sandbox {

// The stored analyses, previews, executions and switches, applied as one migration.
extern const char k_insights_schema[];

inline constexpr const char* k_scenario_explain = "explain_performance";
inline constexpr const char* k_scenario_budget = "budget_candidates";

// The scenarios that are switched on (both unless a test switched one off).
Result<std::vector<std::string>> enabled_scenarios(App& a);
// Switches on exactly the named scenarios; 422 for a name that is not a scenario.
Result<void> set_enabled_scenarios(App& a, const std::vector<std::string>& scenarios);

// The next `count` analyses fail with this message (and a small usage, as a model call that broke
// off would report); a count of 0 clears it.
Result<void> script_analysis_failure(App& a, const std::string& message, std::int64_t count);

struct AnalysisRequest {
    std::string scenario;
    std::string account_id;
    std::string timezone;
    std::string currency;
    // One campaign; budget candidates without one look at every campaign of the account.
    std::optional<std::int64_t> campaign_id;
    DayRange days;
    AttributionWindow window = AttributionWindow::d7;
};

// Runs one analysis over the facts and keeps its proposals for previews until it expires. The
// answer's status is 200, or that of a scripted failure (whose body carries `usage`).
Result<Reply> run_analysis(App& a, const Principal& who, const AnalysisRequest& request);

// Reads the campaign's current budget for one proposal of the caller's unexpired analysis.
Result<Json> preview_proposal(App& a, const Principal& who, const std::string& insight_id,
                              const std::string& proposal_id);
// Executes a preview once (a repeated call answers the same execution). An expired preview or a
// budget that changed since the preview is recorded as `rejected` without any change.
Result<Json> execute_preview(App& a, const Principal& who, const std::string& preview_id,
                             const std::string& hash);
// The caller's executions for one campaign, newest first, at most 50.
Result<Json> list_ai_executions(App& a, const Principal& who, std::int64_t campaign_id);
// Reads the campaign's budget for a `pending` or `unknown` execution and records whether it
// matches the target.
Result<Json> reconcile_ai_execution(App& a, const Principal& who, const std::string& execution_id);

}  // namespace sandbox
