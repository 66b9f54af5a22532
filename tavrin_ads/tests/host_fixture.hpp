#pragma once
// A host started on the fake backend, with session work and watcher replaced by recorders.

#include <gtest/gtest.h>

#include "tavrin_ads/app.hpp"
#include "tavrin_config/config.hpp"
#include "window_shell/fake.hpp"

namespace tavrin_ads::testing {

namespace ws = window_shell;

// The product's own context (identity, window, scheme, open scope, grant) without UI files.
inline ws::context test_context() {
    ws::context ctx;
    ctx.identity = tavrin::config::identity();
    ctx.windows.push_back(tavrin::config::main_window());
    ctx.deep_link_schemes = {std::string(tavrin::config::launch_link_scheme)};
    ctx.open_scope = std::string(tavrin::config::open_scope);
    ctx.grants.push_back(tavrin::config::permission_grant());
    return ctx;
}

struct recorded_session {
    std::vector<std::pair<std::string, ws::json>> calls;
};

struct host_run {
    std::shared_ptr<recorded_session> session = std::make_shared<recorded_session>();
    std::function<void(std::string, ws::json)> watcher_emit;
    int status = -1;
    ws::fake::backend backend;
    std::shared_ptr<ws::fake::fake_app> app() const { return backend.app(); }
    std::shared_ptr<ws::fake::fake_window> main() const {
        return backend.app()->fake_window_by_label("main");
    }
};

inline host_services recording_services(host_run& run) {
    host_services services;
    auto session = run.session;
    auto recorder = [session](std::string name) {
        return [session, name](const ws::json& args) -> ws::command_result {
            session->calls.emplace_back(name, args);
            return ws::json(nullptr);
        };
    };
    services.session = {recorder("read"), recorder("write"), recorder("clear")};
    services.install_window_fit = [](ws::window& main) { return main.show(); };
    services.spawn_session_watcher = [&run](std::chrono::milliseconds,
                                            std::function<void(std::string, ws::json)> emit) {
        run.watcher_emit = std::move(emit);
        return std::make_shared<int>(0);
    };
    return services;
}

// Starts the host on the fake backend with the given start arguments.
inline void start_host(host_run& run, std::vector<std::string> start_args = {"tavrin-ads"},
                       std::function<void(host_services&)> adjust = {}) {
    ws::fake::options opts;
    opts.start_args = std::move(start_args);
    run.backend = ws::fake::backend(std::move(opts));
    auto services = recording_services(run);
    if (adjust) adjust(services);
    run.status = run_host(run.backend, host_options{}, [] { return ws::result(test_context()); },
                          std::move(services));
}

}  // namespace tavrin_ads::testing
