/*
 * Models a task that moves through named stages: a main path taken in order, detours that send a
 * given stage to a fixed next stage, and extra end stages. is_terminal and next each describe a
 * single move. due replays the timed moves since the stage last changed, one move for each whole
 * step_ms elapsed, and stamps each move with its scheduled time.
 */
#include "sandbox/staged_task.hpp"

#include <algorithm>

namespace sandbox {

StagedTask::StagedTask(std::vector<std::string> path, std::map<std::string, std::string> detours,
                       std::vector<std::string> other_ends)
    : m_path(std::move(path)), m_detours(std::move(detours)), m_other_ends(std::move(other_ends)) {}

bool StagedTask::is_terminal(const std::string& stage) const {
    // The last stage of the main path always ends the task. An empty path has no such end.
    if (!m_path.empty() && stage == m_path.back()) return true;
    return std::find(m_other_ends.begin(), m_other_ends.end(), stage) != m_other_ends.end();
}

std::string StagedTask::next(const std::string& stage) const {
    if (auto d = m_detours.find(stage); d != m_detours.end()) return d->second;
    auto at = std::find(m_path.begin(), m_path.end(), stage);
    // A stage that is off the path, or last on it, has no successor and maps to itself. due relies
    // on this to stop.
    if (at == m_path.end() || at + 1 == m_path.end()) return stage;
    return *(at + 1);
}

std::vector<StageStep> StagedTask::due(const std::string& stage, std::int64_t changed_at_ms,
                                       std::int64_t now_ms, std::int64_t step_ms) const {
    std::vector<StageStep> steps;
    // A zero step would never move at forward, so it returns nothing. A start stage that has a
    // detour is also not advanced here.
    if (step_ms <= 0 || m_detours.count(stage) != 0) return steps;
    std::string current = stage;
    std::int64_t at = changed_at_ms;
    // For example, changed at 1000, now 3500 and step 1000 give moves stamped 2000 and 3000. The
    // remaining 500 is less than a step, so it stops there.
    while (!is_terminal(current) && now_ms - at >= step_ms) {
        std::string following = next(current);
        if (following == current) break;
        at += step_ms;
        steps.push_back({following, at});
        current = std::move(following);
    }
    return steps;
}

}  // namespace sandbox
