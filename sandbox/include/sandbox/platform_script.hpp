#pragma once
// What the simulated Amazon side does with the next changes of a family: by default it confirms
// every change; a test can script the next N to end unknown (applied or not), succeed without
// confirmation, fail with a chosen status, or take a chosen time.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sandbox {

enum class PlatformVerdict { confirmed, unconfirmed, unknown_applied, unknown_not_applied, failed };

struct PlatformRule {
  std::string family;  // "campaigns", "keywords", "product-targets", ...; "*" for every family
  std::int64_t remaining = 1;
  PlatformVerdict verdict = PlatformVerdict::confirmed;
  int status = 502;
  std::string message;
  std::int64_t delay_ms = 0;
};

std::optional<PlatformVerdict> parse_verdict(const std::string& text);
const char* verdict_name(PlatformVerdict v);

class PlatformScript {
 public:
  void add(PlatformRule rule);
  void clear();
  // Consumes one use of the first rule for the family; none means a confirmed change.
  std::optional<PlatformRule> take(const std::string& family);
  nlohmann::json list();

 private:
  std::mutex m_mutex;
  std::vector<PlatformRule> m_rules;
};

}  // namespace sandbox
