/*
 * Checks status strings against fixed vocabularies and keeps a per-account store of scripted shop
 * monitoring state, guarded by one mutex. It also remembers when each account last asked for
 * today's data. set replaces an account's script and get returns a copy of it. list renders every
 * script as JSON, writing absent optional fields as empty strings. clear drops both the scripts
 * and the request times. request_today tells the caller whether an earlier request for the account
 * still counts as in progress.
 */
#include "sandbox/monitoring_script.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace sandbox {
namespace {

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& names, const std::string& s) {
    // Linear search with exact, case-sensitive comparison, so "Reported" or " reported" is
    // rejected.
    return std::find(names.begin(), names.end(), s) != names.end();
}

// One hour in milliseconds (60 × 60 × 1000): how long a recorded request keeps counting as in
// progress.
constexpr std::int64_t k_request_in_progress_ms = 3'600'000;

}  // namespace

bool valid_today_status(const std::string& s) {
    return one_of(std::array<std::string_view, 5>{"reported", "partial", "pending",
                                                  "unknown_timezone", "unavailable"},
                  s);
}

bool valid_budget_status(const std::string& s) {
    return one_of(std::array<std::string_view, 6>{"available", "partial", "delayed", "unavailable",
                                                  "initializing", "unsupported"},
                  s);
}

bool valid_retry_reason(const std::string& s) {
    return one_of(std::array<std::string_view, 2>{"rate_limited", "platform_unavailable"}, s);
}

bool valid_delivery_issue(const std::string& s) {
    return one_of(std::array<std::string_view, 9>{"payment", "account_budget", "portfolio_budget",
                                                  "campaign_budget", "review", "incomplete",
                                                  "paused", "schedule", "unknown"},
                  s);
}

bool valid_freshness(const std::string& s) {
    return one_of(std::array<std::string_view, 3>{"fresh", "stale", "unavailable"}, s);
}

void MonitoringScript::set(const std::string& account_id, ShopScript script) {
    std::lock_guard lock(m_mutex);
    m_shops[account_id] = std::move(script);
}

ShopScript MonitoringScript::get(const std::string& account_id) {
    std::lock_guard lock(m_mutex);
    auto it = m_shops.find(account_id);
    // Returns a copy made under the lock, so the caller never holds a reference into the map. An
    // unknown account yields a default-constructed ShopScript, not an error.
    return it == m_shops.end() ? ShopScript{} : it->second;
}

void MonitoringScript::clear() {
    std::lock_guard lock(m_mutex);
    m_shops.clear();
    // Request times are dropped too, so after a reset the next request_today for any account
    // counts as the first.
    m_requested_at.clear();
}

nlohmann::json MonitoringScript::list() {
    std::lock_guard lock(m_mutex);
    auto out = nlohmann::json::array();
    for (const auto& [id, s] : m_shops) {
        nlohmann::json campaigns = nlohmann::json::array();
        for (const auto& [cid, e] : s.campaigns) {
            campaigns.push_back({{"localId", cid},
                                 {"deliveryIssue", e.delivery_issue.value_or("")},
                                 {"freshness", e.freshness.value_or("")}});
        }
        out.push_back({{"accountId", id},
                       {"today", s.today_status.value_or("")},
                       {"budget", s.budget_status.value_or("")},
                       {"retry", s.retry_reason.value_or("")},
                       {"currencyUnknown", s.currency_unknown},
                       {"reportsMissing", s.reports_missing},
                       {"salesUnsupported", s.sales_unsupported},
                       {"campaigns", campaigns}});
    }
    return out;
}

// Example for one account: a call at 0 records 0 and returns false. A call at 1,000 returns true.
// A call at 3,600,000 is not under the hour, so it records 3,600,000 and returns false again.
bool MonitoringScript::request_today(const std::string& account_id, std::int64_t now_ms) {
    std::lock_guard lock(m_mutex);
    auto [it, added] = m_requested_at.try_emplace(account_id, now_ms);
    if (added) return false;
    // A now_ms earlier than the recorded time gives a negative difference, which also reports in
    // progress.
    if (now_ms - it->second < k_request_in_progress_ms) return true;
    it->second = now_ms;
    return false;
}

}  // namespace sandbox
