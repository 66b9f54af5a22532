#include "sandbox/hourly_jobs.hpp"

#include <algorithm>
#include <cstdio>

namespace sandbox {

void HourlyJobs::add(std::string name, HourlyJob job, std::int64_t now_ms) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back({std::move(name), std::move(job), hour_floor(now_ms)});
}

int HourlyJobs::run_due(App& a, std::int64_t now_ms) {
    // One runner at a time: the clock control and the background tick may both arrive here, and a
    // boundary must never be evaluated twice.
    std::lock_guard lock(m_mutex);
    const std::int64_t reached = hour_floor(now_ms);
    int runs = 0;
    for (auto& e : m_entries) {
        std::int64_t from =
            std::max(e.last_boundary_ms + k_hour_ms, reached - (k_max_catch_up - 1) * k_hour_ms);
        for (std::int64_t b = from; b <= reached; b += k_hour_ms) {
            if (auto r = e.job(a, b); !r) {
                std::fprintf(stderr, "hourly job %s at %lld failed: %s\n", e.name.c_str(),
                             static_cast<long long>(b), r.error().message.c_str());
            }
            ++runs;
        }
        e.last_boundary_ms = std::max(e.last_boundary_ms, reached);
    }
    return runs;
}

void HourlyJobs::restart(std::int64_t now_ms) {
    std::lock_guard lock(m_mutex);
    for (auto& e : m_entries) e.last_boundary_ms = hour_floor(now_ms);
}

}  // namespace sandbox
