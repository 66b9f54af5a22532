/*
 * Fills a fresh database with a demo data set that comes out the same on every run, all inside one
 * transaction. apply_seed builds a Seeder whose run inserts organisations, users and a release
 * train, then one shop per demo entry. For every shop whose state is not none, shop also creates
 * the ad account, its profiles, brands, stores and report tasks, numbering shops and accounts from
 * two shared counters. run then hands each demo account to the per-area seeders, adds a large
 * generated shop set when asked, and writes notifications last before committing. Generated
 * identifiers come from a fixed-seed generator, so the same sequence of calls reproduces the same
 * values.
 */
#include <array>
#include <cstdio>
#include <random>
#include <string>

#include "sandbox/ads_seed.hpp"
#include "sandbox/assets.hpp"
#include "sandbox/automation_rules.hpp"
#include "sandbox/catalog.hpp"
#include "sandbox/change_history.hpp"
#include "sandbox/crypto.hpp"
#include "sandbox/dayparting.hpp"
#include "sandbox/http.hpp"
#include "sandbox/schema.hpp"

namespace sandbox {
namespace {

// Times are in milliseconds, matching the now value they are subtracted from below; k_day works
// out to 86,400,000.
constexpr std::int64_t k_minute = 60'000;
constexpr std::int64_t k_hour = 60 * k_minute;
constexpr std::int64_t k_day = 24 * k_hour;

// Every seeded user gets this one password; users() salts each hash differently.
constexpr const char* k_demo_password = "Demo@2026";

// Operator users get the full read, create, manage, act and delete set, stored as one
// space-separated string in the users table.
constexpr const char* k_operator_scopes =
    "launcher:ads:read ads:campaign:read ads:campaign:manage ads:campaign:act ads:ad:create "
    "ads:ad-group:create ads:product-target:create ads:product-target:manage "
    "ads:report:read ads:report:act ads:store:read ads:asset:read ads:asset:manage ads:alert:read "
    "ads:alert:manage ads:automation:read ads:automation:create ads:automation:manage "
    "ads:automation:act "
    "ads:automation:delete ads:creative:read ads:creative:create ads:creative:manage "
    "ads:dayparting:manage "
    "ads:portfolio:read ads:portfolio:manage ads:schedule:read ads:schedule:manage "
    "ads:snapshot:read "
    "ads:snapshot:create ads:snapshot:manage ads:warning:read ads:warning:manage "
    "ads:campaign:delete ads:ad-group:create ads:ad-group:manage ads:ad-group:delete "
    "ads:ad:manage ads:ad:delete ads:product-target:create ads:product-target:manage "
    "ads:product-target:delete platform:quellon:read";
// Analyst scopes are read-only and are shared by the analyst, the former user and the new hire.
constexpr const char* k_analyst_scopes =
    "launcher:ads:read ads:campaign:read ads:report:read ads:store:read ads:asset:read "
    "ads:alert:read "
    "ads:automation:read ads:creative:read ads:portfolio:read ads:schedule:read ads:snapshot:read "
    "ads:warning:read platform:quellon:read";
// Outsider scopes carry no ads scope at all, only seller ones.
constexpr const char* k_outsider_scopes = "launcher:seller:read seller:shop:read";

// One marketplace row: id, country, currency and timezone go into shops, accounts and profiles,
// and domain builds store page URLs.
struct Marketplace {
    const char* id;
    const char* country;
    const char* currency;
    const char* timezone;
    const char* domain;
};

// Shops refer to these rows by index, so the order is part of the data: a shop on index 0 also
// gets a second, unsynced profile on index 1, and index 2 pairs with index 3 in the same way.
constexpr std::array<Marketplace, 6> k_marketplaces = {{
    {"ATVPDKIKX0DER", "US", "USD", "America/Los_Angeles", "amazon.com"},
    {"A2EUQ1WTGCTBG2", "CA", "CAD", "America/Los_Angeles", "amazon.ca"},
    {"A1F83G8C2ARO7P", "UK", "GBP", "Europe/London", "amazon.co.uk"},
    {"A1PA6795UKMFR9", "DE", "EUR", "Europe/Berlin", "amazon.de"},
    {"A1VC38T7YXB528", "JP", "JPY", "Asia/Tokyo", "amazon.co.jp"},
    {"A1AM78C64UM0Y8", "MX", "MXN", "America/Los_Angeles", "amazon.com.mx"},
}};

// none means the shop gets no ad account; inactive and expired_authorization still create one,
// stored with is_active 0 or with auth_status expired.
enum class AccountState { active, expired_authorization, inactive, none };

// Input to Seeder::shop: market indexes k_marketplaces, and browser decides whether a browser
// profile id is generated.
struct ShopSeed {
    const char* name;
    const char* seller_id;
    std::size_t market;
    bool browser;
    AccountState state;
};

// The demo organisation's shops: three brands selling in several marketplaces, connected in
// every state the accounts page distinguishes.
constexpr std::array<ShopSeed, 9> k_demo_shops = {{
    {"Northwind Home", "A2NWHOME7Q1US", 0, true, AccountState::active},
    {"Northwind Home CA", "A2NWHOME7Q1US", 1, true, AccountState::expired_authorization},
    {"Northwind Home UK", "A3NWHOMEEU9UK", 2, true, AccountState::active},
    {"Northwind Home DE", "A3NWHOMEEU9UK", 3, false, AccountState::inactive},
    {"Maple & Pine Kitchen", "A1MAPLEPINE4K", 0, false, AccountState::active},
    {"Maple & Pine Kitchen JP", "A7MAPLEJP22FE", 4, true, AccountState::none},
    {"Cedar Trail Outdoor MX", "", 5, false, AccountState::none},
    {"Cedar Trail Outdoor", "A9CEDARTRL5US", 0, true, AccountState::active},
    {"Cedar Trail Outdoor JP", "A5CEDARJP81TK", 4, true, AccountState::active},
}};

// Holds the running shop and account counters and the random generator that shop, profile and the
// id helpers share, so one Seeder serves a single run.
class Seeder {
  public:
    // now is the reference time in milliseconds; every age below is subtracted from it.
    Seeder(Database& db, std::int64_t now) : m_db(db), m_now(now) {}

