#pragma once
// Work the service does once per full hour of its own clock (rule and alert evaluation, schedules).
// Moving the clock forward runs every hour boundary it passed, in order, before the control call
// answers, so a test sees the outcome at once; a background tick does the same as real time passes.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "sandbox/ads_model.hpp"
#include "sandbox/result.hpp"

namespace sandbox {

struct App;

// The start of the UTC hour `ms` falls in; a job that works in a shop's zone converts the boundary
// itself (`local_hour`).
constexpr std::int64_t hour_floor(std::int64_t ms) {
    return ms - ((ms % k_hour_ms) + k_hour_ms) % k_hour_ms;
}

// `boundary_ms` is the full hour the clock has just reached; the job looks back from there.
using HourlyJob = std::function<Result<void>(App&, std::int64_t boundary_ms)>;

class HourlyJobs {
  public:
    // At most this many missed hours are caught up at once; older ones are skipped.
    static constexpr std::int64_t k_max_catch_up = 48;

    // The job first runs at the hour boundary after `now_ms`.
    void add(std::string name, HourlyJob job, std::int64_t now_ms);
    // Runs each job for every boundary reached since its last run; answers how many runs were made.
    // A failing run is reported on stderr and does not hold back the later hours or other jobs.
    int run_due(App& a, std::int64_t now_ms);
    // After the clock is set back (a sandbox reset): every job next runs at the boundary after now.
    void restart(std::int64_t now_ms);

  private:
    struct Entry {
        std::string name;
        HourlyJob job;
        std::int64_t last_boundary_ms = 0;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

}  // namespace sandbox
