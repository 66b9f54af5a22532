/*
 * Writes one audit_log row per call, leaving org and user null when no principal is given; a
 * failed insert is ignored.
 */
#include "sandbox/audit.hpp"

namespace sandbox {

void audit(App& a, const Principal* who, const std::string& action, const std::string& target,
           const Json& detail) {
    (void)a.db->execute(
        "INSERT INTO audit_log (at, org_id, user_id, action, target, detail) VALUES (?, ?, ?, ?, "
        "?, ?)",
        {a.now_ms(), who ? SqlValue(who->org_id) : SqlValue(nullptr),
         who ? SqlValue(who->user_id) : SqlValue(nullptr), action, target, detail.dump()});
}

}  // namespace sandbox