    // Order matters: users reference organisations, and the accounts the per-account loop seeds
    // exist only once the shop loop has run. Seven demo entries have a state other than none, so
    // acct-0001 to acct-0007 are created; the second entry, with expired authorization, becomes
    // acct-0002.
    Result<void> run(SeedKind seed) {
        // Every insert below runs inside this transaction, and commit is reached only if no step
        // returned an error.
        Database::Transaction tx(m_db);
        TAVRIN_TRY(organizations());
        TAVRIN_TRY(users());
        TAVRIN_TRY(release_train());
        for (std::size_t i = 0; i < k_demo_shops.size(); ++i) {
            const auto& s = k_demo_shops[i];
            TAVRIN_TRY(shop(s.name, s.seller_id, s.market, s.browser, s.state));
        }
        // Every demo account has campaigns and history, whatever its authorization state.
        for (int a = 1; a <= m_accounts; ++a) {
            // Accounts are numbered with the same helper shop used, so acct-0001 is the first shop
            // entry that has an account.
            if (auto r = seed_ad_account(m_db, numbered("acct", a), AdSeedSize::demo, m_now); !r)
                return r;
            TAVRIN_TRY(seed_change_history(m_db, numbered("acct", a), m_now));
            // Only the first account gets automation rules.
            if (a == 1) TAVRIN_TRY(seed_rules(m_db, numbered("acct", a), m_now));
            TAVRIN_TRY(seed_dayparting(m_db, numbered("acct", a), m_now));
            TAVRIN_TRY(seed_catalog(m_db, numbered("acct", a), m_now));
            // The first account has more than a page of platform assets.
            TAVRIN_TRY(seed_assets(m_db, numbered("acct", a), a == 1 ? 120 : 14, m_now));
        }
        // The large seed runs after the per-account loop, so neither the large shop's account nor
        // the 420 generated accounts get change history, rules, dayparting, catalog or assets
        // here.
        if (seed == SeedKind::large) {
            if (auto r =
                    shop("Atlas Outfitters Mega", "A4ATLASMEGA9US", 0, true, AccountState::active);
                !r)
                return r;
            // m_accounts now names the account just created for the large shop, which gets the
            // large ad data set.
            if (auto r =
                    seed_ad_account(m_db, numbered("acct", m_accounts), AdSeedSize::large, m_now);
                !r)
                return r;
            static constexpr std::array<const char*, 10> brands = {
                "Harbor",  "Summit",  "Willow", "Granite", "Lumen",
                "Bramble", "Pioneer", "Coral",  "Juniper", "Atlas"};
            static constexpr std::array<const char*, 6> lines = {"Home", "Kitchen", "Outdoor",
                                                                 "Pets", "Office",  "Beauty"};
            // Names cycle the brand fastest, then the product line every ten shops, then a block
            // number every sixty: i = 61 gives Summit Home 2. Within a block of 60 each brand and
            // line pair occurs once, so all 420 names differ.
            for (std::size_t i = 0; i < 420; ++i) {
                std::string name = std::string(brands[i % brands.size()]) + " " +
                                   lines[(i / brands.size()) % lines.size()] + " " +
                                   std::to_string(i / 60 + 1);
                std::size_t market = i % k_marketplaces.size();
                // Seller ids are an A followed by 13 generated characters, 14 characters in all.
                std::string seller = upper_hex(13);
                seller.insert(seller.begin(), 'A');
                // The tests run in order, so a multiple of 9 gets none even when it is also a
                // multiple of 7: i = 63 gets none, i = 7 gets expired authorization and i = 11
                // gets inactive.
                AccountState state = i % 9 == 0    ? AccountState::none
                                     : i % 7 == 0  ? AccountState::expired_authorization
                                     : i % 11 == 0 ? AccountState::inactive
                                                   : AccountState::active;
                // Every 23rd shop, starting at i = 0, has an empty seller id, and every third
                // shop, also starting at 0, has no browser profile.
                TAVRIN_TRY(shop(name, i % 23 == 0 ? "" : seller, market, i % 3 != 0, state));
            }
        }
        // Notifications refer to seeded accounts and tasks by id, so they are written last.
        TAVRIN_TRY(notifications());
        return tx.commit();
    }

