#pragma once
// The host's startup: which shell facilities it switches on and in which order, the shared state,
// the command table, the setup step, the static context built on its own thread, and how the
// process fails. Plain C++ over the window shell, so tests drive it with the fake backend.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "tavrin_ads/commands.hpp"
#include "tavrin_config/config.hpp"
#include "window_shell/shell.hpp"

namespace tavrin_ads {

using tavrin::config::dev_server_url;
using tavrin::config::main_window_label;
inline constexpr int startup_failure_status = 101;
inline constexpr std::size_t context_thread_stack_bytes = 8 * 1024 * 1024;
inline constexpr std::chrono::milliseconds session_watch_interval{2000};

enum class UiSource { embedded, dev_server };

struct HostOptions {
    UiSource source = UiSource::embedded;
};

// Parses the host's own switches ("--dev-server"); every other argument is left for the
// launch-link doors.
HostOptions parse_host_options(int argc, char** argv);

using ContextFactory = std::function<window_shell::Result<window_shell::Context>()>;

// The parts of the setup step that reach outside the shell, replaceable in tests.
struct HostServices {
    SessionService session = default_session_service();
    // Installs window fitting on the main web-view window; a failure fails the start.
    std::function<window_shell::Result<void>(window_shell::Window&)> install_window_fit;
    // Starts the session watcher; the callback receives each event (name, payload) to emit.
    // Answers an owner that keeps the watcher running, or null when it could not start.
    std::function<std::shared_ptr<void>(
        std::chrono::milliseconds interval,
        std::function<void(std::string event, window_shell::json payload)> emit)>
        spawn_session_watcher;
    // Adds commands to the table (test hosts only; the product's table is fixed).
    std::function<void(window_shell::CommandTable&)> extend_commands;
    // Runs last in the setup step (test hosts only: native listeners that log what a page did).
    std::function<void(window_shell::AppHandle&)> extend_setup;
};

HostServices default_host_services();

// Builds the context on a dedicated thread with an 8 MiB stack and waits for it.
enum class ContextFailure { thread_not_created, build_failed };
struct ContextOutcome {
    std::optional<window_shell::Context> context;
    ContextFailure failure = ContextFailure::build_failed;
    std::string message;
};
ContextOutcome build_context_on_thread(const ContextFactory& make_context);

// The whole start: registration in order, context, build and run. Answers the exit status.
int run_host(window_shell::Backend& backend, const HostOptions& options,
             const ContextFactory& make_context, HostServices services);

// The setup step alone (window fitting, session watcher, launch-link subscriptions).
window_shell::Result<void> setup_step(window_shell::AppHandle& app, const HostServices& services);

}  // namespace tavrin_ads
