/*
 * Seeds a sandbox account with five made-up campaign change records spread over the past six days.
 * They are drawn from the account's first Sponsored Brands and Sponsored Display campaigns.
 * campaigns_of reads up to two non-archived campaigns of one ad type, and the helpers derive
 * plausible "before" values from each campaign's current facts. seed_change_history writes one
 * ad_changes row per Entry, timed relative to the caller's now_ms. Nothing is written unless both
 * ad types have at least one campaign.
 */
#include "sandbox/change_history.hpp"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "sandbox/ads_model.hpp"

namespace sandbox {
namespace {

using Json = nlohmann::json;

// Milliseconds in one hour; entry ages are multiples of it, so 6 * 24 * k_hour lies six days
// before now_ms.
constexpr std::int64_t k_hour = 3'600'000;

struct CampaignFacts {
    std::int64_t id = 0;
    std::string name;
    std::string state;
    std::int64_t budget_micros = 0;
    std::string bidding_strategy;
};

// Ordering by id with LIMIT 2 yields the two lowest-id non-archived campaigns; with only one such
// campaign the vector has a single element, so front() and back() name the same campaign.
Result<std::vector<CampaignFacts>> campaigns_of(Database& db, const std::string& account_id,
                                                AdType type) {
    std::vector<CampaignFacts> out;
    TAVRIN_TRY(
        db.each("SELECT id, name, state, budget_micros, bidding_strategy FROM ad_campaigns "
                "WHERE account_id = ? AND ad_type = ? AND state != 'archived' ORDER BY id LIMIT 2",
                {account_id, static_cast<std::int64_t>(type)}, [&](const Row& r) {
                    out.push_back({r.integer(0), r.text(1), r.text(2), r.integer(3), r.text(4)});
                }));
    return out;
}

// An earlier budget a person or rule would plausibly have raised from: a fifth lower, in cents.
double earlier_budget(std::int64_t micros) {
    // Example: a budget that money_from_micros reads as 25.00 gives round(25.00 * 80) / 100 = 2000
    // / 100 = 20.00.
    return std::round(money_from_micros(micros) * 80.0) / 100.0;
}

// Any state other than "enabled", including an empty one, maps to "enabled", so the "before" state
// differs from the current one whenever that is "enabled" or "paused".
std::string other_state(const std::string& state) {
    return state == "enabled" ? "paused" : "enabled";
}

// One seeded change; age_ms is subtracted from now_ms to form its timestamp, and before and after
// are stored as serialized JSON text.
struct Entry {
    std::int64_t age_ms;
    const char* user_id;  // null for automatic changes
    std::int64_t campaign;
    const char* action;
    Json before;
    Json after;
    const char* source;  // empty: not recorded
};

}  // namespace

Result<void> seed_change_history(Database& db, const std::string& account_id, std::int64_t now_ms) {
    auto brands = TAVRIN_TRY(campaigns_of(db, account_id, AdType::sponsored_brands));
    auto display = TAVRIN_TRY(campaigns_of(db, account_id, AdType::sponsored_display));
    // Enabled Sponsored Products campaigns stay without history, so their first change is the
    // first record of their own.
    if (brands.empty() || display.empty()) return success();
    // When an ad type has only one campaign, sb and sb2 (or sd and sd2) are the same campaign,
    // which then receives every entry aimed at either.
    const CampaignFacts& sb = brands.front();
    const CampaignFacts& sb2 = brands.back();
    const CampaignFacts& sd = display.front();
    const CampaignFacts& sd2 = display.back();
    const double sb_budget = money_from_micros(sb.budget_micros);
    const double sb2_budget = money_from_micros(sb2.budget_micros);

    std::vector<Entry> entries;
    entries.push_back({6 * 24 * k_hour,
                       nullptr,
                       sd2.id,
                       "update",
                       {{"name", sd2.name + " (draft)"}},
                       {{"name", sd2.name}},
                       ""});
    entries.push_back({3 * 24 * k_hour,
                       nullptr,
                       sb2.id,
                       "update",
                       {{"state", other_state(sb2.state)},
                        {"budgetAmount", earlier_budget(sb2.budget_micros)},
                        {"biddingStrategy", "legacyForSales"}},
                       {{"state", sb2.state},
                        {"budgetAmount", sb2_budget},
                        {"biddingStrategy", sb2.bidding_strategy}},
                       "automation"});
    entries.push_back({2 * 24 * k_hour,
                       "usr-operator",
                       sb.id,
                       "updateBudget",
                       {{"budgetAmount", earlier_budget(sb.budget_micros)}},
                       {{"budgetAmount", sb_budget}},
                       "api"});
    // Older rule engines wrote their name into the record instead of the source column.
    entries.push_back({26 * k_hour,
                       nullptr,
                       sd.id,
                       sd.state == "enabled" ? "resume" : "pause",
                       {{"state", other_state(sd.state)}},
                       {{"state", sd.state}, {"source", "automation"}},
                       ""});
    entries.push_back({5 * k_hour,
                       "usr-operator",
                       sb.id,
                       "update",
                       {{"biddingStrategy", "legacyForSales"}},
                       {{"biddingStrategy", sb.bidding_strategy}},
                       "ai"});

    // The INSERT ... SELECT takes org_id from the ad_accounts row, so an unknown account_id
    // inserts nothing yet still returns success; every row is marked succeeded and
    // platform-confirmed with no request key. A null user_id binds SQL NULL, while an empty source
    // is stored as an empty string, not NULL.
    for (const auto& e : entries) {
        TAVRIN_TRY(db.execute(
            "INSERT INTO ad_changes (at, org_id, user_id, account_id, entity_kind, entity_id, "
            "action, before, after, source, outcome, platform_confirmed, request_key) "
            "SELECT ?, org_id, ?, id, ?, ?, ?, ?, ?, ?, 'succeeded', 1, NULL FROM ad_accounts "
            "WHERE id = ?",
            {now_ms - e.age_ms, e.user_id ? SqlValue(e.user_id) : SqlValue(nullptr),
             std::string(entity_family(EntityKind::campaign)),
             public_id(EntityKind::campaign, e.campaign), std::string(e.action), e.before.dump(),
             e.after.dump(), std::string(e.source), account_id}));
    }
    return success();
}

}  // namespace sandbox