  private:
    // Draws from the shared generator over a 34-character alphabet; each call consumes one draw
    // per character, which shifts every value generated after it.
    std::string upper_hex(int digits) {
        static constexpr char alphabet[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
        std::string out;
        for (int i = 0; i < digits; ++i)
            out.push_back(alphabet[m_random() % (sizeof alphabet - 1)]);
        return out;
    }
    // The first digit is 1 to 9, so the result never starts with zero; digits(16) yields a
    // 16-digit number string.
    std::string digits(int count) {
        std::string out(1, static_cast<char>('1' + m_random() % 9));
        for (int i = 1; i < count; ++i) out.push_back(static_cast<char>('0' + m_random() % 10));
        return out;
    }
    // Zero-pads to four digits: numbered("acct", 7) gives acct-0007, while numbers of five or more
    // digits are printed in full.
    std::string numbered(const char* prefix, int n) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s-%04d", prefix, n);
        return buffer;
    }

    // Three organisations: one plain, one with SSO enforced and one disabled, with both flags
    // stored as the integers 0 or 1.
    Result<void> organizations() {
        struct Org {
            const char* id;
            const char* slug;
            const char* name;
            const char* provider;
            int enforced;
            int disabled;
        };
        static constexpr std::array<Org, 3> orgs = {{
            {"org-tavrin-demo", "tavrin-demo", "Tavrin Demo Trading Co.", "feishu", 0, 0},
            {"org-tavrin-sso", "tavrin-sso", "Tavrin SSO Works Ltd.", "wecom", 1, 0},
            {"org-tavrin-closed", "tavrin-closed", "Tavrin Closed Ventures", "dingtalk", 0, 1},
        }};
        for (const auto& o : orgs) {
            TAVRIN_TRY(
                m_db.execute("INSERT INTO organizations (id, slug, name, sso_provider, "
                             "sso_enforced, disabled) VALUES (?, ?, ?, ?, ?, ?)",
                             {o.id, o.slug, o.name, o.provider, std::int64_t{o.enforced},
                              std::int64_t{o.disabled}}));
        }
        return success();
    }

