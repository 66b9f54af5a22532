#pragma once
// Scripted failures for tests: the next N requests of a path answer a given status or body, or
// hang past the client's time-out.
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

struct FaultRule {
    std::string method;  // empty: any method
    std::string path;    // exact path, or a prefix when it ends in "*"
    std::int64_t remaining = 1;
    int status = 500;
    std::optional<nlohmann::json> body;
    std::int64_t hang_ms = 0;
};

class FaultInjector {
  public:
    void add(FaultRule rule);
    void clear();
    // Consumes one use of the first rule matching the request.
    std::optional<FaultRule> take(const std::string& method, const std::string& path);
    std::vector<FaultRule> list();

  private:
    std::mutex m_mutex;
    std::vector<FaultRule> m_rules;
};

}  // namespace sandbox
