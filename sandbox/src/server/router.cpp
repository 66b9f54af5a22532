#include "sandbox/router.hpp"

namespace sandbox {

router::router(httplib::Server& server, app& a, std::string prefix)
    : m_server(server), m_app(a), m_prefix(std::move(prefix)) {}

httplib::Server::Handler router::wrap(access level, handler h) {
  // The router is only a registration helper; handlers must not refer to it after registration.
  app& svc = m_app;
  return [&svc, level, h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
    request_context ctx(req, res, svc);
    try {
      if (level != access::open) {
        auto who = authenticate(svc, req,
                                level == access::signed_in_or_query_token ? token_source::header_or_query
                                                                          : token_source::header);
        if (!who) {
          write_error(res, who.error());
          return;
        }
        ctx.who = std::move(*who);
      }
      auto out = h(ctx);
      if (out) {
        write_reply(res, *out);
      } else {
        write_error(res, out.error());
      }
    } catch (const std::exception& e) {
      write_error(res, internal_error(std::string("the service failed: ") + e.what()));
    } catch (...) {
      write_error(res, internal_error("the service failed"));
    }
  };
}

void router::get(const std::string& pattern, access level, handler h) {
  m_server.Get(m_prefix + pattern, wrap(level, std::move(h)));
}
void router::post(const std::string& pattern, access level, handler h) {
  m_server.Post(m_prefix + pattern, wrap(level, std::move(h)));
}
void router::put(const std::string& pattern, access level, handler h) {
  m_server.Put(m_prefix + pattern, wrap(level, std::move(h)));
}
void router::patch(const std::string& pattern, access level, handler h) {
  m_server.Patch(m_prefix + pattern, wrap(level, std::move(h)));
}
void router::del(const std::string& pattern, access level, handler h) {
  m_server.Delete(m_prefix + pattern, wrap(level, std::move(h)));
}

}  // namespace sandbox
