#include "sandbox/audit.hpp"

namespace sandbox {

void audit(app& a, const principal* who, const std::string& action, const std::string& target, const json& detail) {
  (void)a.db->execute(
      "INSERT INTO audit_log (at, org_id, user_id, action, target, detail) VALUES (?, ?, ?, ?, ?, ?)",
      {a.now_ms(), who ? sql_value(who->org_id) : sql_value(nullptr), who ? sql_value(who->user_id) : sql_value(nullptr),
       action, target, detail.dump()});
}

}  // namespace sandbox
