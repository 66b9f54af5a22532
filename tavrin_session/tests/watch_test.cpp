/*
 * Tests session watching at three levels. The first is the pure classification of a before and
 * after pair of optional sessions into an optional SessionChange. The second is the events listed
 * for a change. The third is the watcher thread that polls the store. The thread tests pass a
 * Recorder as the callback: the watcher thread appends changes under its mutex, and the test
 * thread takes them one at a time with a deadline. Changes come either from another process
 * through the tool or from this process through store::write_unlocked, always inside the runtime
 * directory the fixture created.
 */
#include "tavrin_session/watch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_support.hpp"

namespace tavrin_session {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::RuntimeDirTest;
using testing::sample_session;

// ---- classification -------------------------------------------------------------------------

TEST(SessionChangeClassification, FollowsIdentityAndTheComparedMembers) {
    const Session base = sample_session("u1", "access-1", 1'000);
    // Copies base and applies one edit, so each case differs from base in only the members it
    // names.
    auto with = [&](auto change) {
        Session s = base;
        change(s);
        return std::optional<Session>(s);
    };
    const std::optional<Session> none;
    // The same user key with IdentityChange::kept: the session changed but the identity did not.
    const auto kept = SessionChange{"u1", IdentityChange::kept};
    struct Case {
        const char* name;
        std::optional<Session> before;
        std::optional<Session> now;
        std::optional<SessionChange> expected;
    };
    // An expected value of nullopt means nothing is to be reported.
    const std::vector<Case> cases = {
        {"nothing before or now", none, none, std::nullopt},
        {"signed in", none, base, SessionChange{"u1", IdentityChange::replaced}},
        {"signed out", base, none, SessionChange{std::nullopt, IdentityChange::replaced}},
        {"other user", base, with([](Session& s) { s.user_key = "u2"; }),
         SessionChange{"u2", IdentityChange::replaced}},
        {"other organisation without user key", with([](Session& s) { s.user_key.reset(); }),
         with([](Session& s) {
             // With no stored user key, the key is derived from orgId, so the identity becomes
             // ":o2".
             s.user_key.reset();
             s.org_id = "o2";
         }),
         SessionChange{":o2", IdentityChange::replaced}},
        {"identical", base, base, std::nullopt},
        {"only updatedAt, updatedBy and version", base, with([](Session& s) {
             // These three members are not compared, so changing only them reports nothing.
             s.updated_at = 9;
             s.updated_by = "other";
             s.version = 2;
         }),
         std::nullopt},
        {"stored userKey spelled out, same derived key", with([](Session& s) { s.user_key = ""; }),
         with([](Session& s) { s.user_key = ":o1"; }), std::nullopt},
        {"access token", base, with([](Session& s) { s.access_token = "x"; }), kept},
        {"refresh token", base, with([](Session& s) { s.refresh_token = "x"; }), kept},
        {"identity token appears", base, with([](Session& s) { s.id_token = "i"; }), kept},
        {"expiry", base, with([](Session& s) { s.expires_at += 1; }), kept},
        {"organisation dropped under the same user key", base,
         with([](Session& s) { s.org_id.reset(); }), kept},
        {"scopes reordered", with([](Session& s) {
             // The reordered scopes count as a change, so scope order is compared.
             s.scopes = {"a", "b"};
         }),
         with([](Session& s) {
             s.scopes = {"b", "a"};
         }),
         kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(watch::session_change(c.before, c.now), c.expected);
    }
}

TEST(SessionChangeEvents, IdentityEventFollowsOnlyWhenTheIdentityWasReplaced) {
    // Flattens each event to "name payload", with the payload dumped as JSON, so null appears as
    // "null".
    auto names_and_payloads = [](const SessionChange& change) {
        std::vector<std::string> out;
        for (const watch::Event& event : watch::events_for(change)) {
            out.push_back(std::string(event.name) + " " + event.payload.dump());
        }
        return out;
    };
    EXPECT_EQ(names_and_payloads({"u1", IdentityChange::kept}),
              (std::vector<std::string>{"tavrin-session-changed null"}));
    EXPECT_EQ(names_and_payloads({"u2", IdentityChange::replaced}),
              (std::vector<std::string>{"tavrin-session-changed null",
                                        "tavrin-identity-changed \"u2\""}));
    EXPECT_EQ(
        names_and_payloads({std::nullopt, IdentityChange::replaced}),
        (std::vector<std::string>{"tavrin-session-changed null", "tavrin-identity-changed null"}));
}

// ---- the watcher thread ---------------------------------------------------------------------

class Recorder {
  public:
    // Runs on the watcher thread; notify_all wakes a test thread blocked in next.
    void operator()(const SessionChange& change) {
        const std::lock_guard lock(m_mutex);
        m_changes.push_back(change);
        m_arrived.notify_all();
    }

    // The next change not yet taken, waiting up to the deadline.
    std::optional<SessionChange> next(std::chrono::milliseconds deadline = 10s) {
        std::unique_lock lock(m_mutex);
        // The predicate covers both spurious wakeups and changes that arrived before next was
        // called.
        if (!m_arrived.wait_for(lock, deadline, [&] { return m_taken < m_changes.size(); })) {
            return std::nullopt;
        }
        // Changes stay stored and only m_taken advances, so pending counts what has not yet been
        // taken.
        return m_changes[m_taken++];
    }

    std::size_t pending() {
        const std::lock_guard lock(m_mutex);
        return m_changes.size() - m_taken;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<SessionChange> m_changes;
    std::size_t m_taken = 0;
};

class SessionWatcherTest : public RuntimeDirTest {
  protected:
    // Writes through the tool, i.e. from another process.
    static void write_elsewhere(const json& args) {
        // The arguments travel as one command-line argument holding the dumped JSON.
        const auto result = testing::run({SESSION_TOOL_PATH, "write", args.dump()});
        ASSERT_EQ(result.status, 0) << result.err;
    }

    static json args(const std::string& user, const std::string& access, std::int64_t expires,
                     const std::string& writer) {
        return {{"accessToken", access}, {"refreshToken", "r"},     {"expiresAt", expires},
                {"userKey", user},       {"scopes", json::array()}, {"updatedBy", writer}};
    }
};

TEST_F(SessionWatcherTest, ReportsOtherProcessesChangesAndIgnoresBareRewrites) {
    constexpr auto interval = 100ms;
    Recorder recorder;
    // std::ref makes the watcher call this Recorder, which holds a mutex and cannot be copied.
    auto watcher = watch::spawn_session_watcher(interval, std::ref(recorder));
    ASSERT_TRUE(watcher.running());

    write_elsewhere(args("u2", "a1", 1'000, "launcher"));
    EXPECT_EQ(recorder.next(), (SessionChange{"u2", IdentityChange::replaced}));

    // Same tokens and expiry from another writer: the file is rewritten, only updatedAt and
    // updatedBy change, and that is no change to report.
    const auto before = store::read();
    write_elsewhere(args("u2", "a1", 1'000, "sibling"));
    // Confirms that the rewrite landed before checking that nothing was reported.
    ASSERT_EQ(store::read().value_or(Session{}).updated_by, "sibling");
    ASSERT_TRUE(before);
    std::this_thread::sleep_for(interval * 5);  // several polls see the rewrite
    EXPECT_EQ(recorder.pending(), 0u);

    // The new token and expiry under the same user key count as a change with the identity kept.
    write_elsewhere(args("u2", "a2", 2'000, "launcher"));
    EXPECT_EQ(recorder.next(), (SessionChange{"u2", IdentityChange::kept}));

    ASSERT_EQ(testing::run({SESSION_TOOL_PATH, "clear"}).status, 0);
    EXPECT_EQ(recorder.next(), (SessionChange{std::nullopt, IdentityChange::replaced}));
}

TEST_F(SessionWatcherTest, ACallbackThatThrowsDoesNotEndTheWatch) {
    std::atomic<int> calls{0};
    Recorder recorder;
    auto watcher = watch::spawn_session_watcher(50ms, [&](const SessionChange& change) {
        // Only the first call throws; later calls reach the recorder.
        if (calls++ == 0) throw std::runtime_error("event send failed");
        recorder(change);
    });
    // The session is written from this process, without taking the store's lock.
    ASSERT_TRUE(store::write_unlocked(sample_session("u1")));
    // Wait until the first (throwing) call happened before making the second change.
    for (int i = 0; i < 400 && calls.load() == 0; ++i) std::this_thread::sleep_for(25ms);
    ASSERT_EQ(calls.load(), 1);
    ASSERT_TRUE(store::write_unlocked(sample_session("u2")));
    // The throwing call consumed the change to u1, so the next recorded change is u1 to u2, which
    // replaces the identity.
    EXPECT_EQ(recorder.next(), (SessionChange{"u2", IdentityChange::replaced}));
}

// The names of this process's threads as the system shows them.
std::vector<std::string> thread_names() {
    std::vector<std::string> names;
    // Each entry under /proc/self/task is one thread, and its comm file holds the name followed by
    // a newline.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name = testing::read_text(task.path() / "comm");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        names.push_back(name);
    }
    return names;
}

TEST_F(SessionWatcherTest, StopWakesTheNamedThreadDuringALongInterval) {
    Recorder recorder;
    // With a one-hour interval, the thread is always mid-wait, so stop can return promptly only by
    // waking it.
    auto watcher = watch::spawn_session_watcher(1h, std::ref(recorder));
    ASSERT_TRUE(watcher.running());
    // Linux keeps 15 characters of "tavrin-session-watch".
    bool named = false;
    // Polls up to 400 × 5 ms for the thread to set its name.
    for (int i = 0; i < 400 && !named; ++i) {
        const auto names = thread_names();
        named = std::find(names.begin(), names.end(), "tavrin-session-") != names.end();
        if (!named) std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(named);
    watcher.stop();  // returns only once the thread has ended; the test's deadline guards it
    EXPECT_FALSE(watcher.running());
}

}  // namespace
}  // namespace tavrin_session
