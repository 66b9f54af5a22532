#pragma once
#include <string>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/tokens.hpp"

namespace sandbox {

// One record per mutation; the operation log reads them back. A failing write is ignored so that
// auditing never undoes the change it records.
void audit(App& a, const Principal* who, const std::string& action, const std::string& target,
           const Json& detail = Json::object());

}  // namespace sandbox
