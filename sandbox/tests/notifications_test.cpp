// The notification centre and its live stream.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support.hpp"

namespace sandbox::testing {
namespace {

using Notifications = ServiceTest;

TEST_F(Notifications, ListsFilterAndCount) {
    std::string token = token_for("operator");
    // Each row holds a query, the number of items expected back and the expected total. The total
    // counts every match of the filter and ignores limit and offset. For example,
    // "?limit=5&offset=5" over 8 matches returns positions 5 to 7, which is 3 items, while the
    // total stays 8.
    struct Listing {
        const char* query;
        std::size_t items;
        int total;
    };
    for (auto c : {Listing{"", 8, 8}, Listing{"?limit=3", 3, 8}, Listing{"?unread=true", 4, 4},
                   Listing{"?category=ads", 5, 5}, Listing{"?category=automation", 1, 1},
                   Listing{"?category=system", 1, 1}, Listing{"?limit=5&offset=5", 3, 8}}) {
        auto r = client().Get(std::string("/api/v1/notifications") + c.query, bearer(token));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        Json b = body_of(r);
        EXPECT_EQ(b["data"].size(), c.items) << c.query;
        EXPECT_EQ(b["total"], c.total) << c.query;
        // The unread figure is 4 for every query, category filters included. So it reports the
        // user's whole unread count, not the count inside the filtered page.
        EXPECT_EQ(b["unread"], 4) << c.query;
    }
    // The first item in the default order is expected to be the low-budget warning. Its extra
    // fields, such as the link, sit under the nested "data" object rather than at the top level.
    Json first = body_of(client().Get("/api/v1/notifications?limit=1", bearer(token)))["data"][0];
    EXPECT_EQ(first["type"], "ads.budget.low");
    EXPECT_EQ(first["severity"], "critical");
    EXPECT_EQ(first["isRead"], false);
    EXPECT_EQ(first["data"]["link"], "/campaigns/sp");
    // A limit of zero is refused with 400 rather than answered with an empty page.
    auto bad = client().Get("/api/v1/notifications?limit=0", bearer(token));
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
}

TEST_F(Notifications, ReadStateAndRemovalChangeTheUnreadCount) {
    std::string token = token_for("operator");
    // The count endpoint is queried again on every call, so each check below sees the state left
    // by the request just before it.
    auto unread = [&] {
        return body_of(client().Get("/api/v1/notifications/unread-count", bearer(token)))["count"];
    };
    EXPECT_EQ(unread(), 4);
    // Marking ntf-seed-0001 read takes the count from 4 to 3, which shows it was one of the unread
    // notifications.
    auto read = client().Patch("/api/v1/notifications/ntf-seed-0001/read", bearer(token), "",
                               "application/json");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 204);
    EXPECT_EQ(unread(), 3);

    auto missing = client().Patch("/api/v1/notifications/ntf-nope/read", bearer(token), "",
                                  "application/json");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // Another user's notification is as good as missing.
    auto foreign = client().Delete("/api/v1/notifications/ntf-seed-0009", bearer(token));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 404);

    // Deleting ntf-seed-0002 takes the unread count from 3 to 2. Removing an unread notification
    // therefore also lowers the unread total.
    auto removed = client().Delete("/api/v1/notifications/ntf-seed-0002", bearer(token));
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->status, 204);
    EXPECT_EQ(unread(), 2);

    // With onlyRead=true only read notifications go. Afterwards the total is 2, equal to the 2
    // still unread, so ntf-seed-0001 and every other read one are removed and each unread one
    // survives.
    auto clear_read = client().Delete("/api/v1/notifications/clear?onlyRead=true", bearer(token));
    ASSERT_TRUE(clear_read);
    EXPECT_EQ(clear_read->status, 204);
    Json left = body_of(client().Get("/api/v1/notifications", bearer(token)));
    EXPECT_EQ(left["total"], 2);

    // read-all leaves the count at 0. A clear without the onlyRead flag then removes everything,
    // bringing the total to 0.
    ASSERT_TRUE(
        client().Post("/api/v1/notifications/read-all", bearer(token), "", "application/json"));
    EXPECT_EQ(unread(), 0);
    ASSERT_TRUE(client().Delete("/api/v1/notifications/clear", bearer(token)));
    EXPECT_EQ(body_of(client().Get("/api/v1/notifications", bearer(token)))["total"], 0);
}

// Collects server-sent events from a stream on a thread of its own.
class EventReader {
  public:
    // The reading thread starts at once and builds its own client. The content receiver appends
    // each chunk under the mutex and wakes every waiter. Its return value tells httplib whether to
    // keep reading: reading continues while m_done is false.
    EventReader(int port, std::string path) {
        m_thread = std::thread([this, port, path] {
            httplib::Client c("127.0.0.1", port);
            // The timeout is in seconds and bounds how long the thread waits between two chunks
            // before Get gives up.
            c.set_read_timeout(30);
            auto r = c.Get(path, [this](const char* data, std::size_t length) {
                std::lock_guard lock(m_mutex);
                m_text.append(data, length);
                m_changed.notify_all();
                return !m_done;
            });
            // This runs once Get has returned, whether the stream closed or reading failed. The
            // status is kept only if a response exists, so m_status stays 0 otherwise. m_finished
            // is set so that waiters stop waiting.
            std::lock_guard lock(m_mutex);
            if (r) m_status = r->status;
            m_finished = true;
            m_changed.notify_all();
        });
    }
    // Joining blocks until the thread's Get call returns. An open stream keeps the destructor
    // waiting until the server closes it or the read times out.
    ~EventReader() {
        if (m_thread.joinable()) m_thread.join();
    }

