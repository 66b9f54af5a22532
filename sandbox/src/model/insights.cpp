// Analyses of the AI panel: explanations and budget candidates drawn from the fact table with the
// same sums the campaign pages show, so every figure cited can be checked against them.
#include "sandbox/insights.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sandbox/crypto.hpp"

namespace sandbox {

// ad_insight_settings holds both the "off:<scenario>" switches and the single "failure" entry. The
// UNIQUE preview_id is what lets execute_preview claim a preview once with INSERT OR IGNORE.
const char k_insights_schema[] = R"sql(
CREATE TABLE ad_insight_settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE ad_insights (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  scenario TEXT NOT NULL,
  proposals TEXT NOT NULL,
  currency TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE TABLE ad_ai_previews (
  id TEXT PRIMARY KEY,
  insight_id TEXT NOT NULL,
  proposal_id TEXT NOT NULL,
  org_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  campaign_id INTEGER NOT NULL,
  campaign_name TEXT NOT NULL,
  before_micros INTEGER NOT NULL,
  amount_micros INTEGER NOT NULL,
  currency TEXT NOT NULL,
  hash TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE TABLE ad_ai_executions (
  id TEXT PRIMARY KEY,
  preview_id TEXT NOT NULL UNIQUE,
  org_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  campaign_id INTEGER NOT NULL,
  status TEXT NOT NULL,
  message TEXT,
  created_at INTEGER NOT NULL,
  observed_micros INTEGER,
  reconciled_at INTEGER
);
CREATE INDEX ad_ai_executions_campaign ON ad_ai_executions(org_id, user_id, campaign_id, created_at);
)sql";

namespace {

// An analysis stays readable for half an hour of the service clock.
constexpr std::int64_t k_insight_ttl_ms = 30 * 60'000;
// Below these, ratios of a campaign swing with every extra click or order.
constexpr std::int64_t k_sufficient_clicks = 100;
constexpr std::int64_t k_sufficient_orders = 5;
// quality_of grades as follows: fewer than 10 clicks is insufficient; fewer than 100 clicks or
// fewer than 5 orders is limited.
constexpr std::int64_t k_minimum_clicks = 10;
// A budget used up by this local hour left the campaign out of the busiest evening traffic.
constexpr int k_early_hour = 20;
// What the sandbox's model charges per thousand tokens, in US dollars.
constexpr double k_cost_per_thousand_tokens = 0.002;

// The order is fixed, and enabled_scenarios returns the enabled ones in this order.
const std::vector<std::string>& all_scenarios() {
    static const std::vector<std::string> names = {k_scenario_explain, k_scenario_budget};
    return names;
}

// For example, fixed(0.12345, 2) gives "0.12".
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

int money_decimals(const std::string& currency) {
    return currency == "JPY" ? 0 : 2;
}

std::string window_days(AttributionWindow w) {
    return std::string(window_column_suffix(w));
}

// The texts the evidence and findings cite, from the same metric object the campaign pages read.
struct Figures {
    MetricTotals totals;
    Json metrics;
    std::string currency;

    // Micros are converted by money_amount and printed with the currency's decimals.
    std::string money(std::int64_t micros) const {
        return fixed(money_amount(micros), money_decimals(currency));
    }
    // Reads a value metrics_json already computed. Any non-number gives an empty text, which cite
    // turns into null.
    std::string money_value(const char* field) const {
        const Json& v = metrics[field];
        return v.is_number() ? fixed(v.get<double>(), money_decimals(currency)) : "";
    }
    // A fraction as a percentage with two decimals, as the campaign table writes it.
    std::string percent(const char* field) const {
        const Json& v = metrics[field];
        // A stored fraction is scaled by 100. For example, 0.2534 becomes "25.34".
        return v.is_number() ? fixed(v.get<double>() * 100, 2) : "";
    }
    std::string multiple(const char* field) const {
        const Json& v = metrics[field];
        return v.is_number() ? fixed(v.get<double>(), 2) : "";
    }
};

// metrics_json runs once here, so every ratio cited for these totals comes from the same object.
Figures figures_of(const MetricTotals& totals, const std::string& currency) {
    return {totals, metrics_json(totals), currency};
}

// Collects findings, evidence and proposals in call order. find numbers findings f1, f2 and so on,
// by how many already exist.
struct Builder {
    Json findings = Json::array();
    Json evidence = Json::array();
    Json proposals = Json::array();

    // Evidence with a value text; an empty text is a figure that cannot be computed (null).
    void cite(const std::string& id, const std::string& label, const std::string& value,
              const std::string& unit, const std::string& period) {
        evidence.push_back({{"id", id},
                            {"label", label},
                            {"value", value.empty() ? Json(nullptr) : Json(value)},
                            {"unit", unit},
                            {"period", period}});
    }
    void find(const std::string& summary, const std::string& quality, Json limitations) {
        findings.push_back({{"id", "f" + std::to_string(findings.size() + 1)},
                            {"summary", summary},
                            {"dataQuality", quality},
                            {"limitations", std::move(limitations)}});
    }
};

// A one-day range prints that day alone; a longer range prints "from to to".
std::string period_text(const DayRange& days) {
    if (days.from == days.to) return day_text(days.from);
    return day_text(days.from) + " to " + day_text(days.to);
}

// For example, 150 clicks with 3 orders is limited, while 9 clicks is insufficient whatever the
// orders.
std::string quality_of(const MetricTotals& m) {
    if (m.clicks < k_minimum_clicks) return "insufficient";
    if (m.clicks < k_sufficient_clicks || m.orders < k_sufficient_orders) return "limited";
    return "sufficient";
}

struct CampaignRow {
    std::int64_t id = 0;
    std::string name;
    std::string state;
    std::int64_t budget = 0;
};

// ?2 is bound to null when no campaign is requested, so the id filter passes for every campaign of
// the account. Ordering by id makes front() the lowest id.
Result<std::vector<CampaignRow>> campaigns_of(App& a, const AnalysisRequest& r) {
    std::vector<CampaignRow> out;
    TAVRIN_TRY(a.db->each(
        "SELECT id, name, state, budget_micros FROM ad_campaigns WHERE account_id = ?1 AND (?2 IS "
        "NULL OR id = ?2) ORDER BY id",
        {r.account_id, nullable(r.campaign_id)}, [&](const Row& row) {
            out.push_back({row.integer(0), row.text(1), row.text(2), row.integer(3)});
        }));
    return out;
}

// What a reader should keep in mind about the range, whatever the campaign.
Json range_limitations(const AnalysisRequest& r, std::int64_t today, const MetricTotals& m) {
    Json out = Json::array();
    // A range that ends today or later still includes an unfinished day.
    if (r.days.to >= today)
        out.push_back("Today is still in progress; its figures are incomplete.");
    // The window's suffix is its length in days.
    const int window_length = std::stoi(window_days(r.window));
    // For example, with a window length of 7 and today at day 100, any range ending after day 93
    // gets this note.
    if (r.days.to > today - window_length) {
        out.push_back("Orders and sales of the last days may still grow while the " +
                      std::to_string(window_length) + "-day attribution window is open.");
    }
    if (m.clicks < k_sufficient_clicks) {
        out.push_back("Only " + std::to_string(m.clicks) +
                      " clicks in the range; ratios can move a lot with a few more clicks or "
                      "orders.");
    }
    return out;
}

// Cites the totals, writes findings on outcome, traffic and conversion, then a last finding that
// compares the average daily spend with campaign c's current budget. Evidence ids are fixed names.
Result<void> explain(App& a, const AnalysisRequest& r, const CampaignRow& c,
                     const MetricTotals& totals, std::int64_t today, Builder& b) {
    const Figures f = figures_of(totals, r.currency);
    const std::string period = period_text(r.days);
    const std::string& cur = r.currency;
    b.cite("spend", "Spend", f.money(totals.spend), cur, period);
    b.cite("sales", "Sales", f.money(totals.sales), cur, period);
    b.cite("acos", "ACoS", f.percent("acos"), "%", period);
    b.cite("roas", "ROAS", f.multiple("roas"), "x", period);
    b.cite("orders", "Orders", std::to_string(totals.orders), "", period);
    b.cite("impressions", "Impressions", std::to_string(totals.impressions), "", period);
    b.cite("clicks", "Clicks", std::to_string(totals.clicks), "", period);
    b.cite("ctr", "CTR", f.percent("ctr"), "%", period);
    b.cite("cvr", "CVR", f.percent("cvr"), "%", period);
    b.cite("cpc", "CPC", f.money_value("cpc"), cur, period);

    const std::string quality = quality_of(totals);
    Json limits = range_limitations(r, today, totals);
    if (totals.sales > 0) {
        b.find("Spend of " + f.money(totals.spend) + " " + cur + " brought " +
                   f.money(totals.sales) + " " + cur + " in sales from " +
                   std::to_string(totals.orders) + " orders: ACoS " + f.percent("acos") +
                   "%, ROAS " + f.multiple("roas") + ".",
               quality, limits);
    } else {
        b.find("Spend of " + f.money(totals.spend) + " " + cur +
                   " brought no attributed sales, so ACoS cannot be computed for this range.",
               quality, limits);
    }
    b.find(std::to_string(totals.impressions) + " impressions led to " +
               std::to_string(totals.clicks) + " clicks (CTR " + f.percent("ctr") +
               "%) at an average cost per click of " + f.money_value("cpc") + " " + cur + ".",
           quality, Json::array());
    Json conversion_limits = Json::array();
    if (totals.orders < k_sufficient_orders) {
        conversion_limits.push_back("Fewer than " + std::to_string(k_sufficient_orders) +
                                    " orders; the conversion rate is a rough indication only.");
    }
    // With fewer than five orders, a sufficient grade drops to limited for this finding only. An
    // already limited or insufficient grade stays as it is.
    b.find(std::to_string(totals.clicks) + " clicks converted into " +
               std::to_string(totals.orders) + " orders (CVR " + f.percent("cvr") + "%).",
           totals.orders < k_sufficient_orders && quality == "sufficient" ? "limited" : quality,
           std::move(conversion_limits));

    // Budget use: the average day of the range against today's daily budget.
    MetricQuery q{r.account_id, std::nullopt, c.id, r.days, r.window};
    // The daily series is for campaign c alone and is used to find its highest day.
    auto series = TAVRIN_TRY(daily_series(*a.db, q));
    std::int64_t day_count = r.days.to - r.days.from + 1;
    // Integer division over at least one day. For example, 70 spent over 7 days averages 10.
    std::int64_t average = totals.spend / std::max<std::int64_t>(1, day_count);
    b.cite("budget", "Daily budget", f.money(c.budget), cur, "current");
    b.cite("averageDailySpend", "Average daily spend", f.money(average), cur, period);
    std::string summary = "Average daily spend of " + f.money(average) + " " + cur;
    // A budget of zero or less leaves out the percentage instead of dividing by it. For example,
    // an average of 8 against a budget of 10 gives "80.0%".
    if (c.budget > 0) {
        summary += " used " +
                   fixed(100.0 * static_cast<double>(average) / static_cast<double>(c.budget), 1) +
                   "% of the " + f.money(c.budget) + " " + cur + " daily budget";
    }
    // On a tie, max_element keeps the first largest day. An empty series adds no peak citation.
    auto peak = std::max_element(series.begin(), series.end(), [](const auto& x, const auto& y) {
        return x.second.spend < y.second.spend;
    });
    if (peak != series.end()) {
        b.cite("peakDailySpend", "Highest daily spend", f.money(peak->second.spend), cur,
               day_text(peak->first));
        summary += "; the highest day was " + day_text(peak->first) + " with " +
                   f.money(peak->second.spend) + " " + cur;
    }
    b.find(summary + ".", quality, Json::array());
    return success();
}

// One day on which a campaign used up its budget: when, and what it would have spent.
struct OutOfBudgetDay {
    std::int64_t day = 0;
    int hour = 0;  // the local hour by whose end the budget was used up
    std::int64_t spend = 0;
};

// A day counts only when its total spend reached the budget. Its hours are then summed from hour
// 0, and the first hour at which the running sum reaches the budget is recorded. For example, with
// a budget of 10 and hourly spend of 4, 4, 3, hour 2 is recorded.
Result<std::vector<OutOfBudgetDay>> out_of_budget_days(App& a, const AnalysisRequest& r,
                                                       const CampaignRow& c) {
    std::vector<OutOfBudgetDay> out;
    // A budget of zero or less never runs out, so no days are returned.
    if (c.budget <= 0) return out;
    MetricQuery q{r.account_id, std::nullopt, c.id, r.days, r.window};
    auto series = TAVRIN_TRY(daily_series(*a.db, q));
    for (const auto& [day, totals] : series) {
        // Only a day that reached the budget can have run out of it.
        if (totals.spend < c.budget) continue;
        auto hours = TAVRIN_TRY(hourly(*a.db, q, day));
        std::int64_t spent = 0;
        for (int h = 0; h < 24; ++h) {
            spent += hours[static_cast<std::size_t>(h)].spend;
            if (spent >= c.budget) {
                out.push_back({day, h, totals.spend});
                break;
            }
        }
    }
    return out;
}

// For example, 20 gives "20:00".
std::string clock_text(int hour) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:00", hour);
    return text;
}

// The next budget: what the busiest capped day spent with a tenth to spare, at most half as much
// again as now; in whole currency units when that still raises it, else in the smallest coin.
std::int64_t proposed_budget(std::int64_t budget, std::int64_t peak_spend,
                             const std::string& currency) {
    // coin is one whole unit for JPY and one hundredth of a unit otherwise. For example, in USD
    // with budget 10 and peak 13.4, wanted = min(14.74, 15) = 14.74, and whole = 14 > 10 gives 14.
    // A peak of 20 is capped at 15. With budget 0.05 and peak 0.05, wanted 0.055 floors to 0.05,
    // so budget + coin = 0.06 is returned.
    const std::int64_t coin = currency == "JPY" ? k_micros : k_micros / 100;
    const std::int64_t cap = budget + budget / 2;
    const std::int64_t wanted = std::min(peak_spend + peak_spend / 10, cap);
    const std::int64_t whole = wanted / k_micros * k_micros;
    if (whole > budget) return whole;
    return std::max(wanted / coin * coin, budget + coin);
}

// Only enabled campaigns are examined. A campaign gets a proposal when on at least one day its
// budget was used up before 20:00; otherwise a single finding explains that none was proposed.
Result<void> budget_candidates(App& a, const AnalysisRequest& r,
                               const std::vector<CampaignRow>& campaigns,
                               const std::unordered_map<std::int64_t, MetricTotals>& totals,
                               std::int64_t today, Builder& b) {
    const std::string period = period_text(r.days);
    const std::string& cur = r.currency;
    const std::int64_t day_count = r.days.to - r.days.from + 1;
    MetricTotals all;
    for (const auto& c : campaigns) {
        if (auto it = totals.find(c.id); it != totals.end()) all += it->second;
    }
    Json limits = range_limitations(r, today, all);
    limits.push_back(
        "Budgets are compared with the current daily budget; earlier budgets of the range are "
        "not known.");
    std::size_t examined = 0;
    for (const auto& c : campaigns) {
        if (c.state != "enabled") continue;
        ++examined;
        auto days = TAVRIN_TRY(out_of_budget_days(a, r, c));
        std::vector<OutOfBudgetDay> early;
        for (const auto& d : days) {
            // An hour h means the budget was reached during that hour, so it was used up by
            // h+1:00. For example, h = 19 counts (used up by 20:00), while h = 20 does not.
            if (d.hour + 1 <= k_early_hour) early.push_back(d);
        }
        if (early.empty()) continue;
        // A campaign absent from totals gets zero totals for its spend citation and its quality
        // grade.
        const Figures f = figures_of(totals.count(c.id) ? totals.at(c.id) : MetricTotals{}, cur);
        auto earliest =
            std::min_element(early.begin(), early.end(),
                             [](const auto& x, const auto& y) { return x.hour < y.hour; });
        auto busiest =
            std::max_element(early.begin(), early.end(),
                             [](const auto& x, const auto& y) { return x.spend < y.spend; });
        const std::string cid = public_id(EntityKind::campaign, c.id);
        // The busiest early day sets the amount, while the earliest hour is only cited.
        std::int64_t amount = proposed_budget(c.budget, busiest->spend, cur);
        b.cite(cid + ".budget", "Daily budget", f.money(c.budget), cur, "current");
        b.cite(cid + ".outOfBudgetDays", "Days out of budget before " + clock_text(k_early_hour),
               std::to_string(early.size()) + "/" + std::to_string(day_count), "days", period);
        b.cite(cid + ".earliestOutOfBudget", "Budget used up by", clock_text(earliest->hour + 1),
               "local time", day_text(earliest->day));
        b.cite(cid + ".peakDailySpend", "Highest daily spend", f.money(busiest->spend), cur,
               day_text(busiest->day));
        b.cite(cid + ".spend", "Spend", f.money(f.totals.spend), cur, period);
        b.find(c.name + " used up its daily budget of " + f.money(c.budget) + " " + cur +
                   " before " + clock_text(k_early_hour) + " on " + std::to_string(early.size()) +
                   " of " + std::to_string(day_count) + " days, at the earliest by " +
                   clock_text(earliest->hour + 1) + " on " + day_text(earliest->day) + ".",
               quality_of(f.totals), limits);
        // The action carries the public campaign id and the amount in display units.
        // preview_proposal reads exactly these fields back.
        b.proposals.push_back(
            {{"id", "budget-" + cid},
             {"reason", c.name + " stopped serving before the busy evening hours on " +
                            std::to_string(early.size()) + " days; raising its daily budget from " +
                            f.money(c.budget) + " to " + f.money(amount) + " " + cur +
                            " (at most half as much again per step) keeps it serving longer."},
             {"action", {{"campaignId", cid}, {"amount", money_amount(amount)}, {"currency", cur}}},
             {"evidenceIds",
              Json::array({cid + ".budget", cid + ".outOfBudgetDays", cid + ".earliestOutOfBudget",
                           cid + ".peakDailySpend"})}});
    }
    // With no proposal, one finding names the requested campaign, or else the count of enabled
    // campaigns examined.
    if (b.proposals.empty()) {
        std::string subject = r.campaign_id && !campaigns.empty()
                                  ? campaigns.front().name
                                  : std::to_string(examined) + " enabled campaigns";
        b.find("No budget change proposed: " + subject +
                   " did not use up the daily budget before " + clock_text(k_early_hour) +
                   " on any day of " + period + ".",
               quality_of(all), limits);
    }
    return success();
}

// The token count is a formula over the answer's size. For example, 10 evidence items, 4 findings
// and 1 proposal give 640 + 380 + 340 + 120 = 1480 tokens. The cost is then 1480 / 1000 × 0.002 =
// 0.00296 USD, rounded to five decimals.
Json usage_of(const Builder& b) {
    std::int64_t tokens = 640 + 38 * static_cast<std::int64_t>(b.evidence.size()) +
                          85 * static_cast<std::int64_t>(b.findings.size()) +
                          120 * static_cast<std::int64_t>(b.proposals.size());
    double cost =
        std::round(static_cast<double>(tokens) * k_cost_per_thousand_tokens * 100.0) / 100'000.0;
    return {{"totalTokens", tokens},
            {"costs", Json::array({{{"amount", cost}, {"currency", "USD"}}})}};
}

// Consumes one use of the scripted failure under the database hold. remaining counts down, and the
// row is deleted when it reaches zero, so a count of 2 fails the next two analyses. A stored value
// that is not an object is ignored and left in place.
Result<std::optional<Json>> take_scripted_failure(App& a) {
    auto held = a.db->hold();
    auto stored = TAVRIN_TRY(
        a.db->first<Json>("SELECT value FROM ad_insight_settings WHERE name = 'failure'", {},
                          [](const Row& r) { return Json::parse(r.text(0), nullptr, false); }));
    if (!stored || !stored->is_object()) return std::optional<Json>();
    // A missing remaining reads as 0, giving -1. That still deletes the entry and still returns it
    // as a failure.
    std::int64_t left = stored->value("remaining", 0) - 1;
    if (left <= 0) {
        TAVRIN_TRY(a.db->execute("DELETE FROM ad_insight_settings WHERE name = 'failure'"));
    } else {
        (*stored)["remaining"] = left;
        TAVRIN_TRY(a.db->execute("UPDATE ad_insight_settings SET value = ? WHERE name = 'failure'",
                                 {stored->dump()}));
    }
    return stored;
}

}  // namespace

// A scenario is on unless an "off:<name>" row exists. substr(4) drops the "off:" prefix.
Result<std::vector<std::string>> enabled_scenarios(App& a) {
    std::vector<std::string> off;
    TAVRIN_TRY(a.db->each("SELECT name FROM ad_insight_settings WHERE name LIKE 'off:%'", {},
                          [&](const Row& r) { off.push_back(r.text(0).substr(4)); }));
    std::vector<std::string> on;
    for (const auto& name : all_scenarios()) {
        if (std::find(off.begin(), off.end(), name) == off.end()) on.push_back(name);
    }
    return on;
}

// Unknown names are rejected before anything changes. The switches are then rewritten in one
// transaction, turning off every known scenario not in the list, so an empty list turns all of
// them off.
Result<void> set_enabled_scenarios(App& a, const std::vector<std::string>& scenarios) {
    for (const auto& name : scenarios) {
        if (std::find(all_scenarios().begin(), all_scenarios().end(), name) ==
            all_scenarios().end())
            return unprocessable("scenarios may name explain_performance and budget_candidates");
    }
    Database::Transaction tx(*a.db);
    TAVRIN_TRY(a.db->execute("DELETE FROM ad_insight_settings WHERE name LIKE 'off:%'"));
    for (const auto& name : all_scenarios()) {
        if (std::find(scenarios.begin(), scenarios.end(), name) != scenarios.end()) continue;
        TAVRIN_TRY(a.db->execute("INSERT INTO ad_insight_settings (name, value) VALUES (?, '1')",
                                 {"off:" + name}));
    }
    return tx.commit();
}

// A count of zero or less clears any scripted failure. Otherwise the entry is replaced, which
// resets the remaining count.
Result<void> script_analysis_failure(App& a, const std::string& message, std::int64_t count) {
    if (count <= 0) {
        TAVRIN_TRY(a.db->execute("DELETE FROM ad_insight_settings WHERE name = 'failure'"));
        return success();
    }
    TAVRIN_TRY(a.db->execute(
        "INSERT OR REPLACE INTO ad_insight_settings (name, value) VALUES ('failure', ?)",
        {Json{{"message", message}, {"remaining", count}}.dump()}));
    return success();
}

// Runs in this order: the scenario switch, then a scripted failure (answered with status 502 and
// fixed usage), then the facts. The proposals are stored with the analysis so preview_proposal can
// find them until it expires.
Result<Reply> run_analysis(App& a, const Principal& who, const AnalysisRequest& r) {
    auto on = TAVRIN_TRY(enabled_scenarios(a));
    if (std::find(on.begin(), on.end(), r.scenario) == on.end())
        return conflict("The analysis " + r.scenario + " is switched off for now.");
    if (auto failure = TAVRIN_TRY(take_scripted_failure(a))) {
        return Reply::of({{"message", failure->value("message", "The model did not answer.")},
                          {"usage",
                           {{"totalTokens", 212},
                            {"costs", Json::array({{{"amount", 0.00042}, {"currency", "USD"}}})}}}},
                         502);
    }
    const std::int64_t now = a.now_ms();
    const std::int64_t today = local_day(r.timezone, now);
    auto campaigns = TAVRIN_TRY(campaigns_of(a, r));
    // Only a requested campaign outside the account is not_found. Without one, the request goes on
    // to the totals.
    if (r.campaign_id && campaigns.empty())
        return not_found("no campaign " + public_id(EntityKind::campaign, *r.campaign_id) +
                         " in the ad account " + r.account_id);
    MetricQuery q{r.account_id, std::nullopt, r.campaign_id, r.days, r.window};
    auto totals = TAVRIN_TRY(campaign_totals(*a.db, q));
    MetricTotals all;
    for (const auto& [id, t] : totals) all += t;

    Builder b;
    std::string source = "facts";
    // With no impressions at all, either scenario gives one insufficient finding with source
    // no-data.
    if (all.impressions == 0) {
        source = "no-data";
        b.find("No impressions in " + period_text(r.days) + "; there is nothing to analyse.",
               "insufficient", Json::array());
    } else if (r.scenario == k_scenario_explain) {
        TAVRIN_TRY(explain(a, r, campaigns.front(), all, today, b));
    } else {
        TAVRIN_TRY(budget_candidates(a, r, campaigns, totals, today, b));
    }
    std::string quality = source == "no-data" ? "insufficient" : quality_of(all);

    // Analyses long past their expiry can no longer be previewed; their previews stay with the
    // executions that refer to them.
    TAVRIN_TRY(a.db->execute("DELETE FROM ad_insights WHERE expires_at < ?", {now - k_day_ms}));
    std::string id = "ins-" + random_hex(8);
    // After this time, preview_proposal refuses the analysis. The cleanup above deletes it once a
    // further day has passed.
    const std::int64_t expires = now + k_insight_ttl_ms;
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_insights (id, org_id, user_id, account_id, scenario, proposals, currency, "
        "created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, who.org_id, who.user_id, r.account_id, r.scenario, b.proposals.dump(), r.currency, now,
         expires}));
    // Usage must be computed here, before the moves below empty the builder's arrays.
    Json usage = usage_of(b);
    Json answer{{"insightId", id},
                {"scenario", r.scenario},
                {"adAccountId", r.account_id},
                {"campaignId", r.campaign_id ? Json(public_id(EntityKind::campaign, *r.campaign_id))
                                             : Json(nullptr)},
                {"from", day_text(r.days.from)},
                {"to", day_text(r.days.to)},
                {"attributionWindow", window_days(r.window) + "d"},
                {"createdAt", iso8601(now)},
                {"expiresAt", iso8601(expires)},
                {"source", source},
                {"dataQuality", quality},
                {"findings", std::move(b.findings)},
                {"evidence", std::move(b.evidence)},
                {"proposals", std::move(b.proposals)},
                {"usage", std::move(usage)}};
    return Reply::of(std::move(answer));
}

}  // namespace sandbox
