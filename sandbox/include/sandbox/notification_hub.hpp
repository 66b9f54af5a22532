#pragma once
// Fan-out of live events to the open notification streams of each user.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sandbox {

class NotificationHub {
  public:
    struct Subscriber {
        std::string user_id;
        std::deque<std::string> pending;
    };
    using Subscription = std::shared_ptr<Subscriber>;

    // A new stream, its queue already holding `first_event` (so that no event can slip in before
    // it).
    Subscription subscribe(const std::string& user_id, std::string first_event);
    void unsubscribe(const Subscription& s);
    // Queues one event (a JSON text) for every stream of the user.
    void publish(const std::string& user_id, const std::string& event);
    // The next event, an empty text when `wait` passed without one (time for a keep-alive), or none
    // once the hub is shutting down.
    std::optional<std::string> next(const Subscription& s, std::chrono::milliseconds wait);
    void shutdown();
    std::size_t subscriber_count();

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<Subscription> m_subscribers;
    bool m_stopping = false;
};

}  // namespace sandbox
