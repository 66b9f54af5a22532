#pragma once
// What the dashboard's data sources report for a shop, as tests script it: the collection state of
// today's reports and of the budget snapshots, a scheduled collection retry, a lost currency, a
// period without report rows or without sales for the window, and per-campaign delivery evidence.
// Unscripted shops report complete, fresh data.
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace sandbox {

struct CampaignEvidence {
    std::optional<std::string> delivery_issue;
    std::optional<std::string> freshness;
};

struct ShopScript {
    std::optional<std::string> today_status;
    std::optional<std::string> budget_status;
    std::optional<std::string> retry_reason;
    bool currency_unknown = false;
    bool reports_missing = false;
    bool sales_unsupported = false;
    std::map<std::string, CampaignEvidence> campaigns;  // by public campaign id
};

bool valid_today_status(const std::string& s);
bool valid_budget_status(const std::string& s);
bool valid_retry_reason(const std::string& s);
bool valid_delivery_issue(const std::string& s);
bool valid_freshness(const std::string& s);

class MonitoringScript {
  public:
    void set(const std::string& account_id, ShopScript script);
    ShopScript get(const std::string& account_id);
    void clear();
    nlohmann::json list();

    // Today's report request of an account: true when one was already asked for within the hour,
    // so it is in progress and not submitted again.
    bool request_today(const std::string& account_id, std::int64_t now_ms);

  private:
    std::mutex m_mutex;
    std::map<std::string, ShopScript> m_shops;
    std::map<std::string, std::int64_t> m_requested_at;
};

}  // namespace sandbox
