/*
 * Runs the real host through run_host on the fake window_shell backend, with the session commands
 * and the session watcher replaced by recorders so that tests can inspect what the host did.
 * start_host builds a fresh Backend from the start arguments, then recording_services ties the
 * services to the HostRun. Each session command appends its name and arguments to the shared
 * RecordedSession and answers null. The watcher's emit callback is kept in watcher_emit, so a test
 * can raise watcher events itself. The host's return value lands in status, which stays -1 until
 * run_host returns.
 */
#pragma once
// A host started on the fake backend, with session work and watcher replaced by recorders.

#include <gtest/gtest.h>

#include "tavrin_ads/app.hpp"
#include "tavrin_config/config.hpp"
#include "window_shell/fake.hpp"

namespace tavrin_ads::testing {

namespace ws = window_shell;

// The product's own context (identity, window, scheme, open scope, grant) without UI files.
inline ws::Context test_context() {
    ws::Context ctx;
    ctx.identity = tavrin::config::identity();
    ctx.windows.push_back(tavrin::config::main_window());
    ctx.deep_link_schemes = {std::string(tavrin::config::launch_link_scheme)};
    ctx.open_scope = std::string(tavrin::config::open_scope);
    ctx.grants.push_back(tavrin::config::PermissionGrant());
    return ctx;
}

// Entries are kept in call order. The recorder lambdas share this object by pointer, so entries
// stay readable after the services are moved into the host.
struct RecordedSession {
    std::vector<std::pair<std::string, ws::json>> calls;
};

struct HostRun {
    std::shared_ptr<RecordedSession> session = std::make_shared<RecordedSession>();
    std::function<void(std::string, ws::json)> watcher_emit;
    int status = -1;
    ws::fake::Backend backend;
    std::shared_ptr<ws::fake::FakeApp> app() const { return backend.app(); }
    std::shared_ptr<ws::fake::FakeWindow> main() const {
        return backend.app()->fake_window_by_label("main");
    }
};

inline HostServices recording_services(HostRun& run) {
    HostServices services;
    auto session = run.session;
    auto recorder = [session](std::string name) {
        return [session, name](const ws::json& args) -> ws::CommandResult {
            session->calls.emplace_back(name, args);
            return ws::json(nullptr);
        };
    };
    services.session = {recorder("read"), recorder("write"), recorder("clear")};
    // The fit only shows the main window, which is why the first focus call a started host makes
    // is a lone "show".
    services.install_window_fit = [](ws::Window& main) { return main.show(); };
    // Captures the HostRun by reference, so the run must outlive any call to the watcher spawner.
    // The returned int pointer only serves as a handle.
    services.spawn_session_watcher = [&run](std::chrono::milliseconds,
                                            std::function<void(std::string, ws::json)> emit) {
        run.watcher_emit = std::move(emit);
        return std::make_shared<int>(0);
    };
    return services;
}

// Starts the host on the fake backend with the given start arguments.
inline void start_host(HostRun& run, std::vector<std::string> start_args = {"tavrin-ads"},
                       std::function<void(HostServices&)> adjust = {}) {
    ws::fake::Options opts;
    opts.start_args = std::move(start_args);
    // The backend is replaced before the services are built, so app() and main() refer to this
    // start's backend.
    run.backend = ws::fake::Backend(std::move(opts));
    auto services = recording_services(run);
    // Runs after the recorders are installed, so a test can override any of them.
    if (adjust) adjust(services);
    run.status = run_host(
        run.backend, HostOptions{}, [] { return ws::Result<ws::Context>(test_context()); },
        std::move(services));
}

}  // namespace tavrin_ads::testing
