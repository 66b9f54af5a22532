/*
 * Builds and runs the desktop host. Command-line options pick the UI source, and the application
 * context is built on a dedicated thread before the window-shell builder runs. The builder gets
 * plugins, the two pending launch-link queues, the command table and a setup step. The setup step
 * wires the main window, the session watcher and launch links. URLs from a second start, from
 * open-URL notifications and from the start command line all land in the same app-managed pending
 * queues.
 */
#include "tavrin_ads/app.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>

#include "tavrin_ads/close_guard.hpp"
#include "tavrin_ads/focus.hpp"
#include "tavrin_launch_links/pending.hpp"
#include "tavrin_launch_links/routing.hpp"

namespace tavrin_ads {

namespace ws = window_shell;
namespace links = tavrin::launch_links;

// Every argument after the program name is scanned. Any "--dev-server" fails at once when the
// build refuses it; when the build accepts it, repeats are harmless. Other arguments are ignored
// here, so the UI source stays as HostOptions starts it unless the switch appears.
tavrin_result::Result<HostOptions> parse_host_options(int argc, char** argv,
                                                      DevServerSwitch dev_server) {
    HostOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dev-server") != 0) continue;
        if (dev_server != DevServerSwitch::accepted) {
            return tavrin_result::failure(
                "--dev-server is accepted only by development builds (make dev); this build "
                "shows only its own embedded UI");
        }
        options.source = UiSource::dev_server;
    }
    return options;
}

namespace {

// The join orders the thread's write of outcome before the caller reads it, so no lock is needed.
struct ContextJob {
    const ContextFactory* make_context;
    std::optional<ws::Result<ws::Context>> outcome;
};

void* build_context_job(void* raw) {
    auto* job = static_cast<ContextJob*>(raw);
    // Named by the thread itself, before any work, so the name holds for all of it.
    pthread_setname_np(pthread_self(), "tavrin-context");
    job->outcome.emplace((*job->make_context)());
    return nullptr;
}

// Keeps the session watcher alive for as long as the application; the registry owns it.
struct SessionWatcherOwner {
    std::shared_ptr<void> watcher;
};

// Everything a launch-link door needs; the adapter outlives every subscription that uses it.
struct LinkDoors {
    explicit LinkDoors(ws::AppHandle& app)
        : target(std::make_shared<ShellLinkTarget>(app)),
          links{*target, app.state<links::PendingSsoResults>(),
                app.state<links::PendingHandoffTickets>()} {}

    std::shared_ptr<ShellLinkTarget> target;
    links::LaunchLinks links;
};

}  // namespace

// Runs the factory on a new thread with context_thread_stack_bytes of stack and blocks until that
// thread ends. Thread setup errors become thread_not_created with the strerror text. A factory
// error becomes build_failed with its message.
ContextOutcome build_context_on_thread(const ContextFactory& make_context) {
    ContextOutcome out;
    pthread_attr_t attr;
    if (const int rc = pthread_attr_init(&attr); rc != 0) {
        out.failure = ContextFailure::thread_not_created;
        out.message = std::strerror(rc);
        return out;
    }
    // Destroys the attribute object on every return below, including when setting the stack size
    // fails.
    struct AttrGuard {
        pthread_attr_t* attr;
        ~AttrGuard() { pthread_attr_destroy(attr); }
    } attr_owner{&attr};
    ContextJob job{&make_context, std::nullopt};
    pthread_t thread{};
    int rc = pthread_attr_setstacksize(&attr, context_thread_stack_bytes);
    if (rc == 0) rc = pthread_create(&thread, &attr, &build_context_job, &job);
    if (rc != 0) {
        out.failure = ContextFailure::thread_not_created;
        out.message = std::strerror(rc);
        return out;
    }
    pthread_join(thread, nullptr);
    if (job.outcome && *job.outcome) {
        out.context = std::move(**job.outcome);
    } else {
        out.failure = ContextFailure::build_failed;
        out.message = job.outcome ? job.outcome->error() : "no context was produced";
    }
    return out;
}

