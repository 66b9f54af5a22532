/*
 * Tests for the host's start-up, run against a fake window-system backend that records what the
 * host does. `HostRun` carries the backend, the exit status and the session watcher's emit
 * callback. `start_host` or `run_host` drives one start with a context factory and a set of
 * `HostServices`. Tests replace single services, such as the window fit, to reach one path at a
 * time. Assertions then read back the order of registrations, window state and calls, captured
 * stderr and emitted events.
 */
#include <pthread.h>

#include "host_fixture.hpp"

namespace tavrin_ads::testing {
namespace {

// Registration order is part of the contract, so the whole list is compared and not just its
// membership. The two pending-result stores register between "shell-open" and "invoke-handler",
// and "setup" comes last.
TEST(Startup, RegistersFacilitiesInOrder) {
    HostRun run;
    start_host(run);
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> names;
    for (const auto& r : run.backend.registrations()) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"single-instance", "deep-link", "shell-open",
                                               "tavrin::launch_links::PendingSsoResults",
                                               "tavrin::launch_links::PendingHandoffTickets",
                                               "invoke-handler", "setup"}));
}

// The factory runs on whatever thread `build_context_on_thread` chooses. It records that thread's
// stack size and name from inside, so the test checks the thread the context was actually built
// on.
TEST(Startup, BuildsTheContextOnANamedThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    char name[32] = {};
    const ContextFactory factory = [&]() -> ws::Result<ws::Context> {
        pthread_attr_t attr;
        // `pthread_getattr_np` and `pthread_getname_np` are glibc extensions. The name buffer
        // holds 32 bytes, more than the 16 that Linux thread names allow.
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        pthread_getname_np(pthread_self(), name, sizeof name);
        return test_context();
    };
    const auto built = build_context_on_thread(factory);
    ASSERT_TRUE(built.context.has_value());
    // The check is at least, not equal, because the thread library may round a requested stack
    // size up.
    EXPECT_GE(stack, context_thread_stack_bytes);
    EXPECT_STREQ(name, "tavrin-context");
}

// A factory that fails must end the run with status 101 and print the factory's message inside a
// fixed sentence. No application object may exist afterwards.
TEST(Startup, ContextFailureExitsWith101AndSaysSo) {
    ws::fake::Backend backend;
    HostRun run;
    ::testing::internal::CaptureStderr();
    const int status = run_host(
        backend, HostOptions{}, [] { return ws::Result<ws::Context>(ws::failure("bad table")); },
        recording_services(run));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 101);
    EXPECT_NE(err.find("the generated application context failed during creation: bad table"),
              std::string::npos);
    EXPECT_EQ(backend.app(), nullptr) << "the application must not be built";
}

TEST(Startup, SetupFitsAndShowsTheHiddenMainWindow) {
    HostRun run;
    start_host(run, {"tavrin-ads"}, [](HostServices& services) {
        services.install_window_fit = default_host_services().install_window_fit;
    });
    ASSERT_EQ(run.status, 0);
    const auto& state = run.main()->state;
    EXPECT_TRUE(state.visible);
    // Work area 1920x1053 at (0,27), frame 0x28: the window keeps 1280x800 and is centred.
    EXPECT_EQ(state.inner, (ws::PhysicalSize{1280, 800}));
    EXPECT_EQ(state.min_size, (ws::PhysicalSize{900, 560}));
    // The work area is 1920 wide at x 0 and 1053 high at y 27. Centring gives x = (1920 − 1280) /
    // 2 = 320 and y = 27 + (1053 − 800 − 28) / 2 = 27 + 112 = 139, with the half pixel dropped.
    EXPECT_EQ(state.position, (ws::PhysicalPosition{320, 139}));
    const auto& calls = run.main()->calls;
    ASSERT_FALSE(calls.empty());
    // The last recorded call must be "show". Any fit call made after it would fail this check.
    EXPECT_EQ(calls.back(), "show") << "shown only after the first fit";
}

// A failing fit aborts the start with status 101. The stderr text must hold both the generic run
// error and the fit's own message.
TEST(Startup, FailingWindowFitStopsTheStart) {
    HostRun run;
    ::testing::internal::CaptureStderr();
    start_host(run, {"tavrin-ads"}, [](HostServices& services) {
        services.install_window_fit = [](ws::Window&) {
            return ws::Result<void>(ws::failure("no monitor"));
        };
    });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.status, 101);
    EXPECT_NE(err.find("error while running the Tavrin Ads application"), std::string::npos);
    EXPECT_NE(err.find("no monitor"), std::string::npos);
}

