/*
 * Builds a deterministic demo ad account: it reads the account's currency and time zone, then
 * inserts two portfolios, a fixed number of campaigns per ad type, and their ad groups, product
 * ads, keywords, targets and search terms. It also inserts campaigns that exist only on the
 * platform side, then hands off to the creative generator and the fact-history starter. All random
 * values come from one generator seeded from the account id and the size. Because of that, the
 * same account and size give the same names, states and amounts on every run, provided the order
 * of draws is unchanged.
 */
#include "sandbox/ads_seed.hpp"

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "sandbox/ad_facts.hpp"
#include "sandbox/ads_model.hpp"
#include "sandbox/portfolios.hpp"
#include "sandbox/sb_creatives.hpp"

namespace sandbox {
namespace {

// Campaign start dates are placed relative to this window, and the fact history that run() starts
// at the end covers this many days.
constexpr int k_history_days = 90;

// Hashes each byte of the text by xor-then-multiply into 64 bits. It only turns the account id
// into a repeatable seed.
std::uint64_t fnv(const std::string& text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    return h;
}

// A product family for generated campaigns. Its six keywords are cycled by index, so code that
// picks them assumes exactly six.
struct ProductLine {
    const char* name;
    std::array<const char*, 6> keywords;
};

constexpr std::array<ProductLine, 8> k_lines = {{
    {"Sheets",
     {"bamboo sheets", "queen sheet set", "cooling sheets", "linen bedding", "deep pocket sheets",
      "organic cotton sheets"}},
    {"Towels",
     {"bath towels", "turkish towels", "quick dry towel", "hand towels set", "luxury bath sheet",
      "waffle towels"}},
    {"Pillows",
     {"memory foam pillow", "side sleeper pillow", "cooling pillow", "down alternative pillow",
      "pillow 2 pack", "neck pillow"}},
    {"Knives",
     {"chef knife", "knife set", "japanese knife", "steak knives", "santoku knife", "knife block"}},
    {"Cookware",
     {"nonstick pan", "cast iron skillet", "stainless steel pots", "dutch oven", "wok",
      "saucepan with lid"}},
    {"Tents",
     {"camping tent", "4 person tent", "backpacking tent", "pop up tent", "waterproof tent",
      "family tent"}},
    {"Backpacks",
     {"hiking backpack", "daypack", "travel backpack", "waterproof backpack", "35l backpack",
      "ultralight pack"}},
    {"Headlamps",
     {"headlamp", "rechargeable headlamp", "led head torch", "running headlamp", "camping light",
      "headlamp 2 pack"}},
}};

// printf formats for search-term variants of a keyword. keyword() uses only the first two or
// three, and each must hold exactly one %s.
constexpr std::array<const char*, 4> k_variants = {"%s", "best %s", "%s for women", "cheap %s"};
constexpr std::array<const char*, 3> k_match = {"exact", "phrase", "broad"};

class AdSeeder {
  public:
    // The seed mixes in a constant for large seeds, so one account gets unrelated data at each
    // size. Currency, zone and today stay unset until run() reads the account row.
    AdSeeder(Database& db, std::string account_id, AdSeedSize size, std::int64_t now)
        : m_db(db),
          m_account(std::move(account_id)),
          m_size(size),
          m_now(now),
          m_random(fnv(m_account) ^ (size == AdSeedSize::large ? 0x5eedULL : 0)) {}

