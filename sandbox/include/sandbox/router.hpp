#pragma once
// Registers handlers on the HTTP server under a common prefix. Each handler answers an outcome
// (a reply or an api_error); the router authenticates when asked, turns errors into JSON bodies
// with a `message`, and keeps unexpected exceptions from reaching the server.
#include <httplib.h>

#include <functional>
#include <optional>
#include <string>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/tokens.hpp"

namespace sandbox {

enum class access { open, signed_in, signed_in_or_query_token };

class request_context {
 public:
  request_context(const httplib::Request& r, httplib::Response& s, app& a) : req(r), res(s), svc(a) {}
  const httplib::Request& req;
  httplib::Response& res;
  app& svc;
  std::optional<principal> who;

  // The n-th capture of the route pattern (from 1).
  std::string param(std::size_t n) const { return n < req.matches.size() ? std::string(req.matches[n]) : ""; }
  const principal& user() const { return *who; }
};

using handler = std::function<outcome(request_context&)>;

class router {
 public:
  router(httplib::Server& server, app& a, std::string prefix);

  void get(const std::string& pattern, access level, handler h);
  void post(const std::string& pattern, access level, handler h);
  void put(const std::string& pattern, access level, handler h);
  void patch(const std::string& pattern, access level, handler h);
  void del(const std::string& pattern, access level, handler h);

  app& service() { return m_app; }

 private:
  httplib::Server::Handler wrap(access level, handler h);

  httplib::Server& m_server;
  app& m_app;
  std::string m_prefix;
};

// Path segment pattern for route captures: anything but "/".
inline constexpr const char* k_segment = "([^/]+)";

}  // namespace sandbox