    // The users cover each access case: a full operator, a read-only analyst, an outsider without
    // ads scopes, a former user with status left, a new hire not bound to SSO, operators in the
    // SSO and disabled organisations, and a platform admin. Three users share the username
    // operator across different organisations.
    Result<void> users() {
        struct User {
            const char* id;
            const char* org;
            const char* username;
            const char* display;
            const char* email;
            const char* scopes;
            const char* status;
            int bound;
        };
        static constexpr std::array<User, 8> users = {{
            {"usr-operator", "org-tavrin-demo", "operator", "Avery Lin",
             "operator@tavrin-demo.example", k_operator_scopes, "active", 1},
            {"usr-analyst", "org-tavrin-demo", "analyst", "Jordan Chen",
             "analyst@tavrin-demo.example", k_analyst_scopes, "active", 1},
            {"usr-outsider", "org-tavrin-demo", "outsider", "Sam Rivera",
             "outsider@tavrin-demo.example", k_outsider_scopes, "active", 1},
            {"usr-former", "org-tavrin-demo", "former", "Riley Park", "former@tavrin-demo.example",
             k_analyst_scopes, "left", 1},
            {"usr-newhire", "org-tavrin-demo", "newhire", "Casey Wu", "newhire@tavrin-demo.example",
             k_analyst_scopes, "active", 0},
            {"usr-sso-operator", "org-tavrin-sso", "operator", "Morgan Li",
             "operator@tavrin-sso.example", k_operator_scopes, "active", 1},
            {"usr-closed-operator", "org-tavrin-closed", "operator", "Drew Sun",
             "operator@tavrin-closed.example", k_operator_scopes, "active", 1},
            {"usr-admin", "org-tavrin-demo", "admin", "Platform Admin", "admin@tavrin-demo.example",
             "platform:admin", "active", 1},
        }};
        for (const auto& u : users) {
            // The salt is seed- plus the user id, so each stored hash differs although every user
            // has the same password.
            TAVRIN_TRY(
                m_db.execute("INSERT INTO users (id, org_id, username, password_hash, "
                             "display_name, email, scopes, status, sso_bound) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             {u.id, u.org, u.username,
                              hash_password(k_demo_password, std::string("seed-") + u.id),
                              u.display, u.email, u.scopes, u.status, std::int64_t{u.bound}}));
        }
        return success();
    }

    // One stable channel and its components; position records their order starting at 0.
    Result<void> release_train() {
        TAVRIN_TRY(m_db.execute(
            "INSERT INTO release_trains (channel, train) VALUES ('stable', '2026.12')"));
        struct Component {
            const char* name;
            const char* type;
            const char* version;
            const char* enforcement;
        };
        static constexpr std::array<Component, 4> components = {{
            {"launcher", "desktop", "1.8.2", "recommended"},
            {"ads", "desktop", "0.1.0", "optional"},
            {"seller", "desktop", "2.3.0", "optional"},
            {"ads", "service", "2026.12.1", "forced"},
        }};
        std::int64_t position = 0;
        for (const auto& c : components) {
            TAVRIN_TRY(
                m_db.execute("INSERT INTO release_components (channel, component, component_type, "
                             "version, min_version, enforcement, "
                             "position) VALUES ('stable', ?, ?, ?, NULL, ?, ?)",
                             {c.name, c.type, c.version, c.enforcement, position++}));
        }
        return success();
    }

