// The performance model: calendar days in account time zones, and facts whose every aggregate
// agrees with every other.
#include <gtest/gtest.h>

#include "sandbox/ad_facts.hpp"
#include "sandbox/ad_metrics.hpp"
#include "sandbox/ads_model.hpp"
#include "sandbox/schema.hpp"

namespace sandbox::testing {
namespace {

// Builds a UTC instant in milliseconds from a calendar day plus hour and minute. It dereferences
// the parse result, so the day text must be valid. For example, utc("2026-12-13", 3, 30) is that
// day's start plus 3 hours plus 1,800,000 ms.
std::int64_t utc(const char* day, int hour, int minute = 0) {
  return *parse_day(day) * k_day_ms + hour * k_hour_ms + minute * 60'000;
}

// Each case converts one instant to a local day and hour in a named zone. The case with an
// unrecognised zone name expects the UTC day and hour unchanged.
TEST(AdCalendar, LocalDaysAndHoursFollowEachZone) {
  struct Case {
    const char* zone;
    std::int64_t at;
    const char* day;
    int hour;
  };
  const Case cases[] = {
      // The same instant is still yesterday evening in Los Angeles and already noon in Tokyo.
      {"America/Los_Angeles", utc("2026-12-13", 3, 30), "2026-12-12", 19},
      {"Asia/Tokyo", utc("2026-12-13", 3, 30), "2026-12-13", 12},
      {"Europe/Berlin", utc("2026-12-13", 3, 30), "2026-12-13", 4},
      {"Europe/London", utc("2026-12-13", 3, 30), "2026-12-13", 3},
      {"America/Los_Angeles", utc("2026-03-01", 1), "2026-02-28", 17},
      // Daylight saving time: Los Angeles springs forward on 8 March 2026 at 10:00 UTC, Berlin on
      // 29 March at 01:00 UTC, and both fall back in autumn.
      {"America/Los_Angeles", utc("2026-03-08", 9, 59), "2026-03-08", 1},
      {"America/Los_Angeles", utc("2026-03-08", 10), "2026-03-08", 3},
      {"America/Los_Angeles", utc("2026-07-01", 12), "2026-07-01", 5},
      {"America/Los_Angeles", utc("2026-11-01", 9), "2026-11-01", 1},
      {"Europe/Berlin", utc("2026-03-29", 0, 59), "2026-03-29", 1},
      {"Europe/Berlin", utc("2026-03-29", 1), "2026-03-29", 3},
      {"Europe/Berlin", utc("2026-10-25", 1), "2026-10-25", 2},
      {"Asia/Tokyo", utc("2026-07-01", 20), "2026-07-02", 5},
      {"Mars/Olympus_Mons", utc("2026-07-01", 20), "2026-07-01", 20},
  };
  // The round trip through utc_of_local checks only the local day and hour, not the instant,
  // because the minutes are dropped. On the autumn fall-back hour, either occurrence of the
  // repeated local hour satisfies it.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " at " + iso8601(c.at));
    EXPECT_EQ(day_text(local_day(c.zone, c.at)), c.day);
    EXPECT_EQ(local_hour(c.zone, c.at), c.hour);
    // Only hours that exist locally are listed, so the spring-forward gap hour is never asked for.
    std::int64_t back = utc_of_local(c.zone, local_day(c.zone, c.at), c.hour);
    EXPECT_EQ(day_text(local_day(c.zone, back)), c.day);
    EXPECT_EQ(local_hour(c.zone, back), c.hour);
  }
}

// Rejects impossible dates, months past 12, the wrong number of digits and trailing text. A real
// leap day must survive parse and print unchanged.
TEST(AdCalendar, DatesMustExist) {
  for (const char* bad : {"2026-02-30", "2026-13-01", "2026-1-01", "26-01-01", "2026-01-01T", "", "abcd-ef-gh"}) {
    EXPECT_FALSE(parse_day(bad)) << bad;
  }
  EXPECT_EQ(day_text(*parse_day("2024-02-29")), "2024-02-29");
}

// One in-memory demo database, its clock at a fixed instant.
class AdFacts : public ::testing::Test {
 protected:
  static constexpr const char* k_los_angeles = "acct-0001";
  static constexpr const char* k_tokyo = "acct-0007";

  // Every test starts from a fresh in-memory database seeded at the same fixed instant, so no test
  // sees facts another test filled.
  void SetUp() override { m_db = seeded(m_now); }

  // Static so a test can build a second, independent database at any instant and compare it with
  // the fixture's one.
  static std::unique_ptr<Database> seeded(std::int64_t now) {
    auto db = Database::open(":memory:");
    EXPECT_TRUE(db);
    EXPECT_TRUE(migrate(**db));
    auto r = apply_seed(**db, SeedKind::demo, now);
    EXPECT_TRUE(r) << (r ? "" : r.error().message);
    return std::move(*db);
  }