// A plain main window is never passed to the fit service. The session watcher and the handling of
// the start argument still run.
TEST(Startup, PlainMainWindowSkipsFittingButRunsTheRest) {
    HostRun run;
    bool fitted = false;
    ws::fake::Options opts;
    opts.main_kind = ws::WindowKind::plain;
    // The second start argument is a link URL. Its query "code=1" later comes back as the single
    // pending SSO result.
    opts.start_args = {"tavrin-ads", "tavrin-ads://sso/result?code=1"};
    run.backend = ws::fake::Backend(opts);
    auto services = recording_services(run);
    services.install_window_fit = [&](ws::Window&) {
        fitted = true;
        return ws::success();
    };
    run.status = run_host(
        run.backend, HostOptions{}, [] { return ws::Result<ws::Context>(test_context()); },
        std::move(services));
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(fitted);
    EXPECT_TRUE(run.watcher_emit) << "the session watcher still starts";
    // The pending results are read through the same page command the UI uses, called from the
    // "main" window at the app origin.
    auto taken = run.app()->invoke_from_page("main", ws::app_origin, "take_pending_sso_results");
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, ws::json::array({"code=1"}));
}

TEST(Startup, WatcherEventsAreEmittedFromTheMainLoop) {
    HostRun run;
    start_host(run);
    ASSERT_TRUE(run.watcher_emit);
    // A null payload and a string payload are both sent, to show that each is passed through
    // unchanged.
    run.watcher_emit("tavrin-session-changed", nullptr);
    run.watcher_emit("tavrin-identity-changed", "u1:o1");
    // Calls to `watcher_emit` only queue work. Nothing reaches `emitted()` until `pump()` runs the
    // main loop, and the events then keep their calling order.
    EXPECT_TRUE(run.app()->emitted().empty()) << "nothing is sent before the main loop runs";
    run.app()->pump();
    const auto emitted = run.app()->emitted();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0].event, "tavrin-session-changed");
    EXPECT_TRUE(emitted[0].payload.is_null());
    EXPECT_EQ(emitted[1].event, "tavrin-identity-changed");
    EXPECT_EQ(emitted[1].payload, "u1:o1");
}

// Each case pairs the arguments with the build's switch setting. An empty `source` means parsing
// must fail with the message naming development builds.
TEST(Startup, DevServerSwitchOnlyWhereTheBuildAcceptsIt) {
    struct Case {
        std::vector<const char*> args;
        DevServerSwitch build;
        std::optional<UiSource> source;  // none: refused
    };
    const Case cases[] = {
        {{"tavrin-ads"}, DevServerSwitch::refused, UiSource::embedded},
        {{"tavrin-ads", "tavrin-ads://x"}, DevServerSwitch::refused, UiSource::embedded},
        {{"tavrin-ads"}, DevServerSwitch::accepted, UiSource::embedded},
        {{"tavrin-ads", "--dev-server", "tavrin-ads://x"},
         DevServerSwitch::accepted,
         UiSource::dev_server},
        // A release program never trusts the development origin, wherever the switch stands.
        {{"tavrin-ads", "--dev-server"}, DevServerSwitch::refused, std::nullopt},
        {{"tavrin-ads", "tavrin-ads://x", "--dev-server"}, DevServerSwitch::refused, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_host_options(static_cast<int>(c.args.size()),
                                               const_cast<char**>(c.args.data()), c.build);
        // Each failure is labelled with its last argument, so a failing case can be told apart
        // from the others in the loop.
        const std::string shown = c.args.size() > 1 ? c.args.back() : "(none)";
        if (c.source) {
            ASSERT_TRUE(parsed) << shown;
            EXPECT_EQ(parsed->source, *c.source) << shown;
        } else {
            ASSERT_FALSE(parsed) << shown;
            EXPECT_NE(parsed.error().find("development builds (make dev)"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace tavrin_ads::testing

namespace tavrin_ads::testing {
namespace {

// After the first fit, the fit service keeps watching the window. Only move and scale-change
// events trigger a new fit.
TEST(Startup, MovingToAnotherMonitorFitsTheWindowAgain) {
    HostRun run;
    start_host(run, {"tavrin-ads"}, [](HostServices& services) {
        services.install_window_fit = default_host_services().install_window_fit;
    });
    ASSERT_EQ(run.status, 0);
    auto main = run.main();
    // The window is dragged onto a small 800x600 screen to the right of the first one.
    main->state.current = ws::Monitor{"small", {1920, 0, 800, 600}, {1920, 0, 800, 600}, 1.0};
    main->fire({ws::WindowEventKind::moved, {1950, 10}, {}, 1.0});
    // On an 800x600 monitor the size shrinks to 720x512, below the usual 900x560 minimum. The
    // minimum follows the size down. The position is 1920 + (800 − 720) / 2 = 1960 for x and (600
    // − 512 − 28) / 2 = 30 for y.
    EXPECT_EQ(main->state.inner, (ws::PhysicalSize{720, 512}));
    EXPECT_EQ(main->state.min_size, (ws::PhysicalSize{720, 512}));
    EXPECT_EQ(main->state.position, (ws::PhysicalPosition{1960, 30}));

    // Events other than moves and scale changes leave it alone.
    main->calls.clear();
    main->fire({ws::WindowEventKind::resized, {}, {1000, 700}, 1.0});
    main->fire({ws::WindowEventKind::focused, {}, {}, 1.0});
    EXPECT_TRUE(main->calls.empty());
}

}  // namespace
}  // namespace tavrin_ads::testing
