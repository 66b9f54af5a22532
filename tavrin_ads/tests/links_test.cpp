/*
 * Tests launch-link routing on the fake backend: start URLs, opened URLs and second starts. Each
 * test starts the host with start_host, then drives the fake app through open_urls or
 * second_launch, with pump delivering the queued work. It then reads emitted() and drains the
 * host's queues by invoking the take_pending_* commands from the main page at the app origin.
 * focus_calls filters the window's calls down to the three that bring it forward, so expectations
 * compare only that sequence.
 */
#include "host_fixture.hpp"

namespace tavrin_ads::testing {
namespace {

// Forty characters in mixed case. It is expected to be recognised inside a handoff URL, after
// "--handoff=" and as a bare argument.
const std::string ticket = "0123456789abcdef0123456789ABCDEF01234567";

std::vector<std::string> focus_calls(const ws::fake::FakeWindow& w) {
    std::vector<std::string> out;
    for (const auto& call : w.calls) {
        if (call == "show" || call == "unminimize" || call == "set_focus") out.push_back(call);
    }
    return out;
}

TEST(LaunchLinks, StartUrlsAreQueuedWithoutEventsAndBringTheWindowForward) {
    HostRun run;
    // Two start URLs give two show/unminimize/set_focus triples after the fit's show. The bare
    // "--handoff=" adds none.
    start_host(run, {"tavrin-ads", "tavrin-ads://sso/result?code=1&state=2",
                     "tavrin-ads://handoff?ticket=" + ticket, "--handoff=" + ticket});
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.app()->emitted().empty());
    auto sso = run.app()->invoke_from_page("main", ws::app_origin, "take_pending_sso_results");
    auto tickets =
        run.app()->invoke_from_page("main", ws::app_origin, "take_pending_launcher_handoffs");
    // Only the query after "sso/result?" is queued.
    EXPECT_EQ(*sso, ws::json::array({"code=1&state=2"}));
    // The bare "--handoff=" argument is not a URL: at first start it is not examined.
    EXPECT_EQ(*tickets, ws::json::array({ticket}));
    // show from the fit, then show, un-minimize, focus once per start URL.
    EXPECT_EQ(focus_calls(*run.main()),
              (std::vector<std::string>{"show", "show", "unminimize", "set_focus", "show",
                                        "unminimize", "set_focus"}));
}

TEST(LaunchLinks, OpenedUrlsAreAnnouncedAndQueuedInOrder) {
    HostRun run;
    start_host(run);
    const ws::json opened = ws::json::array(
        {"tavrin-ads://sso/result?a=1", "tavrin-ads://sso/result?a=2", "tavrin-ads://sso/result?"});
    run.app()->open_urls(opened.get<std::vector<std::string>>());
    run.app()->pump();
    const auto emitted = run.app()->emitted();
    // Four events: one open_url_event carrying all three URLs, then one event per URL for what the
    // host routed.
    ASSERT_EQ(emitted.size(), 4u);
    // The page hears of the opened URLs themselves first, then of what the host made of them.
    EXPECT_EQ(emitted[0].event, ws::open_url_event);
    EXPECT_EQ(emitted[0].payload, opened);
    EXPECT_EQ(emitted[1].payload, "a=1");
    EXPECT_EQ(emitted[2].payload, "a=2");
    EXPECT_EQ(emitted[3].event, "sso-result");
    // The third URL ends at "?", so its query is empty.
    EXPECT_EQ(emitted[3].payload, "");
    auto sso = run.app()->invoke_from_page("main", ws::app_origin, "take_pending_sso_results");
    EXPECT_EQ(*sso, ws::json::array({"a=1", "a=2"})) << "an empty result is announced, not queued";
}

TEST(LaunchLinks, SecondStartRoutesEveryArgumentOnceAndBringsForwardAgain) {
    HostRun run;
    start_host(run);
    // Cleared so that only the second start's calls are compared.
    run.main()->calls.clear();
    run.app()->second_launch({"tavrin-ads", "--handoff=" + ticket}, "/tmp");
    run.app()->pump();
    const auto emitted = run.app()->emitted();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].event, "launcher-handoff");
    EXPECT_EQ(emitted[0].payload, ticket);
    // Two triples: the single triple that any second start gives, as the test with no arguments
    // shows, plus one for the routed handoff.
    EXPECT_EQ(focus_calls(*run.main()),
              (std::vector<std::string>{"show", "unminimize", "set_focus", "show", "unminimize",
                                        "set_focus"}));

    // A URL handed over by a second start reaches routing once: not also as an opened URL.
    run.main()->calls.clear();
    run.app()->second_launch({"tavrin-ads", "tavrin-ads://sso/result?x=1"}, "/");
    run.app()->pump();
    auto sso = run.app()->invoke_from_page("main", ws::app_origin, "take_pending_sso_results");
    EXPECT_EQ(*sso, ws::json::array({"x=1"}));
    // The page still hears of the URL as an opened one.
    std::vector<std::string> events;
    for (const auto& e : run.app()->emitted()) events.push_back(e.event);
    EXPECT_EQ(events, (std::vector<std::string>{"launcher-handoff", std::string(ws::open_url_event),
                                                "sso-result"}));
}

TEST(LaunchLinks, SecondStartWithNothingOfInterestStillBringsForward) {
    HostRun run;
    start_host(run);
    run.main()->calls.clear();
    run.app()->second_launch({"tavrin-ads"}, "/");
    run.app()->pump();
    EXPECT_TRUE(run.app()->emitted().empty());
    EXPECT_EQ(focus_calls(*run.main()),
              (std::vector<std::string>{"show", "unminimize", "set_focus"}));
}

TEST(LaunchLinks, FailingFocusDoesNotStopRouting) {
    HostRun run;
    start_host(run);
    // Every bring-forward step fails, yet the bare ticket argument is still queued.
    run.main()->failing = {"show", "unminimize", "set_focus"};
    run.app()->second_launch({"tavrin-ads", ticket}, "/");
    run.app()->pump();
    auto tickets =
        run.app()->invoke_from_page("main", ws::app_origin, "take_pending_launcher_handoffs");
    EXPECT_EQ(*tickets, ws::json::array({ticket}));
}

TEST(LaunchLinks, DeepLinkCurrentIsGrantedAndListsStartUrlsOnly) {
    HostRun run;
    start_host(run, {"tavrin-ads", "--flag", "TAVRIN-ADS://sso/result?z", "https://x.example"});
    auto current = run.app()->invoke_from_page("main", ws::app_origin,
                                               std::string(ws::ops::deep_link_get_current));
    ASSERT_TRUE(current.has_value());
    // Only the start URL in the product's scheme is listed, in its upper-case spelling. The flag
    // and the https URL are left out. The call answering at all shows that the page at the app
    // origin is granted this operation.
    EXPECT_EQ(*current, ws::json::array({"TAVRIN-ADS://sso/result?z"}));
}

}  // namespace
}  // namespace tavrin_ads::testing
