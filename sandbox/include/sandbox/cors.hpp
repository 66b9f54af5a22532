#pragma once
// Cross-origin rules: the UI's origins may call with credentials and the headers the request
// function sends; any other origin is refused.
#include <httplib.h>

#include <string>

namespace sandbox {

enum class CorsVerdict { same_origin, allowed, refused };

bool is_allowed_origin(const std::string& origin);
// Adds the allow headers for an allowed origin and says what the request is.
CorsVerdict apply_cors(const httplib::Request& req, httplib::Response& res);
// Answers an OPTIONS preflight completely (204 or 403).
void answer_preflight(const httplib::Request& req, httplib::Response& res);

}  // namespace sandbox
