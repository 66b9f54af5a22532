/*
 * Registers HTTP handlers on an httplib server under a fixed path prefix, wrapping each one so
 * that authentication, scope checks, error replies and exception handling happen around the
 * handler. Each verb method joins the prefix and the pattern and hands the wrapped handler to the
 * server. The wrapper holds the App rather than the Router, so a Router may go out of scope once
 * its routes are registered.
 */
#include "sandbox/router.hpp"

namespace sandbox {

Router::Router(httplib::Server& server, App& a, std::string prefix)
    : m_server(server), m_app(a), m_prefix(std::move(prefix)) {}

// For each request: authenticate unless the level is open, check scopes when any_of is non-empty,
// then call the handler and write either its reply or its error. A failure at any step writes that
// error and stops there; an empty any_of skips the scope check.
httplib::Server::Handler Router::wrap(Access level, Scopes any_of, Handler h) {
    // The router is only a registration helper; handlers must not refer to it after registration.
    App& svc = m_app;
    return [&svc, level, any_of = std::move(any_of), h = std::move(h)](const httplib::Request& req,
                                                                       httplib::Response& res) {
        RequestContext ctx(req, res, svc);
        try {
            if (level != Access::open) {
                auto who = authenticate(svc, req,
                                        level == Access::signed_in_or_query_token
                                            ? TokenSource::header_or_query
                                            : TokenSource::header);
                if (!who) {
                    write_error(res, who.error());
                    return;
                }
                ctx.who = std::move(*who);
                if (!any_of.empty()) {
                    if (auto allowed = require_scope(*ctx.who, any_of); !allowed) {
                        write_error(res, allowed.error());
                        return;
                    }
                }
            }
            auto out = h(ctx);
            if (out) {
                write_reply(res, *out);
            } else {
                write_error(res, out.error());
            }
        } catch (const std::exception& e) {
            write_error(res, {500, std::string("the service failed: ") + e.what()});
        } catch (...) {
            write_error(res, {500, "the service failed"});
        }
    };
}

void Router::get(const std::string& pattern, Access level, Handler h, Scopes any_of) {
    m_server.Get(m_prefix + pattern, wrap(level, std::move(any_of), std::move(h)));
}
void Router::post(const std::string& pattern, Access level, Handler h, Scopes any_of) {
    m_server.Post(m_prefix + pattern, wrap(level, std::move(any_of), std::move(h)));
}
void Router::put(const std::string& pattern, Access level, Handler h, Scopes any_of) {
    m_server.Put(m_prefix + pattern, wrap(level, std::move(any_of), std::move(h)));
}
void Router::patch(const std::string& pattern, Access level, Handler h, Scopes any_of) {
    m_server.Patch(m_prefix + pattern, wrap(level, std::move(any_of), std::move(h)));
}
void Router::del(const std::string& pattern, Access level, Handler h, Scopes any_of) {
    m_server.Delete(m_prefix + pattern, wrap(level, std::move(any_of), std::move(h)));
}

}  // namespace sandbox
