/*
 * Drives the routing doors with a RecordingTarget that logs each window step and event as a
 * string, then checks the log and what the queues hand out. The `forward` list is the log of one
 * bring_main_forward, and concat builds expected logs from such pieces. Fixture tests share one
 * target and one pair of queues. The free tests build their own so they can vary target behaviour,
 * use PendingList directly, run doors from several threads or feed random and hostile input.
 */
#include "tavrin_launch_links/routing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tavrin_launch_links/grammar.hpp"

namespace tavrin::launch_links {
namespace {

using Strings = std::vector<std::string>;

const std::string hex40 = "0123456789abcdef0123456789abcdef01234567";
const std::string program = "/opt/tavrin/tavrin-ads";

// How every logged step ends: reporting done, reporting failed, or throwing after it is logged.
enum class Behaviour { works, fails, throws };

// Records what routing asked of the application, in order.
class RecordingTarget : public LinkTarget {
  public:
    explicit RecordingTarget(Behaviour behaviour = Behaviour::works, bool has_main = true)
        : m_behaviour(behaviour), m_has_main(has_main) {}

    StepOutcome emit_event(std::string_view event, const nlohmann::json& payload) override {
        // An event is logged as its name and the JSON text of its payload, e.g. sso-result "n=1".
        return record(std::string(event) + " " + payload.dump());
    }
    // has_main_window is not logged, so a windowless target logs only events.
    bool has_main_window() override { return m_has_main; }
    StepOutcome show_main() override { return record("show"); }
    StepOutcome unminimize_main() override { return record("unminimize"); }
    StepOutcome focus_main() override { return record("focus"); }

    Strings calls() const {
        const std::scoped_lock lock(m_mutex);
        return m_calls;
    }

  private:
    // The call is logged before the failure or throw, so failed steps still appear in the log.
    StepOutcome record(std::string call) {
        {
            // Locked because the concurrency test calls the target from several threads at once.
            const std::scoped_lock lock(m_mutex);
            m_calls.push_back(std::move(call));
        }
        if (m_behaviour == Behaviour::throws) throw std::runtime_error("window gone");
        return m_behaviour == Behaviour::works ? StepOutcome::done : StepOutcome::failed;
    }