// A failure to install window fitting aborts setup, while the later steps report no failure here.
// Each step is skipped when its service is absent, or when the main window is missing or is not a
// web view.
ws::Result<void> setup_step(ws::AppHandle& app, const HostServices& services) {
    // 1. Window fitting on "main", when it is a web-view window.
    if (auto main = app.get_window(main_window_label);
        main && main->kind() == ws::WindowKind::webview && services.install_window_fit) {
        if (auto installed = services.install_window_fit(*main); !installed) {
            return ws::failure("window fitting could not be installed on window main: " +
                               installed.error());
        }
    }

    // Closing the main window asks a page that holds unsaved work first.
    if (auto main = app.get_window(main_window_label);
        main && main->kind() == ws::WindowKind::webview) {
        install_close_guard(app, *main);
    }

    // 2. The session watcher; its events reach the page from the main loop.
    if (services.spawn_session_watcher) {
        auto watcher = services.spawn_session_watcher(
            session_watch_interval, [&app](std::string event, ws::json payload) {
                app.run_on_main([&app, event = std::move(event), payload = std::move(payload)] {
                    (void)app.emit(event, payload);  // a failed send is ignored
                });
            });
        // A null watcher is not stored; a stored one lives as long as the app state.
        if (watcher) app.states().manage(SessionWatcherOwner{std::move(watcher)});
    }

    // 3.-5. Launch links: subscribe to URLs opened while running, then queue the start URLs.
    auto doors = std::make_shared<LinkDoors>(app);
    // The subscription holds doors by shared pointer, so the link target and the queues it routes
    // into live as long as the subscription.
    app.on_open_url([doors](const ws::json& payload) {
        links::route_url_open_notification(doors->links, payload);
    });
    // Start URLs are queued only after the open-URL subscription exists.
    if (auto urls = app.deep_link_current()) links::route_start_urls(doors->links, *urls);
    if (services.extend_setup) services.extend_setup(app);
    return ws::success();
}

int run_host(ws::Backend& backend, const HostOptions& options, const ContextFactory& make_context,
             HostServices services) {
    ws::Builder builder;
    // A second launch routes its arguments into the first instance's pending queues. A LinkDoors
    // built just for this call is enough, because the queues live in app state.
    builder.plugin_single_instance([](ws::AppHandle& app, std::vector<std::string> args,
                                      std::string /*working directory: unused*/) {
        LinkDoors doors(app);
        links::route_second_start(doors.links, args);
    });
    builder.plugin_deep_link();
    builder.plugin_shell_open();
    builder.manage(links::PendingSsoResults{});
    builder.manage(links::PendingHandoffTickets{});
    auto commands = make_command_table(services.session);
    if (services.extend_commands) services.extend_commands(commands);
    builder.invoke_handler(std::move(commands));
    builder.setup(
        [services = std::move(services)](ws::AppHandle& app) { return setup_step(app, services); });
    if (options.source == UiSource::dev_server) {
        builder.frontend(ws::FrontendSource{std::string(dev_server_url)});
    }

    // Without a context nothing starts, and the process ends with startup_failure_status.
    auto built = build_context_on_thread(make_context);
    if (!built.context) {
        if (built.failure == ContextFailure::thread_not_created) {
            std::fprintf(stderr,
                         "fatal: failed to spawn the context thread: a thread with an 8 MiB "
                         "stack cannot be created (%s)\n",
                         built.message.c_str());
        } else {
            std::fprintf(stderr, "the generated application context failed during creation: %s\n",
                         built.message.c_str());
        }
        return startup_failure_status;
    }

    auto ran = std::move(builder).run(backend, *built.context);
    if (!ran) {
        std::fprintf(stderr, "fatal: error while running the Tavrin Ads application: %s\n",
                     ran.error().c_str());
        return startup_failure_status;
    }
    return *ran;
}

}  // namespace tavrin_ads