    // The account row must be read first, because money() depends on m_scale and m_whole, and the
    // day arithmetic depends on m_today. Portfolios must exist before any campaign, because
    // campaign() picks one by taking the generator modulo their count.
    Result<void> run() {
        auto info = TAVRIN_TRY((m_db.first<std::pair<std::string, std::string>>(
            "SELECT a.timezone, a.currency_code FROM ad_accounts a WHERE a.id = ?", {m_account},
            [](const Row& r) { return std::make_pair(r.text(0), r.text(1)); })));
        if (!info) return not_found("no ad account " + m_account);
        m_zone = (*info).first;
        std::string currency = (*info).second;
        // Approximate dollar-to-local factors, so that amounts given in dollars look plausible in
        // the account currency. Any currency not listed keeps a factor of 1.
        m_scale = currency == "JPY"   ? 150
                  : currency == "MXN" ? 17
                  : currency == "CAD" ? 1.35
                  : currency == "EUR" ? 0.92
                  : currency == "GBP" ? 0.79
                                      : 1;
        // Yen amounts are rounded to whole tens in money(), with no cents.
        m_whole = currency == "JPY";
        m_today = local_day(m_zone, m_now);

        for (int p = 0; p < 2; ++p) {
            TAVRIN_TRY(m_db.execute(
                "INSERT INTO ad_portfolios (account_id, name, budget_micros, state, updated_at) "
                "VALUES (?, ?, ?, 'enabled', ?)",
                {m_account, p == 0 ? std::string("Always on") : std::string("Seasonal push"),
                 money(1500), m_now}));
            m_portfolios.push_back(last_id());
        }
        TAVRIN_TRY(seed_portfolio_policies(m_db, m_account, m_today, money(1500), m_now));

        // Small seeds give 14 SP, 6 SB and 5 SD campaigns. Large seeds give thousands, for
        // load-like data.
        int per_type_sp = m_size == AdSeedSize::large ? 6000 : 14;
        int per_type_sb = m_size == AdSeedSize::large ? 2500 : 6;
        int per_type_sd = m_size == AdSeedSize::large ? 1500 : 5;
        for (int i = 0; i < per_type_sp; ++i) {
            // Each campaign stops the seed at its first failed insert. Rows already written stay,
            // since nothing here opens a transaction.
            if (auto r = campaign(AdType::sponsored_products, i); !r) return r;
        }
        for (int i = 0; i < per_type_sb; ++i) {
            if (auto r = campaign(AdType::sponsored_brands, i); !r) return r;
        }
        for (int i = 0; i < per_type_sd; ++i) {
            if (auto r = campaign(AdType::sponsored_display, i); !r) return r;
        }
        TAVRIN_TRY(platform_only_campaigns());
        // Creative versions come from their own generator, so the campaigns above keep their
        // records whatever it draws.
        TAVRIN_TRY(seed_sb_creatives(m_db, m_account, m_now,
                                     m_size == AdSeedSize::large ? 100 : per_type_sb));
        // The fact history comes last, so it sees every campaign inserted above.
        return start_fact_history(m_db, m_account, m_zone, m_now, k_history_days);
    }

  private:
    // Campaigns the seller made in Amazon's console: three are there already, one more appears a
    // day later; only a sync brings them into the service.
    Result<void> platform_only_campaigns() {
        // appears_in_ms is an offset from m_now. Negative values make a campaign already visible,
        // and positive values make it appear later.
        struct Pending {
            AdType type;
            const char* name;
            const char* targeting;
            const char* bidding;
            std::int64_t appears_in_ms;
        };
        const Pending pending[] = {
            {AdType::sponsored_products, "SP - Console Launch - Exact", "manual", "manual",
             -6 * k_hour_ms},
            {AdType::sponsored_brands, "SB - Console Brand Store", "manual", "legacyForSales",
             -5 * k_hour_ms},
            {AdType::sponsored_display, "SD - Console Remarketing", "audiences", "reach",
             -4 * k_hour_ms},
            {AdType::sponsored_products, "SP - Console Holiday - Auto", "auto", "autoForSales",
             k_day_ms},
        };
        for (const auto& p : pending) {
            TAVRIN_TRY(m_db.execute(
                "INSERT INTO ad_platform_campaigns (account_id, ad_type, name, budget_micros, "
                "targeting_type, bidding_strategy, platform_campaign_id, appears_at) VALUES (?, ?, "
                "?, ?, ?, ?, ?, ?)",
                {m_account, static_cast<std::int64_t>(p.type), std::string(p.name), money(20),
                 std::string(p.targeting), std::string(p.bidding), digits(15),
                 m_now + p.appears_in_ms}));
        }
        return success();
    }

