#pragma once
#include <optional>
#include <string>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/result.hpp"

namespace sandbox {

// The account as the ads service answers it, or 404 when the organisation has no such account.
Result<Json> account_json(App& a, const std::string& org_id, const std::string& account_id);

}  // namespace sandbox
