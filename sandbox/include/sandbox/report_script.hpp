#pragma once
// How the simulated report queue treats the next report tasks: by default each completes, one
// stage per step of the sandbox clock; a test can script the next N to fail or be delayed at a
// chosen stage, change the step, or narrow the kinds that accept new requests.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// Each stage of a report task (waiting, requesting, downloading, ingesting) takes this long.
inline constexpr std::int64_t k_default_report_step_ms = 20'000;

enum class ReportTaskOutcome { failed, delayed };

struct ReportTaskPlan {
    ReportTaskOutcome outcome = ReportTaskOutcome::failed;
    std::string stage = "requesting";  // where the outcome strikes
    std::string message;
    bool queue_unavailable = false;
    std::int64_t remaining = 1;
};

std::optional<ReportTaskOutcome> parse_report_outcome(const std::string& text);
const char* report_outcome_name(ReportTaskOutcome o);

// The report kinds the service knows, ad type first: the read serves them all.
const std::vector<std::string>& known_report_kinds();
bool is_known_report_kind(const std::string& kind);

class ReportScript {
  public:
    ReportScript();
    void add(ReportTaskPlan plan);
    // Consumes one use of the first plan; none means the task completes.
    std::optional<ReportTaskPlan> take();
    void set_request_kinds(std::vector<std::string> kinds);
    std::vector<std::string> request_kinds();
    // Back to every default: no plans, the default step and request kinds.
    void reset();
    nlohmann::json describe();

    std::atomic<std::int64_t> step_ms{k_default_report_step_ms};

  private:
    std::mutex m_mutex;
    std::vector<ReportTaskPlan> m_plans;
    std::vector<std::string> m_request_kinds;
};

}  // namespace sandbox
