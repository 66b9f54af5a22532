/*
 * Maps platform verdicts to their wire names in both directions and keeps an ordered,
 * mutex-guarded queue of scripted platform rules. add appends a rule and take consumes one use of
 * the first rule matching a family, removing the rule once its uses run out. list shows what is
 * still queued.
 */
#include "sandbox/platform_script.hpp"

#include <array>
#include <utility>

namespace sandbox {
namespace {

constexpr std::array<std::pair<PlatformVerdict, const char*>, 5> k_verdicts = {{
    {PlatformVerdict::confirmed, "confirmed"},
    {PlatformVerdict::unconfirmed, "unconfirmed"},
    {PlatformVerdict::unknown_applied, "unknownApplied"},
    {PlatformVerdict::unknown_not_applied, "unknownNotApplied"},
    {PlatformVerdict::failed, "failed"},
}};

}  // namespace

std::optional<PlatformVerdict> parse_verdict(const std::string& text) {
  for (const auto& [v, name] : k_verdicts) {
    // Exact, case-sensitive match; any other text, including "Confirmed", yields nullopt.
    if (text == name) return v;
  }
  return std::nullopt;
}

const char* verdict_name(PlatformVerdict v) {
  for (const auto& [known, name] : k_verdicts) {
    if (known == v) return name;
  }
  // A value missing from k_verdicts is named "confirmed".
  return "confirmed";
}

void PlatformScript::add(PlatformRule rule) {
  std::lock_guard lock(m_mutex);
  m_rules.push_back(std::move(rule));
}

void PlatformScript::clear() {
  std::lock_guard lock(m_mutex);
  m_rules.clear();
}

std::optional<PlatformRule> PlatformScript::take(const std::string& family) {
  std::lock_guard lock(m_mutex);
  for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
    // The first matching rule in insertion order wins; a family of "*" matches every family.
    if (it->family != "*" && it->family != family) continue;
    PlatformRule taken = *it;
    // The copy is taken before the decrement, so the caller sees remaining as it was before this
    // use. A rule added with remaining 1, 0 or below is removed after one use.
    if (--it->remaining <= 0) m_rules.erase(it);
    return taken;
  }
  return std::nullopt;
}

nlohmann::json PlatformScript::list() {
  std::lock_guard lock(m_mutex);
  nlohmann::json out = nlohmann::json::array();
  for (const auto& r : m_rules) {
    out.push_back({{"family", r.family},
                   {"remaining", r.remaining},
                   {"outcome", verdict_name(r.verdict)},
                   {"status", r.status},
                   {"message", r.message},
                   {"delayMs", r.delay_ms}});
  }
  return out;
}

}  // namespace sandbox
