/*
 * Builds and runs the sandbox HTTP service. create opens and migrates the database, seeds it when
 * it is empty or a reset was asked for, and installs the routes. bind then claims the main port,
 * starts the HTTPS upload listener and the background threads, and serve or start_in_background
 * runs the listener. A pre-routing hook answers CORS preflights, reader faults and scripted
 * failures before routing, and the error and exception handlers give unrouted requests and server
 * failures a JSON error. stop does its work once: it wakes the background threads through a mutex
 * and condition variable they share, then lets event streams finish before stopping both servers.
 */
#include "sandbox/service.hpp"

#include <chrono>
#include <filesystem>
#include <thread>

#include "sandbox/ads_routes.hpp"
#include "sandbox/cors.hpp"
#include "sandbox/directory.hpp"
#include "sandbox/http.hpp"
#include "sandbox/notifications.hpp"
#include "sandbox/routes.hpp"
#include "sandbox/schema.hpp"

namespace sandbox {
namespace {

constexpr const char* k_api_prefix = "/api/v1";
constexpr const char* k_control_prefix = "/__sandbox";

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Waits out a scripted hang in short steps so that stopping the service is not held up.
void hang(App& a, std::int64_t ms) {
    // Polling every 20 ms means that once stop() sets a.stopping, a scripted 30 s hang ends within
    // about 20 ms.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!a.stopping && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

// A path of :memory: skips folder creation; any other path has its parent folders made first, and
// a bare file name has no parent. Data is cleared only when a reset is asked for and the database
// already holds data, inside one transaction. The seed then runs for any database left empty, so a
// fresh file is seeded without --reset.
Result<std::unique_ptr<Service>> Service::create(ServiceOptions options) {
    if (options.db_path != ":memory:") {
        std::error_code ec;
        auto dir = std::filesystem::path(options.db_path).parent_path();
        if (!dir.empty()) std::filesystem::create_directories(dir, ec);
        if (ec)
            return internal_error("cannot create the folder " + dir.string() + ": " + ec.message());
    }
    auto db = TAVRIN_TRY(Database::open(options.db_path));
    TAVRIN_TRY(migrate(*db));
    auto a = std::make_unique<App>(std::move(options), std::move(db));
    auto filled = TAVRIN_TRY(has_data(*a->db));
    if (a->options.reset == ResetMode::reset_to_seed && filled) {
        Database::Transaction tx(*a->db);
        TAVRIN_TRY(clear_data(*a->db));
        TAVRIN_TRY(tx.commit());
        filled = false;
    }
    if (!filled) {
        TAVRIN_TRY(apply_seed(*a->db, a->options.seed, a->now_ms()));
    }
    // Routes are installed before the Service is handed out, so bind can follow directly.
    std::unique_ptr<Service> s(new Service(std::move(a)));
    s->install_routes();
    return s;
}

Service::Service(std::unique_ptr<App> a) : m_app(std::move(a)) {}

// stop() runs first so the background threads see m_stopped and the server loop returns; only then
// are the threads joined, and the upload listener is released last.
Service::~Service() {
    stop();
    if (m_background.joinable()) m_background.join();
    if (m_generator.joinable()) m_generator.join();
    if (m_hourly.joinable()) m_hourly.join();
    m_uploads.reset();
}

void Service::install_routes() {
    App& a = *m_app;
    InputLimits limits;
    limits.max_body_bytes = a.options.max_body_bytes;
    limits.worker_slots = a.options.worker_threads;
    limits.head_deadline = std::chrono::milliseconds(a.options.head_deadline_ms);
    m_server.set_input_limits(limits);
    m_server.set_keep_alive_max_count(10000);
    // Headers and body leave in separate writes; without this, Nagle's algorithm holds the second
    // back for a delayed acknowledgement (about 40 ms per request).
    m_server.set_tcp_nodelay(true);
    m_server.set_keep_alive_timeout(10);
    m_server.set_read_timeout(10);
    m_server.set_write_timeout(10);

    // Runs before routing for every request, and returning Handled skips the route. The order
    // matters: preflights are answered before any CORS check, a refused origin stops the request
    // before it can consume a reader fault or a scripted failure, and reader faults are answered
    // before scripted failures.
    m_server.set_pre_routing_handler([&a](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "OPTIONS") {
            answer_preflight(req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (apply_cors(req, res) == CorsVerdict::refused) {
            write_error(res, {403, "origin " + req.get_header_value("Origin") + " is not allowed"});
            return httplib::Server::HandlerResponse::Handled;
        }
        // A request the connection reader refused arrives here without its body or headers.
        switch (take_input_fault()) {
            case InputFault::none:
                break;
            case InputFault::body_too_large:
                write_error(res, {413, "the request body is too large"});
                return httplib::Server::HandlerResponse::Handled;
            case InputFault::head_too_large:
                write_error(res, {431, "the request headers are too many or too large"});
                return httplib::Server::HandlerResponse::Handled;
            case InputFault::malformed_body:
                write_error(res, {400, "the request body is malformed"});
                return httplib::Server::HandlerResponse::Handled;
        }
        // Control endpoints never consume scripted failures, so /__sandbox stays reachable while
        // faults are queued for the API.
        if (!starts_with(req.path, k_control_prefix)) {
            if (auto fault = a.faults.take(req.method, req.path)) {
                // A scripted fault may hang first, then answer with its status. A string body goes
                // out as plain text and any other JSON body is dumped as JSON. A fault without a
                // body gets a generic JSON error, unless its status is 204, which is sent with no
                // body.
                if (fault->hang_ms > 0) hang(a, fault->hang_ms);
                res.status = fault->status;
                if (fault->body) {
                    res.set_content(fault->body->is_string() ? fault->body->get<std::string>()
                                                             : fault->body->dump(),
                                    fault->body->is_string() ? "text/plain; charset=utf-8"
                                                             : "application/json; charset=utf-8");
                } else if (fault->status != 204) {
                    write_error(res, {fault->status, "injected failure for " + req.path});
                }
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Requests that matched no route, and failures the server raises itself (such as a body over
    // the size limit), still answer JSON with a message.
    m_server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& req, httplib::Response& res) {
            // A response that already has a body, such as a handler's own error, and any 204 are
            // left as they are.
            if (!res.body.empty() || res.status == 204)
                return httplib::Server::HandlerResponse::Unhandled;
            apply_cors(req, res);
            std::string message;
            switch (res.status) {
                case 404:
                    message = "no endpoint " + req.method + " " + req.path;
                    break;
                case 413:
                    message = "the request body is too large";
                    break;
                case 400:
                    message = "the request is malformed";
                    break;
                default:
                    message = "the request failed with status " + std::to_string(res.status);
            }
            write_error(res, {res.status, message});
            return httplib::Server::HandlerResponse::Handled;
        }));
    m_server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            write_error(res, {500, "the service failed"});
        });

    // The API routes share the /api/v1 prefix, while the preset avatar routes are registered at
    // the root path.
    Router api(m_server, a, k_api_prefix);
    register_auth_routes(api);
    register_sso_routes(api);
    register_platform_routes(api);
    register_user_routes(api);
    register_notification_routes(api);
    register_account_routes(api);
    register_authorization_routes(api);
    register_audit_log_routes(api);
    Router root(m_server, a, "");
    register_preset_avatar_routes(root);
    register_campaign_routes(api);
    register_ad_group_routes(api);
    register_keyword_routes(api);
    register_search_term_routes(api);
    register_product_target_routes(api);
    register_product_ad_routes(api);
    register_dashboard_routes(api);
    register_monitoring_routes(api);
    register_report_routes(api);
    register_placement_routes(api);
    register_sb_creative_routes(api);
    register_creation_input_routes(api);
    register_creation_job_routes(api);
    register_child_creation_routes(api);
    register_portfolio_routes(api);
    register_automation_rule_routes(api);
    register_snapshot_routes(api);
    register_alert_routes(api);
    register_warning_routes(api);
    register_dayparting_routes(api);
    register_insight_routes(api);
    register_asset_routes(api);
    // Control routes exist only when enabled. Without --enable-control, a /__sandbox path matches
    // no route and gets the error handler's 404 answer.
    if (a.options.control == ControlMode::enabled) {
        Router control(m_server, a, k_control_prefix);
        register_control_routes(control);
        register_ads_control_routes(control);
        register_monitoring_control_routes(control);
        register_portfolio_control_routes(control);
        register_automation_rule_control_routes(control);
        register_alert_control_routes(control);
        register_insight_control_routes(control);
        register_asset_control_routes(control);
    }
}

// With port 0 the system picks the port, and the chosen port is written back into the options so
// later code sees the real one. If the upload listener cannot start, the main server is stopped
// and the upload error is returned. The background threads start only after both listeners are
// bound, and the notification generator only for a positive interval.
Result<int> Service::bind() {
    const auto& o = m_app->options;
    int port = o.port;
    if (port == 0) {
        port = m_server.bind_to_any_port(o.host);
        if (port < 0) return internal_error("cannot listen on " + o.host);
    } else if (!m_server.bind_to_port(o.host, port)) {
        return internal_error("cannot listen on " + o.host + ":" + std::to_string(port) +
                              " (is another service using the port?)");
    }
    m_server.widen_backlog(1024);
    m_port = port;
    m_app->options.port = port;
    m_uploads = std::make_unique<UploadServer>(*m_app);
    auto upload_port = m_uploads->start();
    if (!upload_port) {
        m_server.stop();
        return upload_port;
    }
    m_app->upload_port = *upload_port;
    if (o.notification_interval_seconds > 0)
        m_generator = std::thread([this] { run_notification_generator(); });
    m_hourly = std::thread([this] { run_hourly_ticks(); });
    return port;
}

void Service::serve() {
    m_server.listen_after_bind();
}

// Binds on the calling thread so bind errors come back directly, then runs serve on m_background
// and polls is_running every millisecond for up to 10 s.
Result<int> Service::start_in_background() {
    auto port = TAVRIN_TRY(bind());
    m_background = std::thread([this] { serve(); });
    // stop() only reaches a server that is already running, so do not hand out a half-started one.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!m_server.is_running()) return internal_error("the server did not start");
    return port;
}

// Only the first call does the work; later calls, including the destructor's, return at once.
// m_stopped is set under the mutex before notify_all, so a background thread either sees it in its
// wait predicate or is woken by the notification.
void Service::stop() {
    {
        std::lock_guard lock(m_stop_mutex);
        if (m_stopped) return;
        m_stopped = true;
    }
    m_stop_changed.notify_all();
    // Ends scripted hangs and upload stalls, which poll this flag.
    m_app->stopping = true;
    m_app->hub.shutdown();
    // Let open event streams write their last chunk first: once the server stops, it no longer
    // finishes a chunked answer, and a client would see a broken stream instead of its end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (m_app->hub.subscriber_count() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_server.stop();
    if (m_uploads) m_uploads->stop();
}

// Waits out the interval unless stop() comes first, and releases the lock while a notification is
// built so stop() is not blocked on it. The tick advances only when the usr-operator user is
// found, and the publish result is ignored.
void Service::run_notification_generator() {
    std::int64_t tick = 0;
    auto every = std::chrono::seconds(m_app->options.notification_interval_seconds);
    std::unique_lock lock(m_stop_mutex);
    while (!m_stop_changed.wait_for(lock, every, [this] { return m_stopped; })) {
        lock.unlock();
        auto operator_user = find_user_by_id(*m_app, "usr-operator");
        if (operator_user && *operator_user) {
            (void)publish_notification(*m_app,
                                       generated_notification(tick++, (*operator_user)->id));
        }
        lock.lock();
    }
}

// Once a second, runs the hourly jobs that are due at the service clock's current time, with the
// lock released while they run.
void Service::run_hourly_ticks() {
    std::unique_lock lock(m_stop_mutex);
    while (!m_stop_changed.wait_for(lock, std::chrono::seconds(1), [this] { return m_stopped; })) {
        lock.unlock();
        m_app->hourly.run_due(*m_app, m_app->now_ms());
        lock.lock();
    }
}

// Returns an empty string when the usr-operator user is absent or the count query fails, so no
// hint is given for a database without that user.
std::string Service::sign_in_hint() const {
    auto ok = m_app->db->scalar("SELECT COUNT(*) FROM users WHERE id = 'usr-operator'");
    if (!ok || *ok == 0) return {};
    return "demo sign-in: company \"tavrin-demo\", user \"operator\" (every ads permission), "
           "\"analyst\" (read only) "
           "or \"outsider\" (no ads access), password \"Demo@2026\"";
}

}  // namespace sandbox