    // Waits until an event containing `needle` arrived, for at most five seconds.
    bool wait_for(const std::string& needle) {
        std::unique_lock lock(m_mutex);
        // The predicate also wakes on m_finished, so a closed stream ends the wait early. Because
        // the wait then reports true, the needle is searched again afterwards, and only its
        // presence counts as success.
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] {
            return m_text.find(needle) != std::string::npos || m_finished;
        }) && m_text.find(needle) != std::string::npos;
    }
    // Waits at most five seconds for the stream to end, then returns its HTTP status. The result
    // is 0 if no response was recorded by then.
    int wait_for_end() {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_finished; });
        return m_status;
    }
    // Returns a copy taken under the lock, because the reader thread may still be appending.
    std::string text() {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Holds the raw server-sent-event text exactly as received, every chunk in arrival order.
    std::string m_text;
    bool m_done = false;
    bool m_finished = false;
    int m_status = 0;
    std::thread m_thread;
};

TEST_F(Notifications, TheStreamDeliversNewNotificationsAndCounts) {
    std::string token = token_for("operator");
    // The token is passed in the query string because the reader's request carries no headers. The
    // first event expected is the current unread count of 4.
    EventReader reader(m_port, "/api/v1/notifications/stream?access_token=" + token);
    ASSERT_TRUE(reader.wait_for(R"(data: {"kind":"unread","payload":{"count":4}})"))
        << reader.text();

    // A notification pushed through the control endpoint for this user should appear on the stream
    // together with an unread count raised from 4 to 5.
    auto pushed = control("/notifications", {{"username", "operator"},
                                             {"title", "Campaign out of budget"},
                                             {"type", "ads.budget.out"},
                                             {"severity", "critical"},
                                             {"data", {{"campaignId", "cmp-7"}}}});
    ASSERT_TRUE(pushed);
    ASSERT_EQ(pushed->status, 201) << pushed->body;
    EXPECT_TRUE(reader.wait_for(R"("title":"Campaign out of budget")")) << reader.text();
    EXPECT_TRUE(reader.wait_for(R"(data: {"kind":"unread","payload":{"count":5}})"))
        << reader.text();

    // Another user's notification does not reach this stream.
    ASSERT_TRUE(
        control("/notifications", {{"username", "analyst"}, {"title", "Only for the analyst"}}));
    // read-all is sent after the analyst's notification was pushed. Waiting for its count-0 event
    // therefore gives that push time to show up before the text is searched for it.
    ASSERT_TRUE(
        client().Post("/api/v1/notifications/read-all", bearer(token), "", "application/json"));
    EXPECT_TRUE(reader.wait_for(R"(data: {"kind":"unread","payload":{"count":0}})"))
        << reader.text();
    EXPECT_EQ(reader.text().find("Only for the analyst"), std::string::npos);

    // Stopping the service ends the stream instead of leaving it hanging.
    m_service->stop();
    // 200 is the status the stream response had before it closed. A result of 0 would mean the
    // stream did not end within five seconds.
    EXPECT_EQ(reader.wait_for_end(), 200);
}

TEST_F(Notifications, TheStreamNeedsAToken) {
    // The request carries neither a bearer header nor an access_token query, and is answered with
    // 401.
    auto r = client().Get("/api/v1/notifications/stream");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);
}

}  // namespace
}  // namespace sandbox::testing

namespace sandbox::testing {
namespace {

class GeneratedNotifications : public ServiceTest {
  protected:
    // The option is set in the constructor, which runs before ServiceTest::SetUp. The service
    // therefore starts with a one-second generation interval.
    GeneratedNotifications() { m_options.notification_interval_seconds = 1; }
};

TEST_F(GeneratedNotifications, TheGeneratorPushesBelievableNotificationsToTheOperator) {
    std::string token = token_for("operator");
    auto total = [&] {
        return body_of(client().Get("/api/v1/notifications", bearer(token)))["total"].get<int>();
    };
    // Polls every 100 ms, for at most ten seconds, until the total moves off the 8 initial
    // notifications. If the deadline passes, the checks below run against the unchanged list and
    // fail there.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (total() == 8 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The newest notification is expected to be a generated one, marked by data.generated being
    // true, and to have a non-empty title.
    Json newest = body_of(client().Get("/api/v1/notifications?limit=1", bearer(token)))["data"][0];
    EXPECT_EQ(newest["data"]["generated"], true) << newest.dump();
    EXPECT_FALSE(newest["title"].get<std::string>().empty());
}

}  // namespace
}  // namespace sandbox::testing