    // Each call advances the shared generator, like every other draw here. Adding or moving a draw
    // anywhere changes all values drawn after it.
    double uniform() { return std::uniform_real_distribution<double>(0, 1)(m_random); }
    // The first digit is drawn from 1–9, so the string never starts with zero and always has n
    // digits (for n ≥ 1).
    std::string digits(int n) {
        std::string out(1, static_cast<char>('1' + m_random() % 9));
        for (int i = 1; i < n; ++i) out.push_back(static_cast<char>('0' + m_random() % 10));
        return out;
    }
    std::string asin() {
        static constexpr char alphabet[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
        std::string out = "B0";
        for (int i = 0; i < 8; ++i) out.push_back(alphabet[m_random() % (sizeof alphabet - 1)]);
        return out;
    }
    // A whole-dollar style amount in the account currency.
    std::int64_t money(double usd) {
        double local = usd * m_scale;
        double rounded = m_whole ? std::round(local / 10) * 10 : std::round(local * 100) / 100;
        return micros_from_money(rounded).value_or(0);
    }
    // Reads the rowid of the latest insert on the connection, so it must be called right after the
    // insert whose id is wanted. A failed query yields 0.
    std::int64_t last_id() {
        auto id = m_db.scalar("SELECT last_insert_rowid()");
        return id ? *id : 0;
    }

    // Turns a row-count result into Result<void>, so that insert failures can be returned from the
    // void-result helpers below.
    Result<void> check(const Result<std::int64_t>& r) {
        TAVRIN_TRY(r);
        return success();
    }

    // Everything about the campaign comes from its type and index n plus random draws. For SP, n %
    // 4 == 3 gives auto targeting, and n % 3 chooses the Exact, Broad or Competitor ASINs name and
    // the bidding strategy. Offsetting the product line by the type spreads the types over
    // different lines.
    Result<void> campaign(AdType type, int n) {
        bool large = m_size == AdSeedSize::large;
        const ProductLine& line =
            k_lines[(static_cast<std::size_t>(n) + static_cast<std::size_t>(type)) %
                    k_lines.size()];
        bool auto_targeting = type == AdType::sponsored_products && n % 4 == 3;
        const char* code = type == AdType::sponsored_products ? "SP"
                           : type == AdType::sponsored_brands ? "SB"
                                                              : "SD";
        std::string name =
            std::string(code) + " - " + line.name + " - " +
            (auto_targeting                      ? "Auto"
             : type == AdType::sponsored_display ? (n % 2 ? "Audiences" : "Product targeting")
             : type == AdType::sponsored_brands  ? "Brand defence"
             : n % 3 == 0                        ? "Exact"
             : n % 3 == 1                        ? "Broad"
                                                 : "Competitor ASINs");
        // Product lines repeat every eight campaigns, so the 1-based index keeps later names
        // apart. Large seeds always add it.
        if (large || n >= static_cast<int>(k_lines.size())) name += " " + std::to_string(n + 1);
        double roll = uniform();
        // About 74% enabled, 16% paused, 10% archived.
        std::string state = roll < 0.74 ? "enabled" : roll < 0.9 ? "paused" : "archived";
        // Paused and archived campaigns went quiet some time before the seed.
        std::optional<std::int64_t> quiet;
        // Paused campaigns went quiet 3–27 days ago and archived ones 30–79 days ago. Enabled
        // campaigns keep a null quiet_since_ms.
        if (state == "paused")
            quiet = m_now - static_cast<std::int64_t>(3 + m_random() % 25) * k_day_ms;
        if (state == "archived")
            quiet = m_now - static_cast<std::int64_t>(30 + m_random() % 50) * k_day_ms;
        // Most campaigns start 90 to 289 days ago, before the fact history begins. About one in
        // five instead starts 10–69 days ago, inside it.
        std::int64_t start = m_today - k_history_days - static_cast<std::int64_t>(m_random() % 200);
        if (uniform() < 0.2) start = m_today - static_cast<std::int64_t>(10 + m_random() % 60);
        // Large seeds use small budgets of 3–15 dollars. Small seeds use 15–145 dollars in steps
        // of 10.
        double budget_usd = large ? 3 + static_cast<double>(m_random() % 13)
                                  : 15 + static_cast<double>(m_random() % 14) * 10;
        std::string targeting = type == AdType::sponsored_display
                                    ? (n % 2 ? "audiences" : "contextual")
                                : auto_targeting ? "auto"
                                                 : "manual";
        std::string bidding = type == AdType::sponsored_products  ? (n % 3 == 0   ? "legacyForSales"
                                                                     : n % 3 == 1 ? "autoForSales"
                                                                                  : "manual")
                              : type == AdType::sponsored_display ? "reach"
                                                                  : "legacyForSales";
        // About half the campaigns join a random portfolio, and the rest get NULL.
        SqlValue portfolio =
            uniform() < 0.5 ? SqlValue(m_portfolios[m_random() % m_portfolios.size()]) : nullptr;
        SqlValue end_date =
            uniform() < 0.1
                ? SqlValue(day_text(m_today + 30 + static_cast<std::int64_t>(m_random() % 60)))
                : nullptr;
        // The arguments are a braced list, so the draws inside it (money, digits, the updated_at
        // offset) run left to right. Reordering entries changes the values.
        TAVRIN_TRY(m_db.execute(
            "INSERT INTO ad_campaigns (account_id, ad_type, name, state, status, budget_micros, "
            "targeting_type, "
            "bidding_strategy, start_date, end_date, portfolio_id, platform_campaign_id, "
            "quiet_since_ms, created_at, "
            "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {m_account, static_cast<std::int64_t>(type), name, state, state, money(budget_usd),
             targeting, bidding, day_text(start), end_date, portfolio, digits(15), nullable(quiet),
             m_now - k_history_days * k_day_ms,
             m_now - static_cast<std::int64_t>(m_random() % 20) * k_day_ms}));
        std::int64_t campaign_id = last_id();

        // Only small SP campaigns with even n get a second "long tail" group. Its keywords start
        // three places later in the product line's list.
        int groups = type == AdType::sponsored_products && !large && n % 2 == 0 ? 2 : 1;
        for (int g = 0; g < groups; ++g) {
            std::string group_name = std::string(line.name) + (g == 0 ? " - core" : " - long tail");
            // SB groups get no default bid. Other groups get 0.60–1.50 dollars.
            SqlValue default_bid =
                type == AdType::sponsored_brands
                    ? SqlValue(nullptr)
                    : SqlValue(money(0.6 + 0.1 * static_cast<double>(m_random() % 10)));
            TAVRIN_TRY(m_db.execute(
                "INSERT INTO ad_groups (account_id, campaign_id, name, state, default_bid_micros, "
                "amazon_ad_group_id, "
                "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {m_account, campaign_id, group_name, uniform() < 0.9 ? "enabled" : "paused",
                 default_bid, digits(15), m_now - k_day_ms}));
            std::int64_t group_id = last_id();
            if (auto a = children(type, auto_targeting, line, campaign_id, group_id, g); !a)
                return a;
        }
        // Campaign-level negatives for search campaigns.
        if (type != AdType::sponsored_display && n % 3 == 0) {
            // Both negatives are campaign-level, so they carry no group id and are stored with
            // level "campaign".
            if (auto k = keyword(campaign_id, std::nullopt, std::string("free ") + line.keywords[0],
                                 "exact_negative", true);
                !k) {
                return k;
            }
            if (auto t = target(campaign_id, std::nullopt, "brand", "Generic Brand Co", true); !t)
                return t;
        }
        return success();
    }

