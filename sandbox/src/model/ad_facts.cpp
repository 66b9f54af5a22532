/*
 * Generates deterministic, synthetic hourly ad figures for an account's keywords and product
 * targets and keeps per-campaign daily sums in step. start_fact_history registers an account with
 * filled_until at local midnight of the first history day. fill_facts loads the account, its
 * campaigns and its leaves with their search terms, asks plan_day for each leaf's hours on each
 * local day, keeps only the hours between filled_until and the last whole hour, and inserts them.
 * plan_day draws from a Stream seeded by leaf and day, so with unchanged budgets and bids a leaf's
 * day always yields the same figures. The facts, the rebuilt daily sums and the new filled_until
 * are written in one transaction.
 */
#include "sandbox/ad_facts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "sandbox/ads_model.hpp"

namespace sandbox {
namespace {

// Bit mixer used both to seed and to advance Stream; the same input always gives the same output.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A small deterministic stream of numbers for one (leaf, day).
class Stream {
  public:
    explicit Stream(std::uint64_t seed) : m_state(mix(seed)) {}
    double uniform() {
        m_state = mix(m_state);
        // Shifting off the low 11 bits and dividing scales the state to a fraction in [0, 1).
        return static_cast<double>(m_state >> 11) / 9007199254740992.0;
    }
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }

