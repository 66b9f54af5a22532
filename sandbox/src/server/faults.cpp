/*
 * Keeps scripted fault rules in a mutex-guarded list that the control routes add to, list and
 * clear, and that request handling uses through take. take picks the first matching rule in
 * insertion order, answers a copy, lowers its remaining count and removes it at zero.
 */
#include "sandbox/faults.hpp"

namespace sandbox {

void FaultInjector::add(FaultRule rule) {
    std::lock_guard lock(m_mutex);
    m_rules.push_back(std::move(rule));
}

void FaultInjector::clear() {
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

std::vector<FaultRule> FaultInjector::list() {
    std::lock_guard lock(m_mutex);
    return m_rules;
}

std::optional<FaultRule> FaultInjector::take(const std::string& method, const std::string& path) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        if (!it->method.empty() && it->method != method) continue;
        bool prefix = !it->path.empty() && it->path.back() == '*';
        bool matches =
            prefix ? path.compare(0, it->path.size() - 1, it->path, 0, it->path.size() - 1) == 0
                   : path == it->path;
        if (!matches) continue;
        FaultRule hit = *it;
        // The copy taken before the decrement still shows the remaining count as it was before
        // this hit.
        if (--it->remaining <= 0) m_rules.erase(it);
        return hit;
    }
    return std::nullopt;
}

}  // namespace sandbox