    Behaviour m_behaviour;
    bool m_has_main;
    mutable std::mutex m_mutex;
    Strings m_calls;
};

const Strings forward{"show", "unminimize", "focus"};

Strings concat(std::initializer_list<Strings> parts) {
    Strings out;
    for (const Strings& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class Routing : public ::testing::Test {
  protected:
    RecordingTarget m_target;
    // Both queue handles are default-constructed, so each test starts with fresh lists.
    LaunchLinks m_links{m_target, {}, {}};

    Strings take_sso() { return take_pending_sso_results(m_links.sso_results); }
    Strings take_tickets() { return take_pending_launcher_handoffs(m_links.handoff_tickets); }
};

TEST_F(Routing, SecondStartWithTicketQueuesAnnouncesAndBringsForwardTwice) {
    // The program path matches no grammar and is ignored. The ticket emits and brings the window
    // forward, then the second start brings it forward again.
    route_second_start(m_links, Strings{program, "--handoff=" + hex40});
    EXPECT_EQ(m_target.calls(), concat({{"launcher-handoff \"" + hex40 + "\""}, forward, forward}));
    EXPECT_EQ(take_tickets(), Strings{hex40});
    // A second take is empty because the first moved everything out.
    EXPECT_EQ(take_tickets(), Strings{});
    EXPECT_EQ(take_sso(), Strings{});
}

TEST_F(Routing, SecondStartWithOnlyTheProgramPathStillBringsForward) {
    // With nothing routed, the closing bring-forward still runs.
    route_second_start(m_links, Strings{program});
    EXPECT_EQ(m_target.calls(), forward);
    EXPECT_EQ(take_tickets(), Strings{});
    EXPECT_EQ(take_sso(), Strings{});
}

TEST_F(Routing, ThreeResultLinksInOneNotificationAreAnnouncedAndQueuedInOrder) {
    route_url_open_notification(m_links, nlohmann::json::array({"tavrin-ads://sso/result?n=1",
                                                                "tavrin-ads://sso/result?n=2",
                                                                "tavrin-ads://sso/result?n=3"}));
    // Each link is queued, announced and followed by its own bring-forward before the next is
    // routed.
    EXPECT_EQ(m_target.calls(), concat({{"sso-result \"n=1\""},
                                        forward,
                                        {"sso-result \"n=2\""},
                                        forward,
                                        {"sso-result \"n=3\""},
                                        forward}));
    EXPECT_EQ(take_sso(), (Strings{"n=1", "n=2", "n=3"}));
    EXPECT_EQ(take_sso(), Strings{});
}

TEST_F(Routing, EmptyResultQueryIsAnnouncedButNotQueued) {
    route_opened_urls(m_links, Strings{"tavrin-ads://sso/result?"});
    // push refuses the empty query, yet the event is still emitted with an empty string.
    EXPECT_EQ(m_target.calls(), concat({{"sso-result \"\""}, forward}));
    EXPECT_EQ(take_sso(), Strings{});
}

TEST_F(Routing, StartUrlsAreQueuedWithoutAnnouncing) {
    route_start_urls(m_links, Strings{"tavrin-ads://sso/result?code=9",
                                      "tavrin-ads://handoff?ticket=" + hex40, "not a link"});
    // Start URLs announce nothing, but each recognised one still brings the window forward; "not a
    // link" adds no calls.
    EXPECT_EQ(m_target.calls(), concat({forward, forward}));
    EXPECT_EQ(take_sso(), Strings{"code=9"});
    EXPECT_EQ(take_tickets(), Strings{hex40});
}

TEST_F(Routing, ResultLinkCarryingATicketIsAResult) {
    // The sign-on grammar is tried before the ticket grammar, so the whole query is queued as a
    // result.
    EXPECT_EQ(route_launch_string(m_links, "tavrin-ads://sso/result?ticket=" + hex40, Announce::on),
              RouteOutcome::sso_result);
    EXPECT_EQ(take_sso(), Strings{"ticket=" + hex40});
    EXPECT_EQ(take_tickets(), Strings{});
}

TEST_F(Routing, BusinessLinksAreLeftToThePageEvenWithATicketPair) {
    for (const std::string& link : Strings{"tavrin-ads://business?view=overview&ticket=" + hex40,
                                           "tavrin-ads://business/?view=reports&shopId=1",
                                           "TAVRIN-ADS://business?view=accounts"}) {
        EXPECT_EQ(route_launch_string(m_links, link, Announce::on), RouteOutcome::ignored) << link;
    }
    route_second_start(m_links, Strings{program, "tavrin-ads://business?ticket=" + hex40});
    EXPECT_EQ(m_target.calls(), forward);  // the second start alone brings the window forward
    EXPECT_EQ(take_tickets(), Strings{});
    // Another host with the same query is still a handoff.
    EXPECT_EQ(route_launch_string(m_links, "tavrin-ads://handoff?ticket=" + hex40, Announce::off),
              RouteOutcome::handoff_ticket);
}

TEST_F(Routing, NotificationThatIsNotAListOfUrlsIsIgnored) {
    for (const nlohmann::json& payload :
         {nlohmann::json("tavrin-ads://sso/result?x=1"), nlohmann::json(nullptr),
          nlohmann::json::object({{"url", "tavrin-ads://sso/result?x=1"}}),
          nlohmann::json::array({"tavrin-ads://sso/result?x=1", 5})}) {
        route_url_open_notification(m_links, payload);
    }
    EXPECT_EQ(m_target.calls(), Strings{});
    EXPECT_EQ(take_sso(), Strings{});
}

TEST(RoutingTarget, WindowFailuresAndMissingWindowNeverStopTheRouting) {
    const Strings args{program, hex40};
    for (Behaviour behaviour : {Behaviour::fails, Behaviour::throws}) {
        RecordingTarget target(behaviour);
        LaunchLinks links{target, {}, {}};
        // The program path is ignored and the bare ticket is routed as a handoff.
        route_second_start(links, args);
        // Every step is still attempted after the one before failed.
        EXPECT_EQ(target.calls(),
                  concat({{"launcher-handoff \"" + hex40 + "\""}, forward, forward}));
        EXPECT_EQ(take_pending_launcher_handoffs(links.handoff_tickets), Strings{hex40});
    }
    RecordingTarget windowless(Behaviour::works, false);
    LaunchLinks links{windowless, {}, {}};
    route_second_start(links, args);
    // Without a main window only the event is logged; show, unminimize and focus are never tried.
    EXPECT_EQ(windowless.calls(), Strings{"launcher-handoff \"" + hex40 + "\""});
    EXPECT_EQ(take_pending_launcher_handoffs(links.handoff_tickets), Strings{hex40});
}

TEST(PendingListTest, PoisonedListDropsPushesAndAnswersEmptyTakes) {
    PendingList list;
    EXPECT_EQ(list.push("a"), PendingList::PushOutcome::queued);
    EXPECT_EQ(list.push(""), PendingList::PushOutcome::dropped_empty);
    // poison is called directly here; push reaches the same state when an append throws.
    list.poison();
    EXPECT_EQ(list.push("b"), PendingList::PushOutcome::dropped_poisoned);
    // take answers empty even though "a" was queued before poisoning.
    EXPECT_EQ(list.take(), Strings{});
    EXPECT_TRUE(list.poisoned());
}

TEST(PendingListTest, CopiesOfAHandleShareOneList) {
    PendingHandoffTickets registered;
    // Copying the handle copies the shared_ptr, so both point at one list.
    const PendingHandoffTickets copy = registered;
    static_cast<void>(copy.list->push(hex40));
    EXPECT_EQ(take_pending_launcher_handoffs(registered), Strings{hex40});
}

TEST_F(Routing, ConcurrentDoorsLoseNothingAndKeepEachSendersOrder) {
    constexpr int threads = 6;
    constexpr int per_thread = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([this, t] {
            for (int i = 0; i < per_thread; ++i) {
                // Each query carries its sender and sequence number so the order check below can
                // recover them.
                const std::string query = "t=" + std::to_string(t) + "&i=" + std::to_string(i);
                route_opened_urls(m_links, Strings{"tavrin-ads://sso/result?" + query});
            }
        });
    }
    Strings taken;
    for (int i = 0; i < 50; ++i) {  // takes race with the pushes
        Strings part = take_sso();
        taken.insert(taken.end(), part.begin(), part.end());
    }
    for (std::thread& w : workers) w.join();
    // After every worker has joined, one last take collects whatever the racing takes missed.
    Strings rest = take_sso();
    taken.insert(taken.end(), rest.begin(), rest.end());

    // Nothing may be lost or duplicated across the batches.
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(threads * per_thread));
    std::vector<int> next(threads, 0);
    for (const std::string& q : taken) {
        // stoi stops at '&', so "t=3&i=5" yields 3.
        const int t = std::stoi(q.substr(2));
        const int i = std::stoi(q.substr(q.find("&i=") + 3));
        // Each sender's items must appear with i counting up from 0 without gaps; senders may
        // interleave freely.
        EXPECT_EQ(i, next[static_cast<std::size_t>(t)]++) << q;
    }
}

// Arguments and URLs of any length and content are either recognised or ignored silently;
// whatever is queued satisfies its grammar.
TEST(RoutingBadInput, RandomAndHostileStringsAreIgnoredOrValid) {
    // A fixed seed makes the random inputs the same on every run.
    std::mt19937 rng(20261212);
    auto random_bytes = [&rng](std::size_t length) {
        std::string s(length, '\0');
        for (char& c : s) c = static_cast<char>(rng() & 0xff);
        return s;
    };
    const Strings seeds{"tavrin-ads://sso/result?code=1", "tavrin-ads://handoff?ticket=" + hex40,
                        "--handoff=" + hex40, hex40, "https://example.com/?ticket=" + hex40};
    // Fixed hostile inputs: a megabyte without any colon, a megabyte of '%' in a result query, and
    // 2^18 slashes before a ticket query. Also control and non-ASCII bytes in a query, non-ASCII
    // bytes before the scheme colon, and NUL bytes only. The explicit length 28 keeps the embedded
    // NUL in the string.
    Strings inputs{std::string(1 << 20, 'a'),
                   "tavrin-ads://sso/result?" + std::string(1 << 20, '%'),
                   "tavrin-ads://" + std::string(1 << 18, '/') + "?ticket=" + hex40,
                   std::string("tavrin-ads://sso/result?\0\x01\x7f\xff", 28),
                   "\xc3\x28\xa0\xa1://sso/result?x",
                   std::string(50, '\0')};
    for (int i = 0; i < 3000; ++i) {
        // Even iterations use up to 199 random bytes; odd ones start from one of the valid seeds
        // and mutate it.
        std::string s = (i % 2 == 0) ? random_bytes(rng() % 200) : seeds[rng() % seeds.size()];
        if (i % 2 == 1) {  // flip, insert and cut bytes of a valid link
            for (unsigned n = rng() % 4; n > 0 && !s.empty(); --n) {
                s[rng() % s.size()] = static_cast<char>(rng() & 0xff);
            }
            if (rng() % 3 == 0) s.insert(rng() % (s.size() + 1), random_bytes(rng() % 8));
            // Resizing to at most the current size can only truncate.
            if (rng() % 3 == 0) s.resize(rng() % (s.size() + 1));
        }
        inputs.push_back(std::move(s));
    }

    RecordingTarget target;
    LaunchLinks links{target, {}, {}};
    // Every input passes all three doors, so each is routed both with and without announcing.
    route_second_start(links, inputs);
    route_opened_urls(links, inputs);
    route_start_urls(links, inputs);

    for (const std::string& ticket : take_pending_launcher_handoffs(links.handoff_tickets)) {
        EXPECT_TRUE(is_handoff_ticket(ticket)) << ticket;
    }
    for (const std::string& query : take_pending_sso_results(links.sso_results)) {
        EXPECT_FALSE(query.empty());
        // A queued query must be non-empty ASCII with no space, no controls and no '#'; the query
        // encoding and the earlier cut at '#' keep those out.
        EXPECT_TRUE(std::all_of(query.begin(), query.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u > 0x20 && u < 0x7f && c != '#';
        })) << query;
    }
}

}  // namespace
}  // namespace tavrin::launch_links
