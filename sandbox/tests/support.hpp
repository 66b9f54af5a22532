/*
 * Every test built on ServiceTest runs against its own Service, which is created from m_options in
 * SetUp and stopped in TearDown. A test fixture can change m_options in its constructor, because
 * that runs before SetUp reads the options. SetUp stores the port the service reports in m_port.
 * Each helper opens a new httplib client on that port, so no connection state is carried from one
 * request to the next. login, token_for and get_as sign in again on every call with the shared
 * password, and control sends requests to the /__sandbox routes.
 */
#pragma once
// Starts the service in-process on a free loopback port with an in-memory database, and offers
// small helpers to call it the way the UI does.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "sandbox/service.hpp"

namespace sandbox::testing {

using Json = nlohmann::json;

// Every login this helper sends uses this same password; only the username and company change.
inline constexpr const char* k_password = "Demo@2026";
// The upload tests send this as the page's Origin, and the upload listener echoes it back in
// Access-Control-Allow-Origin.
inline constexpr const char* k_ui_origin = "tavrin-app://localhost";

class ServiceTest : public ::testing::Test {
  protected:
    // Tests change these before SetUp runs, in their own constructor.
    ServiceOptions m_options = [] {
        ServiceOptions o;
        // Port 0 leaves the choice of port to the system; start_in_background returns the port
        // actually bound.
        o.port = 0;
        o.db_path = ":memory:";
        // The tests post to /__sandbox routes, such as clock advances and scripted upload
        // outcomes, so these options turn control on.
        o.control = ControlMode::enabled;
        o.worker_threads = 16;
        return o;
    }();

    void SetUp() override {
        auto created = Service::create(m_options);
        // A fatal assertion in SetUp stops the test body from running, so no test reaches a null
        // m_service.
        ASSERT_TRUE(created) << created.error().message;
        m_service = std::move(*created);
        auto port = m_service->start_in_background();
        ASSERT_TRUE(port) << port.error().message;
        m_port = *port;
    }

    void TearDown() override {
        // The guard covers a SetUp that failed before m_service was assigned.
        if (m_service) m_service->stop();
        m_service.reset();
    }

    httplib::Client client() const {
        // Connecting gives up after 2 seconds and reading after 10 seconds, so a hung service
        // fails the test instead of blocking it.
        httplib::Client c("127.0.0.1", m_port);
        c.set_connection_timeout(2);
        c.set_read_timeout(10);
        return c;
    }

    static Json body_of(const httplib::Result& r) {
        if (!r) return Json();
        // Parsing with exceptions off turns a body that is not JSON into a discarded value instead
        // of throwing, and a failed request gives null.
        return Json::parse(r->body, nullptr, false);
    }

    static std::string message_of(const httplib::Result& r) {
        Json b = body_of(r);
        // The result is the empty string unless the body is an object with a string "message", so
        // callers can compare it directly.
        return b.is_object() && b.contains("message") && b["message"].is_string()
                   ? b["message"].get<std::string>()
                   : "";
    }

    httplib::Result post_json(const std::string& path, const Json& body,
                              const httplib::Headers& headers = {}) const {
        return client().Post(path, headers, body.dump(), "application/json");
    }

    Json login(const std::string& username, const std::string& company = "tavrin-demo") const {
        auto r = post_json("/api/v1/auth/headless-login", {{"companyName", company},
                                                           {"username", username},
                                                           {"password", k_password},
                                                           {"productId", "ads"}});
        // EXPECT is used here instead of ASSERT, because ASSERT can only be used in functions that
        // return void and this one returns Json.
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, 200) << r->body;
        return body_of(r);
    }

    std::string token_for(const std::string& username) const {
        Json answer = login(username);
        // The result is an empty token when login failed or the answer has no access_token.
        return answer.is_object() ? answer.value("access_token", "") : "";
    }

    static httplib::Headers bearer(const std::string& token) {
        return {{"Authorization", "Bearer " + token}};
    }

    httplib::Result get_as(const std::string& username, const std::string& path) const {
        // This logs in again each time, which costs one extra request per call.
        return client().Get(path, bearer(token_for(username)));
    }

    httplib::Result control(const std::string& path, const Json& body) const {
        return post_json("/__sandbox" + path, body);
    }

    std::unique_ptr<Service> m_service;
    int m_port = 0;
};

}  // namespace sandbox::testing