  private:
    std::uint64_t m_state;
};

// Share of a day's traffic per local hour: quiet nights, a lunchtime bump, busy evenings.
constexpr std::array<double, 24> k_diurnal = {0.25, 0.15, 0.1, 0.08, 0.08, 0.12, 0.3,  0.55,
                                              0.8,  0.95, 1.0, 1.1,  1.2,  1.15, 1.05, 1.0,
                                              1.0,  1.1,  1.3, 1.5,  1.6,  1.5,  1.1,  0.6};

struct Campaign {
    // Budget in micros; `leaves` is counted by load_leaves and divides the daily spend among the
    // campaign's leaves.
    std::int64_t budget = 0;
    bool enabled = false;
    std::int64_t quiet_since = 0;  // 0: never went quiet before the seed
    std::int64_t start_day = 0;
    std::int64_t end_day = 0;  // 0: open
    int leaves = 0;
    double spend_factor = 1;
};

struct Leaf {
    int kind = 0;
    std::int64_t id = 0;
    std::int64_t campaign_id = 0;
    std::int64_t ad_group_id = 0;
    std::int64_t bid = 0;
    bool enabled = false;
    std::vector<std::int64_t> terms;
};

struct Account {
    std::string timezone;
    std::int64_t seeded_at = 0;
    std::int64_t filled_until = 0;
    // Scales dollar-sized prices and default bids into the account's currency, see currency_scale
    // below.
    double currency_scale = 1;         // local money per US dollar, roughly
    std::int64_t minor_unit = 10'000;  // micros of the smallest coin
};

struct HourFigures {
    int hour = 0;
    std::int64_t term_id = 0;
    // Spend and sales are in micros, already rounded down to the account's smallest coin.
    std::int64_t impressions = 0, clicks = 0, spend = 0;
    // Index 0 to 3 are the 1, 7, 14 and 30 day attribution windows.
    std::array<std::int64_t, 4> sales{}, orders{};
};

double currency_scale(const std::string& code) {
    // Unknown or missing codes count as dollars (scale 1).
    if (code == "JPY") return 150;
    if (code == "MXN") return 17;
    if (code == "CAD") return 1.35;
    if (code == "EUR") return 0.92;
    if (code == "GBP") return 0.79;
    return 1;
}

// One leaf's traffic for one local day: how much, in which hours, and what it brought.
std::vector<HourFigures> plan_day(const Account& account, const Campaign& c, const Leaf& leaf,
                                  std::int64_t day) {
    std::vector<HourFigures> out;
    // Seeded by leaf kind and id only, so a leaf's weight, click rate, conversion rate and price
    // stay the same on every day.
    Stream traits(static_cast<std::uint64_t>(leaf.kind) << 56 ^
                  static_cast<std::uint64_t>(leaf.id) * 0x100000001b3ULL);
    const double weight = traits.between(0.3, 1.7);
    const double ctr = traits.between(0.002, 0.012);
    const double cvr = traits.between(0.04, 0.16);
    const double price = traits.between(12, 65) * account.currency_scale;
    // A leaf without a bid pays a default of 0.9 dollars per click in local money.
    const double cpc_money =
        leaf.bid > 0 ? money_from_micros(leaf.bid) : 0.9 * account.currency_scale;
    // Many clauses of an account never win an impression.
    if (traits.uniform() < 0.3) return out;

    // This stream also mixes in the day, so daily volume, hours and counts vary from day to day
    // but repeat for the same day.
    Stream s(static_cast<std::uint64_t>(leaf.kind) << 60 ^
             static_cast<std::uint64_t>(leaf.id) << 20 ^ static_cast<std::uint64_t>(day));
    // Adding 11 keeps the value non-negative for negative days, since % keeps the sign: day 0
    // gives 4, day −1 gives 3; days with 0 or 6 get a 12 % lift.
    int wd = static_cast<int>(((day % 7) + 11) % 7);
    double weekday_factor = (wd == 0 || wd == 6) ? 1.12 : 1.0;
    double daily_spend =
        money_from_micros(c.budget) * c.spend_factor * weekday_factor * s.between(0.65, 1.3);
    // Example: budget 50, spend_factor 0.5, weekday factor 1 and a draw of 1 give 25 a day; over 5
    // leaves that is 5, at cpc 1.0 (0.85 after the discount) about 5.9 clicks, and at ctr 0.005
    // about 1176 impressions.
    double clicks_day = daily_spend / std::max(1, c.leaves) / (cpc_money * 0.85) * weight;
    double impressions_day = clicks_day / ctr;
    if (impressions_day < 1) return out;

    // Traffic comes in a handful of hours per day; weak clauses appear on some days only.
    double chunk = std::max(120.0, impressions_day / 6);
    double wanted = impressions_day / chunk;
    int hours = static_cast<int>(wanted);
    if (s.uniform() < wanted - hours) ++hours;
    if (hours == 0) return out;
    double total_weight = 0;
    for (double w : k_diurnal) total_weight += w;
    std::array<bool, 24> taken{};
    // Hours are drawn weighted by k_diurnal; two draws can land on the same hour, so fewer
    // distinct hours than `hours` may result.
    for (int i = 0; i < hours; ++i) {
        double pick = s.uniform() * total_weight;
        int h = 0;
        // Walks the weights subtracting each; the h < 23 bound makes the last hour take any
        // remainder left by rounding.
        while (h < 23 && pick >= k_diurnal[static_cast<std::size_t>(h)])
            pick -= k_diurnal[static_cast<std::size_t>(h++)];
        taken[static_cast<std::size_t>(h)] = true;
    }
    for (int h = 0; h < 24; ++h) {
        if (!taken[static_cast<std::size_t>(h)]) continue;
        HourFigures f;
        f.hour = h;
        f.impressions = std::max<std::int64_t>(1, std::llround(chunk * s.between(0.6, 1.4)));
        // Adding a uniform draw before flooring rounds up with a chance equal to the fraction: 2.3
        // expected clicks give 3 about 30 % of the time.
        f.clicks = static_cast<std::int64_t>(
            std::floor(static_cast<double>(f.impressions) * ctr + s.uniform()));
        double cpc = cpc_money * s.between(0.7, 1.0);
        std::int64_t spend = micros_from_money(cpc * static_cast<double>(f.clicks)).value_or(0);
        // Truncates to whole coins: with a 10,000 micro coin, 1,234,567 micros become 1,230,000.
        f.spend = spend / account.minor_unit * account.minor_unit;
        std::int64_t orders30 = static_cast<std::int64_t>(
            std::floor(static_cast<double>(f.clicks) * cvr + s.uniform()));
        // Longer windows attribute at least what shorter ones do.
        std::int64_t orders14 = std::max<std::int64_t>(0, orders30 - (s.uniform() < 0.08 ? 1 : 0));
        std::int64_t orders7 = std::max<std::int64_t>(0, orders14 - (s.uniform() < 0.12 ? 1 : 0));
        std::int64_t orders1 = std::max<std::int64_t>(0, orders7 - (s.uniform() < 0.3 ? 1 : 0));
        f.orders = {orders1, orders7, orders14, orders30};
        std::int64_t unit = micros_from_money(price * s.between(0.9, 1.1)).value_or(0) /
                            account.minor_unit * account.minor_unit;
        for (std::size_t w = 0; w < 4; ++w) f.sales[w] = f.orders[w] * unit;
        // Each hour's figures are charged to one search term of the leaf, picked uniformly; a leaf
        // with no terms leaves term_id at 0.
        if (!leaf.terms.empty())
            f.term_id = leaf.terms[static_cast<std::size_t>(
                s.uniform() * static_cast<double>(leaf.terms.size()))];
        out.push_back(f);
    }
    return out;
}

Result<Account> load_account(Database& db, const std::string& account_id) {
    auto found = TAVRIN_TRY(db.first<Account>(
        "SELECT f.timezone, f.seeded_at, f.filled_until, COALESCE(a.currency_code, 'USD') FROM "
        "ad_fact_fill f "
        "LEFT JOIN ad_accounts a ON a.id = f.account_id WHERE f.account_id = ?",
        {account_id}, [](const Row& r) {
            Account a;
            a.timezone = r.text(0);
            a.seeded_at = r.integer(1);
            a.filled_until = r.integer(2);
            std::string currency = r.text(3);
            a.currency_scale = currency_scale(currency);
            // Yen get a whole-unit coin (k_micros); every other currency a coin of 10,000 micros.
            a.minor_unit = currency == "JPY" ? k_micros : 10'000;
            return a;
        }));
    // An account never passed to start_fact_history has no fill row and answers 404.
    if (!found) return not_found("no fact history for account " + account_id);
    return std::move(*found);
}

Result<std::unordered_map<std::int64_t, Campaign>> load_campaigns(Database& db,
                                                                  const std::string& account_id) {
    std::unordered_map<std::int64_t, Campaign> out;
    TAVRIN_TRY(db.each(
        "SELECT id, budget_micros, state, status, quiet_since_ms, start_date, end_date FROM "
        "ad_campaigns "
        "WHERE account_id = ?",
        {account_id}, [&](const Row& rw) {
            Campaign c;
            c.budget = rw.integer(1);
            // Enabled only when both state and status read "enabled"; this decides traffic after
            // the seed.
            c.enabled = rw.text(2) == "enabled" && rw.text(3) == "enabled";
            c.quiet_since = rw.is_null(4) ? 0 : rw.integer(4);
            c.start_day = parse_day(rw.text(5)).value_or(0);
            // A null end date is stored as 0 (open); an unparsable start date also becomes 0, so
            // the campaign runs from the first fill day.
            c.end_day = rw.is_null(6) ? 0 : parse_day(rw.text(6)).value_or(0);
            // spend_factor comes from the campaign id alone, so it is stable across fills and
            // restarts.
            Stream s(static_cast<std::uint64_t>(rw.integer(0)) * 0x9e3779b1ULL);
            c.spend_factor = s.between(0.35, 1.0);
            out.emplace(rw.integer(0), c);
        }));
    return out;
}

Result<std::vector<Leaf>> load_leaves(Database& db, const std::string& account_id,
                                      std::unordered_map<std::int64_t, Campaign>& campaigns) {
    std::vector<Leaf> leaves;
    // Negative keywords and targets never get traffic; a leaf without an ad group counts its group
    // as enabled.
    TAVRIN_TRY(db.each(
        "SELECT 1, k.id, k.campaign_id, COALESCE(k.ad_group_id, 0), k.bid_micros, k.state, "
        "COALESCE(g.state, 'enabled') "
        "FROM ad_keywords k LEFT JOIN ad_groups g ON g.id = k.ad_group_id "
        "WHERE k.account_id = ?1 AND k.is_negative = 0 "
        "UNION ALL SELECT 2, t.id, t.campaign_id, COALESCE(t.ad_group_id, 0), t.bid_micros, "
        "t.state, "
        "COALESCE(g.state, 'enabled') FROM ad_product_targets t LEFT JOIN ad_groups g ON g.id = "
        "t.ad_group_id "
        "WHERE t.account_id = ?1 AND t.is_negative = 0 ORDER BY 1, 2",
        {account_id}, [&](const Row& rw) {
            Leaf l;
            l.kind = static_cast<int>(rw.integer(0));
            l.id = rw.integer(1);
            l.campaign_id = rw.integer(2);
            l.ad_group_id = rw.integer(3);
            l.bid = rw.is_null(4) ? 0 : rw.integer(4);
            l.enabled = rw.text(5) == "enabled" && rw.text(6) == "enabled";
            leaves.push_back(std::move(l));
        }));
    std::unordered_map<std::int64_t, std::size_t> by_key;
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        // Keywords are keyed by their id and other leaves by the negated id, so the two tables'
        // ids can share one map without colliding.
        by_key[leaves[i].kind == k_leaf_keyword ? leaves[i].id : -leaves[i].id] = i;
        if (auto c = campaigns.find(leaves[i].campaign_id); c != campaigns.end())
            ++c->second.leaves;
    }
    TAVRIN_TRY(db.each(
        "SELECT s.leaf_kind, s.leaf_id, s.id FROM ad_search_terms s WHERE s.leaf_kind = 1 AND "
        "s.leaf_id IN "
        "(SELECT id FROM ad_keywords WHERE account_id = ?1) UNION ALL SELECT s.leaf_kind, "
        "s.leaf_id, s.id "
        "FROM ad_search_terms s WHERE s.leaf_kind = 2 AND s.leaf_id IN (SELECT id FROM "
        "ad_product_targets "
        "WHERE account_id = ?1) ORDER BY 3",
        {account_id}, [&](const Row& rw) {
            // Terms whose leaf was not loaded are ignored; ORDER BY 3 keeps each leaf's terms in
            // id order, which keeps the term picked in plan_day stable.
            std::int64_t key = rw.integer(0) == k_leaf_keyword ? rw.integer(1) : -rw.integer(1);
            if (auto it = by_key.find(key); it != by_key.end())
                leaves[it->second].terms.push_back(rw.integer(2));
        }));
    return leaves;
}

}  // namespace

