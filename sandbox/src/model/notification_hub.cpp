#include "sandbox/notification_hub.hpp"

#include <algorithm>

namespace sandbox {

notification_hub::subscription notification_hub::subscribe(const std::string& user_id, std::string first_event) {
  auto s = std::make_shared<subscriber>();
  s->user_id = user_id;
  s->pending.push_back(std::move(first_event));
  std::lock_guard lock(m_mutex);
  m_subscribers.push_back(s);
  return s;
}

void notification_hub::unsubscribe(const subscription& s) {
  std::lock_guard lock(m_mutex);
  m_subscribers.remove(s);
}

void notification_hub::publish(const std::string& user_id, const std::string& event) {
  {
    std::lock_guard lock(m_mutex);
    for (auto& s : m_subscribers) {
      // A stream that stopped reading must not grow without bound.
      if (s->user_id == user_id && s->pending.size() < 1000) s->pending.push_back(event);
    }
  }
  m_changed.notify_all();
}

std::optional<std::string> notification_hub::next(const subscription& s, std::chrono::milliseconds wait) {
  std::unique_lock lock(m_mutex);
  m_changed.wait_for(lock, wait, [&] { return m_stopping || !s->pending.empty(); });
  if (m_stopping) return std::nullopt;
  if (s->pending.empty()) return std::string();
  std::string event = std::move(s->pending.front());
  s->pending.pop_front();
  return event;
}

void notification_hub::shutdown() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_all();
}

std::size_t notification_hub::subscriber_count() {
  std::lock_guard lock(m_mutex);
  return m_subscribers.size();
}

}  // namespace sandbox