  // Returns an empty string unless the lookup succeeds and the zone column is not null. The
  // optional of optional separates query failure from a null value.
  std::string zone_of(const std::string& account) {
    auto z = m_db->first<std::string>("SELECT timezone FROM ad_accounts WHERE id = ?", {account},
                                      [](const Row& r) { return r.text(0); });
    return z && *z ? **z : "";
  }

  // Prints every fact row as ten comma-separated integers, ordered by the five key columns. Two
  // databases holding the same facts then give identical text.
  static std::string dump_facts(Database& db) {
    std::string out;
    auto r = db.each("SELECT campaign_id, day, hour, leaf_kind, leaf_id, impressions, clicks, spend, sales7, orders30 "
                     "FROM ad_facts ORDER BY 1, 2, 3, 4, 5",
                     {}, [&](const Row& rw) {
                       for (int i = 0; i < 10; ++i) out += std::to_string(rw.integer(i)) + (i == 9 ? "\n" : ",");
                     });
    EXPECT_TRUE(r);
    return out;
  }

  // 03:30 UTC, chosen so that the two seeded accounts fall on different local calendar days.
  std::int64_t m_now = utc("2026-12-13", 3, 30);
  std::unique_ptr<Database> m_db;
};

// The seed must spread campaign-owning accounts over at least three currencies and give the Tokyo
// account campaigns of ad types 1, 2 and 3.
TEST_F(AdFacts, TheSeedPlacesAccountsInSeveralZonesAndCurrencies) {
  EXPECT_EQ(zone_of(k_los_angeles), "America/Los_Angeles");
  EXPECT_EQ(zone_of(k_tokyo), "Asia/Tokyo");
  auto currencies = m_db->scalar(
      "SELECT COUNT(DISTINCT a.currency_code) FROM ad_accounts a WHERE EXISTS "
      "(SELECT 1 FROM ad_campaigns c WHERE c.account_id = a.id)");
  ASSERT_TRUE(currencies);
  EXPECT_GE(*currencies, 3);
  for (int type = 1; type <= 3; ++type) {
    auto n = m_db->scalar("SELECT COUNT(*) FROM ad_campaigns WHERE account_id = ? AND ad_type = ?",
                          {std::string(k_tokyo), std::int64_t{type}});
    ASSERT_TRUE(n);
    EXPECT_GT(*n, 0) << "ad type " << type;
  }
}

// For each account, attribution window and ad-type filter, the per-campaign, daily, keyword plus
// target, and search-term aggregates must all sum to the same totals. Today's hours must sum to
// today's daily entry.
TEST_F(AdFacts, TotalsEqualTheDailySeriesTheCampaignsTheClausesAndTheSearchTerms) {
  for (const char* account : {k_los_angeles, k_tokyo}) {
    SCOPED_TRACE(account);
    ASSERT_TRUE(fill_facts(*m_db, account, m_now));
    // "Today" is the account's local day, so the 30-day range ends on a different date for Los
    // Angeles and Tokyo.
    std::int64_t today = local_day(zone_of(account), m_now);
    for (auto window : {AttributionWindow::d1, AttributionWindow::d14}) {
      for (auto type : {std::optional<AdType>(), std::optional<AdType>(AdType::sponsored_products)}) {
        MetricQuery q{account, type, std::nullopt, {today - 30, today}, window};
        auto per_campaign = campaign_totals(*m_db, q);
        auto series = daily_series(*m_db, q);
        auto keywords = leaf_totals(*m_db, q, k_leaf_keyword);
        auto targets = leaf_totals(*m_db, q, k_leaf_target);
        auto terms = search_term_totals(*m_db, q);
        auto hours = hourly(*m_db, q, today);
        ASSERT_TRUE(per_campaign && series && keywords && targets && terms && hours);
        MetricTotals by_campaign, by_day, by_clause, by_term, today_by_hour;
        for (const auto& [id, m] : *per_campaign) by_campaign += m;
        for (const auto& [day, m] : *series) by_day += m;
        for (const auto& [id, m] : *keywords) by_clause += m;
        for (const auto& [id, m] : *targets) by_clause += m;
        for (const auto& t : *terms) by_term += t.metrics;
        for (const auto& m : *hours) today_by_hour += m;
        EXPECT_GT(by_campaign.impressions, 0);
        EXPECT_GT(by_campaign.orders, 0);
        EXPECT_EQ(by_day, by_campaign);
        EXPECT_EQ(by_clause, by_campaign);
        EXPECT_EQ(by_term, by_campaign);
        ASSERT_FALSE(series->empty());
        // If the series has no entry for today, every hour of today must be empty.
        MetricTotals last_day = series->back().first == today ? series->back().second : MetricTotals{};
        EXPECT_EQ(today_by_hour, last_day);
        // Longer attribution windows never count less than shorter ones.
        MetricQuery wide = q;
        wide.window = AttributionWindow::d30;
        auto wider = campaign_totals(*m_db, wide);
        ASSERT_TRUE(wider);
        // Compares orders per campaign: a 30-day window must count at least as many orders as the
        // 1-day or 14-day query.
        for (const auto& [id, m] : *per_campaign) EXPECT_LE(m.orders, wider->at(id).orders);
      }
    }
  }
}

TEST_F(AdFacts, TodayFillsHourByHourInEachAccountsOwnZone) {
  // 03:30 UTC: 19:30 of the previous day in Los Angeles, 12:30 in Tokyo.
  struct Case {
    const char* account;
    const char* today;
    int complete_hours;
  };
  // At 19:30 local, hours 0 through 18 in Los Angeles have ended, so 19 hours are complete; at
  // 12:30 in Tokyo, 12 hours are.
  for (const Case& c : {Case{k_los_angeles, "2026-12-12", 19}, Case{k_tokyo, "2026-12-13", 12}}) {
    SCOPED_TRACE(c.account);
    ASSERT_TRUE(fill_facts(*m_db, c.account, m_now));
    std::int64_t today = local_day(zone_of(c.account), m_now);
    EXPECT_EQ(day_text(today), c.today);
    auto hours = hourly(*m_db, {c.account, std::nullopt, std::nullopt, {today, today}, AttributionWindow::d7}, today);
    ASSERT_TRUE(hours);
    int busy_before = 0;
    for (int h = 0; h < 24; ++h) {
      const auto& m = (*hours)[static_cast<std::size_t>(h)];
      // The current hour and later ones are still running or yet to come, so they must hold no
      // impressions. At least one earlier hour must have traffic.
      if (h >= c.complete_hours) EXPECT_EQ(m.impressions, 0) << "hour " << h << " has not ended yet";
      else busy_before += m.impressions > 0;
    }
    EXPECT_GT(busy_before, 0);
    // Filling never writes facts for a day after the account's local today.
    auto later = m_db->scalar("SELECT COUNT(*) FROM ad_facts f JOIN ad_campaigns c ON c.id = f.campaign_id "
                              "WHERE c.account_id = ? AND f.day > ?",
                              {std::string(c.account), today});
    ASSERT_TRUE(later);
    EXPECT_EQ(*later, 0);
  }
}

TEST_F(AdFacts, FillingStepByStepGivesTheSameFiguresAsAtOnce) {
  // 03:30 plus 7 h 20 min is 10:50 UTC, which is 19:50 of the same day in Tokyo (UTC+9).
  std::int64_t later = m_now + 7 * k_hour_ms + 20 * 60'000;
  ASSERT_TRUE(fill_facts(*m_db, k_tokyo, m_now));
  ASSERT_TRUE(fill_facts(*m_db, k_tokyo, m_now + 2 * k_hour_ms));
  ASSERT_TRUE(fill_facts(*m_db, k_tokyo, later));
  // A repeated fill at the same instant must add nothing, since the final dump must still match.
  ASSERT_TRUE(fill_facts(*m_db, k_tokyo, later));  // nothing left to add

  // A second database filled in one step up to the later instant is the reference for the
  // incremental one.
  auto fresh = seeded(m_now);
  ASSERT_TRUE(fill_facts(*fresh, k_tokyo, later));
  EXPECT_EQ(dump_facts(*m_db), dump_facts(*fresh));

  std::int64_t today = local_day("Asia/Tokyo", later);
  // The range today-89 to today covers the 90-day history, so the comparison goes beyond the days
  // that were filled.
  MetricQuery q{k_tokyo, std::nullopt, std::nullopt, {today - 89, today}, AttributionWindow::d7};
  auto a = daily_series(*m_db, q);
  auto b = daily_series(*fresh, q);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
}

// Each ratio is null when its divisor is zero. The numbers below are impressions 1000, clicks 20,
// spend 10, sales 40 and orders 2. They give CTR 20/1000, CPC 10/20, CVR 2/20, ACOS 10/40 and ROAS
// 40/10, with spend reported in whole units rather than micros.
TEST(AdMetrics, RatiosAreUnavailableWithoutAPositiveDivisor) {
  Json none = metrics_json({});
  for (const char* ratio : {"ctr", "cpc", "cvr", "acos", "roas"}) EXPECT_TRUE(none[ratio].is_null()) << ratio;
  Json some = metrics_json({1000, 20, 10 * k_micros, 40 * k_micros, 2});
  EXPECT_DOUBLE_EQ(some["ctr"].get<double>(), 0.02);
  EXPECT_DOUBLE_EQ(some["cpc"].get<double>(), 0.5);
  EXPECT_DOUBLE_EQ(some["cvr"].get<double>(), 0.1);
  EXPECT_DOUBLE_EQ(some["acos"].get<double>(), 0.25);
  EXPECT_DOUBLE_EQ(some["roas"].get<double>(), 4.0);
  EXPECT_DOUBLE_EQ(some["spend"].get<double>(), 10.0);
  // With no sales, ACOS has no divisor and is null, but ROAS divides by the positive spend and is
  // 0.
  Json no_sales = metrics_json({1000, 20, 10 * k_micros, 0, 0});
  EXPECT_TRUE(no_sales["acos"].is_null());
  EXPECT_DOUBLE_EQ(no_sales["roas"].get<double>(), 0.0);
}

}  // namespace
}  // namespace sandbox::testing
