// The staged-task schedule: which steps the clock has made due, and when each was taken.
#include "sandbox/staged_task.hpp"

#include <gtest/gtest.h>

namespace sandbox {
namespace {

// Defines the main chain queued, running, done, plus a paused detour whose next step is running
// and a failed end.
const StagedTask k_stages({"queued", "running", "done"}, {{"paused", "running"}}, {"failed"});

TEST(StagedTask, StepsComeDueWithTheClock) {
    struct Case {
        const char* stage;
        std::int64_t changed_at;
        std::int64_t now;
        std::int64_t step;
        std::vector<std::pair<std::string, std::int64_t>> expected;
    };
    // Automatic steps fall every `step` ms after `changed_at` along the main chain until done.
    // E.g. queued at 1000 with step 1000 gives running at 2000 and done at 3000, and at 1999
    // nothing is due.
    const Case cases[] = {
        {"queued", 1000, 1999, 1000, {}},
        {"queued", 1000, 2000, 1000, {{"running", 2000}}},
        {"queued", 1000, 9000, 1000, {{"running", 2000}, {"done", 3000}}},
        {"running", 0, 5000, 1000, {{"done", 1000}}},
        {"done", 0, 5000, 1000, {}},
        {"failed", 0, 5000, 1000, {}},
        {"paused", 0, 5000, 1000, {}},  // a detour waits for a manual step
        {"queued", 0, 5000, 0, {}},     // no step time: only manual steps
        {"unknown", 0, 5000, 1000, {}},
    };
    for (const auto& c : cases) {
        auto steps = k_stages.due(c.stage, c.changed_at, c.now, c.step);
        std::vector<std::pair<std::string, std::int64_t>> got;
        for (const auto& s : steps) got.emplace_back(s.stage, s.at_ms);
        EXPECT_EQ(got, c.expected) << c.stage << " at " << c.now;
    }
}

TEST(StagedTask, ManualStepsAndEnds) {
    // `next` gives the manual step, and a terminal stage returns itself.
    EXPECT_EQ(k_stages.next("queued"), "running");
    EXPECT_EQ(k_stages.next("paused"), "running");
    EXPECT_EQ(k_stages.next("done"), "done");
    EXPECT_EQ(k_stages.next("failed"), "failed");
    EXPECT_TRUE(k_stages.is_terminal("done"));
    EXPECT_TRUE(k_stages.is_terminal("failed"));
    EXPECT_FALSE(k_stages.is_terminal("paused"));
}

}  // namespace
}  // namespace sandbox