    // Inserts a shop and, unless state is none, its ad account, profiles and report tasks. The
    // shop counter advances on every call, so shop-0006 and shop-0007 exist without accounts.
    Result<void> shop(const std::string& name, const std::string& seller_id, std::size_t market,
                      bool browser, AccountState state) {
        const auto& m = k_marketplaces[market];
        ++m_shops;
        std::string shop_id = numbered("shop", m_shops);
        // Every shop belongs to the demo organisation; browser_profile_id is bp- plus eight digits
        // or NULL, and position equals the shop number.
        TAVRIN_TRY(m_db.execute(
            "INSERT INTO shops (id, org_id, shop_name, seller_id, marketplace, region, "
            "browser_profile_id, position) "
            "VALUES (?, 'org-tavrin-demo', ?, ?, ?, ?, ?, ?)",
            {shop_id, name, seller_id, m.id, m.country,
             browser ? SqlValue("bp-" + digits(8)) : SqlValue(nullptr), std::int64_t{m_shops}}));
        if (state == AccountState::none) return success();

        // The account counter advances only here, so account numbers skip the shops that have no
        // account.
        ++m_accounts;
        std::string account_id = numbered("acct", m_accounts);
        std::string profile_id = digits(16);
        const char* auth_status =
            state == AccountState::expired_authorization ? "expired" : "active";
        // inactive is stored as is_active 0; an expired authorization stays active but is stored
        // with auth_status expired.
        std::int64_t active = state == AccountState::inactive ? 0 : 1;
        // This row must exist before profile runs, because account_brand looks the shop name up
        // through it.
        TAVRIN_TRY(m_db.execute(
            "INSERT INTO ad_accounts (id, org_id, shop_id, is_active, auth_status, profile_id, "
            "account_name, "
            "platform_account_name, timezone, marketplace_id, currency_code, position) "
            "VALUES (?, 'org-tavrin-demo', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {account_id, shop_id, active, auth_status, profile_id, name + " Ads",
             name + " (" + m.country + ")", m.timezone, m.id, m.currency,
             std::int64_t{m_accounts}}));

        // The account's own profile is known; a second marketplace profile appears only after a
        // sync.
        if (auto p = profile(profile_id, account_id, m, 1); !p) return p;
        // Index 0 maps to 1 and index 2 to 3, and every other index maps to itself and so gets no
        // second profile. A shop on index 0 therefore has a synced profile there and an unsynced
        // one on index 1.
        const auto& neighbour = k_marketplaces[market == 0 ? 1 : (market == 2 ? 3 : market)];
        if (&neighbour != &m) {
            if (auto p = profile(digits(16), account_id, neighbour, 0); !p) return p;
        }
        // Which report tasks the account gets depends on its state.
        return report_tasks(account_id, state);
    }

