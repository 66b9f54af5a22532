/*
 * Keeps, behind one mutex, the scripted outcomes that simulated report tasks will meet and the
 * report kinds the simulated queue requests. add queues plans in order, and take hands out the
 * front plan while counting down its remaining uses. reset restores the default kinds and step.
 * describe renders the current script as JSON and reads step_ms through load rather than under the
 * lock.
 */
#include "sandbox/report_script.hpp"

#include <algorithm>

namespace sandbox {
namespace {

// Purchased-product reports come from a separate platform export, which the simulated queue does
// not request; the read still serves the rows it holds.
std::vector<std::string> default_request_kinds() {
    std::vector<std::string> kinds;
    for (const auto& k : known_report_kinds()) {
        if (k != "sp_purchased_product") kinds.push_back(k);
    }
    return kinds;
}

}  // namespace

std::optional<ReportTaskOutcome> parse_report_outcome(const std::string& text) {
    // Only these two exact words parse; anything else, including "Failed" with a capital, yields
    // no outcome.
    if (text == "failed") return ReportTaskOutcome::failed;
    if (text == "delayed") return ReportTaskOutcome::delayed;
    return std::nullopt;
}

const char* report_outcome_name(ReportTaskOutcome o) {
    // Every value other than delayed is named failed, so this and parse_report_outcome round-trip.
    return o == ReportTaskOutcome::delayed ? "delayed" : "failed";
}

const std::vector<std::string>& known_report_kinds() {
    // Built once on first call; default_request_kinds and is_known_report_kind both read this
    // list.
    static const std::vector<std::string> kinds = {
        "sp_campaigns", "sp_adgroups",           "sp_keywords",           "sp_search_term",
        "sp_targeting", "sp_placement",          "sp_advertised_product", "sp_purchased_product",
        "sb_campaigns", "sb_adgroups",           "sb_placement",          "sb_keywords",
        "sb_targeting", "sb_search_term",        "sd_campaigns",          "sd_adgroups",
        "sd_targeting", "sd_advertised_product",
    };
    return kinds;
}

bool is_known_report_kind(const std::string& kind) {
    const auto& kinds = known_report_kinds();
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

ReportScript::ReportScript() : m_request_kinds(default_request_kinds()) {}

void ReportScript::add(ReportTaskPlan plan) {
    std::lock_guard lock(m_mutex);
    m_plans.push_back(std::move(plan));
}

std::optional<ReportTaskPlan> ReportScript::take() {
    std::lock_guard lock(m_mutex);
    if (m_plans.empty()) return std::nullopt;
    // The copy is taken before the decrement, so the caller sees the remaining count as it stood.
    // A plan added with remaining 2 is served twice, and one added with 0 or less is still served
    // once before it is erased.
    ReportTaskPlan taken = m_plans.front();
    if (--m_plans.front().remaining <= 0) m_plans.erase(m_plans.begin());
    return taken;
}

void ReportScript::set_request_kinds(std::vector<std::string> kinds) {
    std::lock_guard lock(m_mutex);
    m_request_kinds = std::move(kinds);
}

std::vector<std::string> ReportScript::request_kinds() {
    std::lock_guard lock(m_mutex);
    return m_request_kinds;
}

void ReportScript::reset() {
    std::lock_guard lock(m_mutex);
    m_plans.clear();
    m_request_kinds = default_request_kinds();
    step_ms = k_default_report_step_ms;
}

nlohmann::json ReportScript::describe() {
    std::lock_guard lock(m_mutex);
    nlohmann::json plans = nlohmann::json::array();
    for (const auto& p : m_plans) {
        plans.push_back({{"outcome", report_outcome_name(p.outcome)},
                         {"stage", p.stage},
                         {"message", p.message},
                         {"queueUnavailable", p.queue_unavailable},
                         {"remaining", p.remaining}});
    }
    return {{"outcomes", std::move(plans)},
            {"stepMs", step_ms.load()},
            {"requestKinds", m_request_kinds}};
}

}  // namespace sandbox