    // Fills one ad group. SD groups get targets only, auto SP groups get a category and an ASIN
    // target, and all other groups get keywords, plus (for small seeds) a phrase negative and
    // possibly one target.
    Result<void> children(AdType type, bool auto_targeting, const ProductLine& line,
                          std::int64_t campaign_id, std::int64_t group_id, int group) {
        bool large = m_size == AdSeedSize::large;
        // SB groups hold one ad, and the others hold 1–3. SB ads also have no SKU. Other SKUs are
        // the first three letters of the line name plus five digits, for example "Kni-" followed
        // by the digits.
        int ads = type == AdType::sponsored_brands ? 1 : 1 + static_cast<int>(m_random() % 3);
        for (int a = 0; a < ads; ++a) {
            std::string product = asin();
            TAVRIN_TRY(m_db.execute(
                "INSERT INTO ad_product_ads (account_id, campaign_id, ad_group_id, amazon_ad_id, "
                "asin, sku, state, "
                "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {m_account, campaign_id, group_id, digits(15), product,
                 type == AdType::sponsored_brands
                     ? SqlValue(nullptr)
                     : SqlValue(std::string(line.name).substr(0, 3) + "-" + digits(5)),
                 uniform() < 0.9 ? "enabled" : "paused", m_now - k_day_ms}));
        }
        if (type == AdType::sponsored_display) {
            static constexpr std::array<const char*, 4> kinds = {
                "asin", "category", "contentCategorySameAs", "audience"};
            // The three kinds are consecutive entries starting at campaign_id % 4, so campaigns
            // differ in which kind they leave out. The last target is a negative ASIN.
            for (int t = 0; t < 3; ++t) {
                std::string kind =
                    kinds[(static_cast<std::size_t>(t) + static_cast<std::size_t>(campaign_id)) %
                          kinds.size()];
                std::string value = kind == "asin" ? asin()
                                    : kind == "audience"
                                        ? "views=" + std::string(line.name) + " 30d"
                                        : std::string(line.name) + " > " + line.keywords[t];
                if (auto r = target(campaign_id, group_id, kind, value, false); !r) return r;
            }
            return target(campaign_id, group_id, "asin", asin(), true);
        }
        if (auto_targeting) {
            if (auto r = target(campaign_id, group_id, "category", std::string(line.name), false);
                !r)
                return r;
            return target(campaign_id, group_id, "asin", asin(), false);
        }
        // Large seeds use a fixed 14 keywords (15 for SB), and small seeds use 3–6. Only six
        // phrases exist, so large seeds append the index from k = 6 on to keep texts distinct.
        int keywords = large ? (type == AdType::sponsored_brands ? 15 : 14)
                             : 3 + static_cast<int>(m_random() % 4);
        for (int k = 0; k < keywords; ++k) {
            std::string text =
                line.keywords[(static_cast<std::size_t>(k) + static_cast<std::size_t>(group) * 3) %
                              6];
            if (large && k >= 6) text += " " + std::to_string(k);
            // Match types cycle exact, phrase, broad by index.
            if (auto r = keyword(campaign_id, group_id, text,
                                 k_match[static_cast<std::size_t>(k) % 3], false);
                !r)
                return r;
        }
        if (!large) {
            if (auto r = keyword(campaign_id, group_id, std::string("used ") + line.keywords[1],
                                 "phrase_negative", true);
                !r) {
                return r;
            }
            if (type == AdType::sponsored_brands)
                return target(campaign_id, group_id, "audience",
                              "in-market " + std::string(line.name), false);
            // Half of the remaining small groups also get one ASIN target.
            if (m_random() % 2 == 0) return target(campaign_id, group_id, "asin", asin(), false);
        }
        return success();
    }