    // Writes one seller profile, then one brand and four store pages under it; synced is stored
    // exactly as passed in.
    Result<void> profile(const std::string& id, const std::string& account_id, const Marketplace& m,
                         int synced) {
        TAVRIN_TRY(m_db.execute(
            "INSERT INTO profiles (id, account_id, country_code, marketplace_id, type, "
            "currency_code, timezone, synced) "
            "VALUES (?, ?, ?, ?, 'seller', ?, ?, ?)",
            {id, account_id, m.country, m.id, m.currency, m.timezone, std::int64_t{synced}}));
        // Brand-registered sellers: one brand with a store of four pages per profile (a store
        // spotlight features three of them).
        std::string brand_entity = "ENTITY" + upper_hex(10);
        std::string store_entity = "ENTITY" + upper_hex(10);
        std::string brand_name = account_brand(account_id);
        // About one brand in four, by the random draw, is stored with no registry name.
        TAVRIN_TRY(
            m_db.execute("INSERT INTO brands (id, profile_id, brand_entity_id, brand_name, "
                         "brand_registry_name) VALUES (?, ?, ?, ?, ?)",
                         {"brand-" + id, id, brand_entity, brand_name,
                          m_random() % 4 == 0 ? SqlValue(nullptr) : SqlValue(brand_name)}));
        static constexpr std::array<const char*, 4> pages = {"Home", "Best Sellers", "New Arrivals",
                                                             "Trail & Camp"};
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // Page ids are 8-4-4 groups of generated characters, and the same id ends the page URL
            // built from the marketplace domain.
            std::string page_id = upper_hex(8) + "-" + upper_hex(4) + "-" + upper_hex(4);
            // Store ids are store- plus the profile id and the page index 0 to 3.
            TAVRIN_TRY(
                m_db.execute("INSERT INTO stores (id, profile_id, store_name, entity_id, "
                             "brand_entity_id, store_page_id, store_page_url, "
                             "store_page_name, state) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'active')",
                             {"store-" + id + "-" + std::to_string(i), id, brand_name + " Store",
                              store_entity, brand_entity, page_id,
                              std::string("https://www.") + m.domain + "/stores/page/" + page_id,
                              std::string(pages[i])}));
        }
        return success();
    }

    // Derives a brand name from the account's shop name. Trailing marketplace suffixes are
    // removed, and if the name as stored has a digit beyond its second character, it is cut one
    // character before that digit: Summit Home 2 becomes Summit Home.
    std::string account_brand(const std::string& account_id) {
        auto name = m_db.first<std::string>(
            "SELECT s.shop_name FROM ad_accounts a JOIN shops s ON s.id = a.shop_id "
            "WHERE a.id = ?",
            {account_id}, [](const Row& r) { return r.text(0); });
        // Falls back to Brand when the lookup yields no name.
        std::string shop = name && *name ? **name : "Brand";
        auto cut = shop.find_first_of("0123456789");
        // The brand is the shop name without its marketplace suffix.
        for (const char* suffix : {" CA", " UK", " DE", " JP", " MX"}) {
            std::string s(suffix);
            if (shop.size() > s.size() && shop.compare(shop.size() - s.size(), s.size(), s) == 0) {
                shop.erase(shop.size() - s.size());
            }
        }
        if (cut != std::string::npos && cut > 1) shop = shop.substr(0, cut - 1);
        return shop;
    }

    // Picks a fixed task list per account: active accounts get the healthy list and every other
    // state, inactive included, gets the broken one, while acct-0006 and acct-0005 get the queued
    // and unconfirmed lists instead.
    Result<void> report_tasks(const std::string& account_id, AccountState state) {
        struct Task {
            const char* kind;
            const char* status;
            const char* stage;
            std::int64_t age;
            const char* error;
        };
        static constexpr std::array<Task, 4> healthy = {{
            {"sp_campaigns", "completed", "ready", 3 * k_hour, nullptr},
            {"sb_campaigns", "completed", "ready", 3 * k_hour + 5 * k_minute, nullptr},
            {"sd_campaigns", "completed", "ready", 3 * k_hour + 9 * k_minute, nullptr},
            {"sp_search_terms", "active", "downloading", 4 * k_minute, nullptr},
        }};
        static constexpr std::array<Task, 2> broken = {{
            {"sp_campaigns", "completed", "ready", 9 * k_day, nullptr},
            {"sp_campaigns", "failed", "requesting", 2 * k_hour,
             "Amazon Ads rejected the request: the authorization for this profile has expired"},
        }};
        // Two healthy accounts show the other states a report queue reports: one waits behind a
        // queue that is down, one's latest task has a status the service does not name.
        static constexpr std::array<Task, 3> queued = {{
            {"sp_campaigns", "completed", "ready", 26 * k_hour, nullptr},
            {"sb_campaigns", "delayed", "requesting", 20 * k_minute,
             "The report queue is unavailable; the task will be retried"},
            {"sd_campaigns", "waiting", nullptr, 5 * k_minute, nullptr},
        }};
        static constexpr std::array<Task, 2> unconfirmed = {{
            {"sp_campaigns", "completed", "ready", 5 * k_hour, nullptr},
            {"sp_search_terms", "cancelled", nullptr, 40 * k_minute, nullptr},
        }};
        const Task* begin = state == AccountState::active ? healthy.data() : broken.data();
        std::size_t count = state == AccountState::active ? healthy.size() : broken.size();
        // These ids follow from shop order: acct-0005 is the fifth demo entry with an account and
        // acct-0006 the sixth.
        if (state == AccountState::active && account_id == numbered("acct", 6)) {
            begin = queued.data();
            count = queued.size();
        } else if (state == AccountState::active && account_id == numbered("acct", 5)) {
            begin = unconfirmed.data();
            count = unconfirmed.size();
        }
        for (std::size_t i = 0; i < count; ++i) {
            const auto& t = begin[i];
            // updated is the task's last update, and the report covers the 30 days up to the day
            // before it: for a task aged 3 hours, to is the date one day and three hours before
            // now and from is the date thirty days and three hours before now, both cut to
            // YYYY-MM-DD.
            std::int64_t updated = m_now - t.age;
            std::string to = iso8601(updated - k_day).substr(0, 10);
            std::string from = iso8601(updated - 30 * k_day).substr(0, 10);
            // Task ids are rpt- plus the account's number and a 1-based index, so the failed task
            // of acct-0002 is rpt-0002-2, which a notification refers to. queue_unavailable is 1
            // only for delayed tasks.
            TAVRIN_TRY(m_db.execute(
                "INSERT INTO report_tasks (id, account_id, report_kind, from_date, "
                "to_date, status, stage, error, queue_unavailable, "
                "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {"rpt-" + account_id.substr(5) + "-" + std::to_string(i + 1), account_id, t.kind,
                 from, to, t.status, t.stage ? SqlValue(t.stage) : SqlValue(nullptr),
                 t.error ? SqlValue(t.error) : SqlValue(nullptr),
                 std::int64_t{std::string_view(t.status) == "delayed" ? 1 : 0}, updated}));
        }
        return success();
    }

    // Fourteen fixed notifications across five users, with ids ntf-seed-0001 to ntf-seed-0014 and
    // created_at set to now minus each age. The JSON in data names seeded ids such as acct-0002
    // and rpt-0002-2, so it depends on shop order.
    Result<void> notifications() {
        struct Note {
            const char* user;
            std::int64_t age;
            const char* type;
            const char* category;
            const char* severity;
            int read;
            const char* title;
            const char* body;
            const char* data;
        };
        static constexpr std::array<Note, 14> notes = {{
            {"usr-operator", 2 * k_minute, "ads.budget.low", nullptr, "critical", 0,
             "Budget almost spent",
             "Campaign \"NW Home - Sheets - Exact\" has used 96% of its daily budget of $120.00.",
             R"({"campaignId":"cmp-0001","accountId":"acct-0001","link":"/campaigns/sp"})"},
            {"usr-operator", 18 * k_minute, "ads.authorization.expired", nullptr, "warning", 0,
             "Authorization expired for Northwind Home CA",
             "Amazon Ads access for this shop has lapsed. Reauthorize it on the ad accounts page "
             "to keep syncing.",
             R"({"accountId":"acct-0002","link":"/ad-accounts"})"},
            {"usr-operator", 47 * k_minute, "ads.report.ready", nullptr, "info", 0,
             "Reports imported",
             "Sponsored Products campaign reports for Northwind Home are ready for the last 30 "
             "days.",
             R"({"accountId":"acct-0001","reportKind":"sp_campaigns"})"},
            {"usr-operator", 2 * k_hour, "ads.rule.executed", "automation", "info", 0,
             "Bid rule ran", "\"Lower bids on high ACOS\" adjusted 14 keywords across 3 campaigns.",
             R"({"ruleId":"rule-0003","changed":14})"},
            {"usr-operator", 5 * k_hour, "ads.report.failed", nullptr, "warning", 1,
             "Report task failed",
             "The Sponsored Products report for Northwind Home CA could not be requested.",
             R"({"accountId":"acct-0002","taskId":"rpt-0002-2"})"},
            {"usr-operator", 26 * k_hour, "system.maintenance", nullptr, "info", 1,
             "Planned maintenance",
             "The platform will be read-only on Sunday between 02:00 and 02:30 UTC.",
             R"({"url":"https://status.tavrin.example/maintenance"})"},
            {"usr-operator", 3 * k_day, "ads.campaign.paused", nullptr, "warning", 1,
             "Campaign paused by schedule",
             "\"Maple Kitchen - Knives - Auto\" was paused by its dayparting schedule.",
             R"({"campaignId":"cmp-0014"})"},
            {"usr-operator", 6 * k_day, "billing.invoice", nullptr, "info", 1, "Invoice available",
             "Your November platform invoice is available.", nullptr},
            {"usr-analyst", 9 * k_minute, "ads.report.ready", nullptr, "info", 0,
             "Reports imported", "Sponsored Brands reports for Northwind Home UK are ready.",
             R"({"accountId":"acct-0003"})"},
            {"usr-analyst", 3 * k_hour, "ads.budget.low", nullptr, "warning", 0,
             "Budget running low",
             "Two campaigns of Cedar Trail Outdoor are above 80% of their daily budget.", nullptr},
            {"usr-analyst", 2 * k_day, "system.maintenance", nullptr, "info", 1,
             "Planned maintenance",
             "The platform will be read-only on Sunday between 02:00 and 02:30 UTC.", nullptr},
            {"usr-outsider", 1 * k_hour, "system.welcome", nullptr, "info", 0, "Welcome to Tavrin",
             "Ask your administrator for access to the products you need.", nullptr},
            {"usr-sso-operator", 12 * k_minute, "ads.budget.low", nullptr, "critical", 0,
             "Budget almost spent", "A campaign has used 98% of its daily budget.", nullptr},
            {"usr-admin", 30 * k_minute, "system.audit", nullptr, "info", 0, "Weekly access review",
             "3 users gained new permissions this week.", nullptr},
        }};
        int n = 0;
        for (const auto& note_row : notes) {
            TAVRIN_TRY(m_db.execute(
                "INSERT INTO notifications (id, user_id, title, body, type, category, severity, "
                "is_read, created_at, data) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {numbered("ntf-seed", ++n), note_row.user, note_row.title, note_row.body,
                 note_row.type, note_row.category ? SqlValue(note_row.category) : SqlValue(nullptr),
                 note_row.severity, std::int64_t{note_row.read}, m_now - note_row.age,
                 note_row.data ? SqlValue(note_row.data) : SqlValue(nullptr)}));
        }
        return success();
    }

    // The database every insert goes to; it must outlive the Seeder.
    Database& m_db;
    std::int64_t m_now;
    // The fixed seed makes generated values repeat from run to run as long as the calls happen in
    // the same order.
    std::mt19937_64 m_random{20261212};
    // Number of shops inserted so far, which is also the number of the last shop.
    int m_shops = 0;
    // Number of ad accounts created so far; run's per-account loop reads it as the highest account
    // number.
    int m_accounts = 0;
};

}  // namespace

// Seeds db in a single Seeder run, with now_ms as the reference time.
Result<void> apply_seed(Database& db, SeedKind seed, std::int64_t now_ms) {
    return Seeder(db, now_ms).run(seed);
}

}  // namespace sandbox
