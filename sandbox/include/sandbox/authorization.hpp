#pragma once
#include <optional>
#include <string>
#include <vector>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/result.hpp"

namespace sandbox {

// Moves an authorization request on: one step when `status` is empty, else straight to `status`
// (completing creates or reconnects the shop's ad account). Answers the request as clients see it.
Result<Json> advance_authorization(App& a, const std::string& request_id, const std::string& status,
                                   const std::string& message);
// Ids of the requests that have not ended yet.
Result<std::vector<std::string>> open_authorization_requests(App& a);

}  // namespace sandbox
