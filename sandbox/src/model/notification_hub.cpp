/*
 * Fans events out to per-user subscriber queues that consumers drain by polling next. One mutex
 * guards the subscriber list, every queue and the stopping flag, and one condition variable wakes
 * waiting readers. subscribe seeds the queue with a first event, so the first next call returns at
 * once. shutdown makes every waiting and later next call return nullopt.
 */
#include "sandbox/notification_hub.hpp"

#include <algorithm>

namespace sandbox {

NotificationHub::Subscription NotificationHub::subscribe(const std::string& user_id,
                                                         std::string first_event) {
    // The subscriber is built and seeded before the lock is taken; it is only visible to publish
    // once pushed into the list.
    auto s = std::make_shared<Subscriber>();
    s->user_id = user_id;
    s->pending.push_back(std::move(first_event));
    std::lock_guard lock(m_mutex);
    m_subscribers.push_back(s);
    return s;
}

void NotificationHub::unsubscribe(const Subscription& s) {
    std::lock_guard lock(m_mutex);
    // Removes the shared pointer from the list; a reader still holding the Subscription keeps its
    // queue alive.
    m_subscribers.remove(s);
}

void NotificationHub::publish(const std::string& user_id, const std::string& event) {
    {
        std::lock_guard lock(m_mutex);
        for (auto& s : m_subscribers) {
            // A stream that stopped reading must not grow without bound.
            if (s->user_id == user_id && s->pending.size() < 1000) s->pending.push_back(event);
        }
    }
    // Notified after the lock is released. Every waiter wakes and checks only its own queue, so
    // subscribers of other users go back to waiting.
    m_changed.notify_all();
}

std::optional<std::string> NotificationHub::next(const Subscription& s,
                                                 std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, wait, [&] { return m_stopping || !s->pending.empty(); });
    // Shutdown is checked before the queue, so events still pending are not delivered once
    // stopping is set.
    if (m_stopping) return std::nullopt;
    // A timeout with nothing queued returns an empty string, which callers can tell apart from the
    // nullopt of shutdown.
    if (s->pending.empty()) return std::string();
    std::string event = std::move(s->pending.front());
    s->pending.pop_front();
    return event;
}

void NotificationHub::shutdown() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
}

std::size_t NotificationHub::subscriber_count() {
    std::lock_guard lock(m_mutex);
    return m_subscribers.size();
}

}  // namespace sandbox
