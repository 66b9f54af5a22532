#pragma once
// A task whose state advances with the sandbox clock through named stages: authorization
// requests, report tasks, creation jobs and executions all move this way. The schedule is pure
// data; callers store the stage and when it was reached, and ask which steps have come due.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sandbox {

struct StageStep {
    std::string stage;
    std::int64_t at_ms = 0;
};

class StagedTask {
  public:
    // `path`: the stages in order, the last one terminal. `detours`: stages off the path and the
    // stage each returns to; they never advance on their own. `other_ends`: further terminal
    // stages.
    StagedTask(std::vector<std::string> path, std::map<std::string, std::string> detours = {},
               std::vector<std::string> other_ends = {});

    bool is_terminal(const std::string& stage) const;
    // The stage a manual step leads to; a terminal or unknown stage stays where it is.
    std::string next(const std::string& stage) const;
    // The automatic steps due by `now_ms` for a task that reached `stage` at `changed_at_ms`, each
    // taking `step_ms` (0 or less: none); in order, with the time each was taken.
    std::vector<StageStep> due(const std::string& stage, std::int64_t changed_at_ms,
                               std::int64_t now_ms, std::int64_t step_ms) const;

  private:
    std::vector<std::string> m_path;
    std::map<std::string, std::string> m_detours;
    std::vector<std::string> m_other_ends;
};

}  // namespace sandbox
