/*
 * Tests the close guard in two ways. Directly, it feeds declarations and close-request times to a
 * CloseGuard and checks each decision. Inside a started host, the page declares held work through
 * the event channel and the main window's close requests are observed. The host tests count
 * close-requested events to see how often the page was asked.
 */
#include "tavrin_ads/close_guard.hpp"

#include "host_fixture.hpp"

namespace tavrin_ads::testing {
namespace {

using std::chrono::seconds;
using Decision = CloseGuard::Decision;

// The rows bracket the insist window. A second request 4 s after a question closes, while one 6 s
// after asks again and restarts the window, so a request at 8 s, 2 s later, closes.
TEST(CloseGuard, DecidesEachRequestFromTheDeclarationAndTheLastQuestion) {
    struct Case {
        const char* name;
        ws::json declaration;
        std::vector<seconds> requests;  // times of the user's close requests
        std::vector<Decision> expected;
    };
    const std::vector<Case> cases = {
        {"nothing declared", nullptr, {seconds(0)}, {Decision::close}},
        {"nothing held", {{"held", false}}, {seconds(0)}, {Decision::close}},
        {"held: the page is asked, an insisting user closes",
         {{"held", true}},
         {seconds(0), seconds(4)},
         {Decision::ask_page, Decision::close}},
        {"held: a later request asks again",
         {{"held", true}},
         {seconds(0), seconds(6), seconds(8)},
         {Decision::ask_page, Decision::ask_page, Decision::close}},
        {"a held flag that is not a boolean holds nothing",
         {{"held", "yes"}},
         {seconds(0)},
         {Decision::close}},
        {"a declaration that is not an object holds nothing",
         "held",
         {seconds(0)},
         {Decision::close}},
    };
    const auto start = CloseGuard::Clock::time_point{} + seconds(100);
    for (const auto& c : cases) {
        CloseGuard guard;
        guard.declare(c.declaration);
        std::vector<Decision> got;
        for (auto at : c.requests) got.push_back(guard.on_close_request(start + at));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// Declaring held again keeps the time of the question, so a request 1 s later still counts as
// insisting and closes.
TEST(CloseGuard, ARedeclarationDoesNotRestartTheQuestion) {
    CloseGuard guard;
    const auto start = CloseGuard::Clock::time_point{} + seconds(100);
    guard.declare({{"held", true}});
    EXPECT_EQ(guard.on_close_request(start), Decision::ask_page);
    guard.declare({{"held", true}});
    EXPECT_EQ(guard.on_close_request(start + seconds(1)), Decision::close);
}

// A started host with helpers that act as the page: send emits an event through the page's emit
// operation from the app origin, then pumps so the listeners run before the next step.
struct PageInHost {
    HostRun run;
    PageInHost() { start_host(run); }

    void declare(ws::json payload) { send(close_guard_event, std::move(payload)); }
    void send(std::string_view event, ws::json payload) {
        auto sent = run.app()->invoke_from_page(
            "main", ws::app_origin, "plugin:event|emit",
            {{"event", std::string(event)}, {"payload", std::move(payload)}});
        ASSERT_TRUE(sent) << sent.error();
        run.app()->pump();
    }
    // Each close-requested emission is one question put to the page.
    std::size_t questions() const {
        std::size_t n = 0;
        for (const auto& e : run.app()->emitted()) n += e.event == close_requested_event;
        return n;
    }
};

TEST(HostCloseGuard, AWindowWithoutUnsavedWorkClosesAtOnce) {
    PageInHost host;
    ASSERT_EQ(host.run.status, 0);
    EXPECT_TRUE(host.run.main()->request_close());
    EXPECT_EQ(host.questions(), 0U);
}

TEST(HostCloseGuard, UnsavedWorkHoldsTheCloseAndAsksThePageWhichClosesTheWindow) {
    PageInHost host;
    host.declare({{"held", true}});
    auto main = host.run.main();
    EXPECT_FALSE(main->request_close());
    EXPECT_FALSE(main->state.closed);
    EXPECT_EQ(host.questions(), 1U);

    // The user confirmed in the page: it closes the window through its granted operation.
    auto closed = host.run.app()->invoke_from_page("main", ws::app_origin, "plugin:window|close");
    ASSERT_TRUE(closed) << closed.error();
    EXPECT_TRUE(main->state.closed);
}

// The second request follows at once, inside the insist window, so the window closes without a
// second question.
TEST(HostCloseGuard, AnInsistingUserClosesAPageThatDoesNotAnswer) {
    PageInHost host;
    host.declare({{"held", true}});
    auto main = host.run.main();
    EXPECT_FALSE(main->request_close());
    EXPECT_TRUE(main->request_close());
    EXPECT_EQ(host.questions(), 1U);
}

// Either release clears held: a declaration of held false, or the UI-started event, whose payload
// (42 here) is ignored because its listener declares nothing.
TEST(HostCloseGuard, ReleasedWorkOrAReloadedPageNoLongerHoldsTheClose) {
    const std::vector<std::pair<std::string_view, ws::json>> releases = {
        {close_guard_event, {{"held", false}}},
        {ui_started_event, 42},
    };
    for (const auto& [event, payload] : releases) {
        PageInHost host;
        host.declare({{"held", true}});
        host.send(event, payload);
        EXPECT_TRUE(host.run.main()->request_close()) << event;
        EXPECT_EQ(host.questions(), 0U) << event;
    }
}

}  // namespace
}  // namespace tavrin_ads::testing