    // Negatives get no bid, are always enabled and get no search terms. Other keywords bid
    // 0.45–1.90 dollars and are enabled about 88% of the time. A missing group id marks the
    // keyword as campaign-level.
    Result<void> keyword(std::int64_t campaign_id, std::optional<std::int64_t> group_id,
                         const std::string& text, const std::string& match, bool negative) {
        bool campaign_level = !group_id.has_value();
        TAVRIN_TRY(m_db.execute(
            "INSERT INTO ad_keywords (account_id, campaign_id, ad_group_id, keyword_text, "
            "match_type, bid_micros, state, "
            "is_negative, level, amazon_keyword_id, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)",
            {m_account, campaign_id, nullable(group_id), text, match,
             negative ? SqlValue(nullptr)
                      : SqlValue(money(0.45 + 0.05 * static_cast<double>(m_random() % 30))),
             negative || uniform() < 0.88 ? "enabled" : "paused", std::int64_t{negative ? 1 : 0},
             campaign_level ? "campaign" : "adGroup", digits(15), m_now - k_day_ms}));
        if (negative) return success();
        // The id is read before the search-term inserts, which would otherwise move
        // last_insert_rowid().
        std::int64_t id = last_id();
        std::size_t terms = m_size == AdSeedSize::large ? 2 : 3;
        for (std::size_t i = 0; i < terms; ++i) {
            char buffer[160];
            // The keyword text fills the variant's %s. Results longer than the 160-byte buffer are
            // truncated.
            std::snprintf(buffer, sizeof buffer, k_variants[i], text.c_str());
            if (auto t = check(m_db.execute(
                    "INSERT INTO ad_search_terms (leaf_kind, leaf_id, term) VALUES (1, ?, ?)",
                    {id, std::string(buffer)}));
                !t) {
                return t;
            }
        }
        return success();
    }

