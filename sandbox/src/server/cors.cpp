/*
 * Decides cross-origin access for browser requests against a fixed list of five origins and
 * answers preflight requests. apply_cors sets the response headers and reports whether the origin
 * was absent, allowed or refused. answer_preflight builds on it, checking each requested header
 * against a fixed list of four lowercase names before answering 204 with the allowed methods and
 * headers.
 */
#include "sandbox/cors.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "sandbox/http.hpp"

namespace sandbox {
namespace {

constexpr std::array<std::string_view, 5> k_origins = {
    "tavrin-app://localhost", "http://127.0.0.1:5110", "http://localhost:5110",
    "http://127.0.0.1:4173", "http://localhost:4173"};
constexpr std::array<std::string_view, 4> k_headers = {"authorization", "x-enterprise-id",
                                                       "content-type", "last-event-id"};
constexpr const char* k_methods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";

// Trims whitespace at both ends and lower-cases, so " Content-Type " compares equal to the entry
// content-type.
std::string lower_trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool is_allowed_origin(const std::string& origin) {
    return std::find(k_origins.begin(), k_origins.end(), origin) != k_origins.end();
}

CorsVerdict apply_cors(const httplib::Request& req, httplib::Response& res) {
    // A request without Origin gets no CORS headers at all.
    if (!req.has_header("Origin")) return CorsVerdict::same_origin;
    std::string origin = req.get_header_value("Origin");
    // Error answers pass through here a second time; a header given twice makes browsers refuse
    // the answer.
    for (const char* name :
         {"Vary", "Access-Control-Allow-Origin", "Access-Control-Allow-Credentials"})
        res.headers.erase(name);
    // Vary is set before the origin check, so refused answers carry it too.
    res.set_header("Vary", "Origin");
    if (!is_allowed_origin(origin)) return CorsVerdict::refused;
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Access-Control-Allow-Credentials", "true");
    return CorsVerdict::allowed;
}

void answer_preflight(const httplib::Request& req, httplib::Response& res) {
    if (apply_cors(req, res) == CorsVerdict::refused) {
        write_error(res, {403, "origin " + req.get_header_value("Origin") + " is not allowed"});
        return;
    }
    const std::string requested = req.get_header_value("Access-Control-Request-Headers");
    std::string_view wanted = requested;
    // Walks the comma-separated list, skipping empty entries such as the middle one in "a,,b". The
    // first unlisted name refuses the whole preflight with 403; for "Content-Type, X-Trace" the
    // second name fails.
    while (!wanted.empty()) {
        auto comma = wanted.find(',');
        std::string name = lower_trimmed(wanted.substr(0, comma));
        if (!name.empty() &&
            std::find(k_headers.begin(), k_headers.end(), name) == k_headers.end()) {
            write_error(res, {403, "request header " + name + " is not allowed"});
            return;
        }
        wanted = comma == std::string_view::npos ? std::string_view() : wanted.substr(comma + 1);
    }
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", k_methods);
    res.set_header("Access-Control-Allow-Headers",
                   "Authorization, X-Enterprise-Id, Content-Type, Last-Event-ID");
    // Browsers may cache this preflight result for 600 seconds.
    res.set_header("Access-Control-Max-Age", "600");
}

}  // namespace sandbox
