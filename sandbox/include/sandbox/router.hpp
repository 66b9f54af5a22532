#pragma once
// Registers handlers on the HTTP server under a common prefix. Each handler answers an outcome
// (a reply or an ApiError); the router authenticates when asked, turns errors into JSON bodies
// with a `message`, and keeps unexpected exceptions from reaching the server.
#include <httplib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/tokens.hpp"

namespace sandbox {

enum class Access { open, signed_in, signed_in_or_query_token };

class RequestContext {
  public:
    RequestContext(const httplib::Request& r, httplib::Response& s, App& a)
        : req(r), res(s), svc(a) {}
    const httplib::Request& req;
    httplib::Response& res;
    App& svc;
    std::optional<Principal> who;

    // The n-th capture of the route pattern (from 1).
    std::string param(std::size_t n) const {
        return n < req.matches.size() ? std::string(req.matches[n]) : "";
    }
    const Principal& user() const { return *who; }
};

using Handler = std::function<Outcome(RequestContext&)>;

// The permissions a signed-in route needs, any one of them; empty means none beyond signing in.
using Scopes = std::vector<std::string>;

class Router {
  public:
    Router(httplib::Server& server, App& a, std::string prefix);

    void get(const std::string& pattern, Access level, Handler h, Scopes any_of = {});
    void post(const std::string& pattern, Access level, Handler h, Scopes any_of = {});
    void put(const std::string& pattern, Access level, Handler h, Scopes any_of = {});
    void patch(const std::string& pattern, Access level, Handler h, Scopes any_of = {});
    void del(const std::string& pattern, Access level, Handler h, Scopes any_of = {});

    App& service() { return m_app; }

  private:
    httplib::Server::Handler wrap(Access level, Scopes any_of, Handler h);

    httplib::Server& m_server;
    App& m_app;
    std::string m_prefix;
};

// Path segment pattern for route captures: anything but "/".
inline constexpr const char* k_segment = "([^/]+)";

}  // namespace sandbox
