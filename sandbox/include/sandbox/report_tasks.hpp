#pragma once
// Report tasks of an account: a request creates a task that waits, then is requested from the
// platform, downloaded and ingested, one stage per step of the sandbox clock, and ends ready or
// failed (a delayed task waits one step and resumes). Tasks the service queued itself move on the
// clock when read; seeded history stays as it was saved. The latest 500 of an account are kept.
#include <cstdint>
#include <optional>
#include <string>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/result.hpp"

namespace sandbox {

inline constexpr std::int64_t k_report_tasks_kept = 500;

// The columns report tasks gain for requests the service runs itself.
extern const char k_report_task_schema[];

struct NewReportTask {
    std::string account_id;
    std::string report_kind;
    std::string from;  // YYYY-MM-DD
    std::string to;
    std::string dimension;
    std::string granularity;
};

// Queues a task (taking the next scripted plan) and answers it as the task list shows it.
Result<Json> create_report_task(App& a, const NewReportTask& task);
// Queues a failed task of the account again; 404 for an unknown task, 409 unless it failed.
Result<Json> retry_report_task(App& a, const std::string& account_id, const std::string& task_id);
// The latest tasks of the account, newest first, after moving on those that have come due.
Result<Json> list_report_tasks(App& a, const std::string& account_id);
// Moves a report task one stage on at once (waiting → requesting → downloading → ingesting →
// ready; a delayed or failed task resumes at requesting).
Result<Json> advance_report_task(App& a, const std::string& task_id);

}  // namespace sandbox