Result<void> start_fact_history(Database& db, const std::string& account_id,
                                const std::string& timezone, std::int64_t seeded_at,
                                int history_days) {
    // Example: with history_days 30 the first fill produces 30 local days before the seed day plus
    // the seed day up to the last whole hour.
    std::int64_t first_day = local_day(timezone, seeded_at) - history_days;
    // A repeated call keeps the existing row, so progress already filled is never reset.
    TAVRIN_TRY(db.execute(
        "INSERT INTO ad_fact_fill (account_id, timezone, seeded_at, filled_until) VALUES (?, ?, ?, "
        "?) "
        "ON CONFLICT (account_id) DO NOTHING",
        {account_id, timezone, seeded_at, utc_of_local(timezone, first_day, 0)}));
    return success();
}

Result<void> fill_facts(Database& db, const std::string& account_id, std::int64_t now_ms) {
    auto held = db.hold();
    auto account = TAVRIN_TRY(load_account(db, account_id));
    // Rounded down to the hour: only hours that have fully ended are generated, and a call within
    // the same hour returns at once.
    std::int64_t until = now_ms / k_hour_ms * k_hour_ms;
    if (account.filled_until >= until) return success();

    Database::Transaction tx(db);
    auto campaigns = TAVRIN_TRY(load_campaigns(db, account_id));
    auto leaves = TAVRIN_TRY(load_leaves(db, account_id, campaigns));

    const std::string& zone = account.timezone;
    // The first day may be partly filled already; the check on each hour below keeps only hours
    // not yet filled, so rerunning plan_day on that day adds no duplicates.
    std::int64_t first_day = local_day(zone, account.filled_until);
    std::int64_t last_day = local_day(zone, until - 1);
    constexpr const char* k_insert =
        "INSERT INTO ad_facts (campaign_id, day, hour, leaf_kind, leaf_id, ad_group_id, term_id, "
        "impressions, clicks, "
        "spend, sales1, sales7, sales14, sales30, orders1, orders7, orders14, orders30) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT DO UPDATE SET impressions = impressions + excluded.impressions, clicks = "
        "clicks + excluded.clicks, "
        "spend = spend + excluded.spend, sales1 = sales1 + excluded.sales1, sales7 = sales7 + "
        "excluded.sales7, "
        "sales14 = sales14 + excluded.sales14, sales30 = sales30 + excluded.sales30, "
        "orders1 = orders1 + excluded.orders1, orders7 = orders7 + excluded.orders7, "
        "orders14 = orders14 + excluded.orders14, orders30 = orders30 + excluded.orders30";
    // Campaign by campaign and day by day, so rows arrive in the table's key order.
    std::sort(leaves.begin(), leaves.end(), [](const Leaf& x, const Leaf& y) {
        return std::tie(x.campaign_id, x.kind, x.id) < std::tie(y.campaign_id, y.kind, y.id);
    });
    // Walks each run of leaves of one campaign; leaves whose campaign row is missing are skipped.
    for (std::size_t begin = 0; begin < leaves.size();) {
        std::size_t end = begin;
        while (end < leaves.size() && leaves[end].campaign_id == leaves[begin].campaign_id) ++end;
        auto c = campaigns.find(leaves[begin].campaign_id);
        if (c == campaigns.end()) {
            begin = end;
            continue;
        }
        const Campaign& campaign = c->second;
        // Starts at the later of the fill's first day and the campaign start, and stops after the
        // end day when one is set.
        for (std::int64_t day = std::max(first_day, campaign.start_day);
             day <= last_day && (campaign.end_day == 0 || day <= campaign.end_day); ++day) {
            for (std::size_t i = begin; i < end; ++i) {
                const Leaf& leaf = leaves[i];
                if (!leaf.enabled) continue;
                for (const HourFigures& f : plan_day(account, campaign, leaf, day)) {
                    std::int64_t at = utc_of_local(zone, day, f.hour);
                    if (at < account.filled_until || at >= until) continue;
                    // Before the seed the campaign's seeded history counts; after it, its current
                    // state.
                    bool live = at < account.seeded_at
                                    ? (campaign.quiet_since == 0 || at < campaign.quiet_since)
                                    : campaign.enabled;
                    if (!live) continue;
                    TAVRIN_TRY(db.execute(
                        k_insert,
                        {leaf.campaign_id, day, std::int64_t{f.hour}, std::int64_t{leaf.kind},
                         leaf.id, leaf.ad_group_id, f.term_id, f.impressions, f.clicks, f.spend,
                         f.sales[0], f.sales[1], f.sales[2], f.sales[3], f.orders[0], f.orders[1],
                         f.orders[2], f.orders[3]}));
                }
            }
        }
        begin = end;
    }
    // The daily sums are rebuilt from the facts for every day that gained hours.
    TAVRIN_TRY(
        db.execute("DELETE FROM ad_campaign_days WHERE day BETWEEN ?2 AND ?3 AND campaign_id IN "
                   "(SELECT id FROM ad_campaigns WHERE account_id = ?1)",
                   {account_id, first_day, last_day}));
    TAVRIN_TRY(db.execute(
        "INSERT INTO ad_campaign_days SELECT f.campaign_id, f.day, SUM(impressions), SUM(clicks), "
        "SUM(spend), "
        "SUM(sales1), SUM(sales7), SUM(sales14), SUM(sales30), SUM(orders1), SUM(orders7), "
        "SUM(orders14), "
        "SUM(orders30) FROM ad_campaigns c JOIN ad_facts f ON f.campaign_id = c.id AND f.day "
        "BETWEEN ?2 AND ?3 "
        "WHERE c.account_id = ?1 GROUP BY f.campaign_id, f.day",
        {account_id, first_day, last_day}));
    // Advanced in the same transaction as the facts, so a failure leaves neither the new hours nor
    // the new mark.
    TAVRIN_TRY(db.execute("UPDATE ad_fact_fill SET filled_until = ? WHERE account_id = ?",
                          {until, account_id}));
    return tx.commit();
}

}  // namespace sandbox
