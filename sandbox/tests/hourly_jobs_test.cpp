// Hourly work follows the service clock: each boundary once, in order, also when the clock jumps.
#include "sandbox/hourly_jobs.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "support.hpp"

namespace sandbox {
namespace {

constexpr std::int64_t k_h = k_hour_ms;
constexpr std::int64_t k_day0 = 1'765'584'000'000;  // a whole hour

// The jobs here ignore the service; it is only what they are handed.
class HourlyJobsTest : public testing::ServiceTest {};

// Each case gets a fresh HourlyJobs added 17 ms past k_day0, so the hour it was added in never
// runs and the first due boundary is k_day0 + k_h. For example, the jump case ticks once at 3 h +
// 1 ms and must see h, 2 h and 3 h in that order. In the going-back case, the tick at 2 h runs h
// and 2 h, the tick at h runs nothing, and 2 h + 9 ms adds nothing.
TEST_F(HourlyJobsTest, RunsEachBoundaryOnceInOrder) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> ticks;  // offsets from the hour the job was added in
        std::vector<std::int64_t> boundaries;
    };
    const Case cases[] = {
        {"inside the first hour", {20, 30 * 60'000, k_h - 1}, {}},
        {"one boundary, seen by several ticks", {k_h, k_h + 5, k_h + 60'000}, {k_h}},
        {"a jump runs every hour passed", {3 * k_h + 1}, {k_h, 2 * k_h, 3 * k_h}},
        {"the clock going back runs nothing again", {2 * k_h, k_h, 2 * k_h + 9}, {k_h, 2 * k_h}},
    };
    for (const auto& c : cases) {
        HourlyJobs jobs;
        std::vector<std::int64_t> seen;
        jobs.add(
            "record",
            [&](App&, std::int64_t b) -> Result<void> {
                // The boundary is stored as an offset from k_day0 so each case can list its
                // expected boundaries as plain multiples of k_h.
                seen.push_back(b - k_day0);
                return success();
            },
            k_day0 + 17);
        // The service state is passed only because run_due takes an App; the recording job does
        // not use it.
        for (auto t : c.ticks) jobs.run_due(m_service->state(), k_day0 + t);
        EXPECT_EQ(seen, c.boundaries) << c.what;
    }
}

// Both jobs start at k_day0, so a tick at 2 h owes each of them the boundaries h and 2 h. The
// expected 4 counts all runs, the two failed ones included, and the failure stops neither later
// hours of the same job nor the other job.
TEST_F(HourlyJobsTest, AFailingRunDoesNotHoldBackLaterHoursOrOtherJobs) {
    HourlyJobs jobs;
    int failing = 0;
    int other = 0;
    jobs.add(
        "fails",
        [&](App&, std::int64_t) -> Result<void> {
            ++failing;
            return internal_error("broken");
        },
        k_day0);
    jobs.add(
        "other",
        [&](App&, std::int64_t) -> Result<void> {
            ++other;
            return success();
        },
        k_day0);
    EXPECT_EQ(jobs.run_due(m_service->state(), k_day0 + 2 * k_h), 4);
    EXPECT_EQ(failing, 2);
    EXPECT_EQ(other, 2);
}

// After 100 hours only k_max_catch_up runs happen, and the last of them is the newest boundary.
TEST_F(HourlyJobsTest, CatchesUpAtMostTwoDaysAndRestartsAfterAReset) {
    HourlyJobs jobs;
    std::vector<std::int64_t> seen;
    jobs.add(
        "record",
        [&](App&, std::int64_t b) -> Result<void> {
            seen.push_back(b);
            return success();
        },
        k_day0);
    jobs.run_due(m_service->state(), k_day0 + 100 * k_h);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(HourlyJobs::k_max_catch_up));
    EXPECT_EQ(seen.back(), k_day0 + 100 * k_h);
    seen.clear();
    // Restarting at half past the first hour makes k_day0 + k_h due again, although runs up to 100
    // h were already recorded, so restart replaces what the job counts as already done.
    jobs.restart(k_day0 + 30 * 60'000);
    jobs.run_due(m_service->state(), k_day0 + k_h);
    EXPECT_EQ(seen, std::vector<std::int64_t>{k_day0 + k_h});
}

// The job is added to the live service's own hourly jobs at its current clock. Advancing 2 h
// through the control route must have run both boundaries by the time the 200 arrives, so `seen`
// is checked right after the call with no waiting.
TEST_F(HourlyJobsTest, AdvancingTheClockRunsTheHoursItPassedBeforeAnswering) {
    std::vector<std::int64_t> seen;
    // The job runs on whatever thread serves the advance request, so `seen` is guarded while the
    // test reads it.
    std::mutex seen_mutex;
    App& a = m_service->state();
    a.hourly.add(
        "record",
        [&](App&, std::int64_t b) -> Result<void> {
            std::lock_guard lock(seen_mutex);
            seen.push_back(b);
            return success();
        },
        a.now_ms());
    auto r = control("/clock/advance", {{"ms", 2 * k_h}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    std::lock_guard lock(seen_mutex);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1] - seen[0], k_h);
    // The later boundary is the hour floor of the advanced clock, and the one before it is exactly
    // an hour earlier.
    EXPECT_EQ(seen[1], hour_floor(a.now_ms()));
}

}  // namespace
}  // namespace sandbox