    Result<void> target(std::int64_t campaign_id, std::optional<std::int64_t> group_id,
                        const std::string& kind, const std::string& value, bool negative) {
        // Non-negative targets bid 0.50–1.45 dollars. The level follows from whether a group id
        // was given.
        TAVRIN_TRY(m_db.execute(
            "INSERT INTO ad_product_targets (account_id, campaign_id, ad_group_id, "
            "amazon_target_id, target_kind, "
            "target_value, bid_micros, state, is_negative, level, updated_at) VALUES (?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?)",
            {m_account, campaign_id, nullable(group_id), digits(15), kind, value,
             negative ? SqlValue(nullptr)
                      : SqlValue(money(0.5 + 0.05 * static_cast<double>(m_random() % 20))),
             "enabled", std::int64_t{negative ? 1 : 0}, group_id ? "adGroup" : "campaign",
             m_now - k_day_ms}));
        if (negative) return success();
        std::int64_t id = last_id();
        for (int i = 0; i < 2; ++i) {
            // ASIN targets get two random ASINs as terms. Other kinds get their own value and then
            // one random ASIN.
            std::string term = kind == "asin" || i == 1 ? asin() : value;
            if (auto t = check(m_db.execute(
                    "INSERT INTO ad_search_terms (leaf_kind, leaf_id, term) VALUES (2, ?, ?)",
                    {id, term}));
                !t) {
                return t;
            }
        }
        return success();
    }

    // The database reference must outlive the seeder, which seed_ad_account ensures by running the
    // seeder as a temporary.
    Database& m_db;
    std::string m_account;
    AdSeedSize m_size;
    std::int64_t m_now;
    std::mt19937_64 m_random;
    std::string m_zone;
    double m_scale = 1;
    bool m_whole = false;
    std::int64_t m_today = 0;
    std::vector<std::int64_t> m_portfolios;
};

}  // namespace

// Runs one full seed and returns the first failure. Calling it twice for one account inserts a
// second set of rows.
Result<void> seed_ad_account(Database& db, const std::string& account_id, AdSeedSize size,
                             std::int64_t now_ms) {
    return AdSeeder(db, account_id, size, now_ms).run();
}

}  // namespace sandbox
