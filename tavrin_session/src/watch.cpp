#include "tavrin_session/watch.hpp"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>

namespace tavrin_session::watch {

std::optional<SessionChange> session_change(const std::optional<Session>& before,
                                            const std::optional<Session>& now) {
    if (!before && !now) return std::nullopt;
    if (!before || !now) {
        return SessionChange{now ? std::optional(store::user_key_of(*now)) : std::nullopt,
                             IdentityChange::replaced};
    }
    std::string key = store::user_key_of(*now);
    if (store::user_key_of(*before) != key) {
        return SessionChange{std::move(key), IdentityChange::replaced};
    }
    const bool same = before->access_token == now->access_token &&
                      before->refresh_token == now->refresh_token &&
                      before->id_token == now->id_token && before->expires_at == now->expires_at &&
                      before->org_id == now->org_id && before->scopes == now->scopes;
    if (same) return std::nullopt;
    return SessionChange{std::move(key), IdentityChange::kept};
}

std::vector<Event> events_for(const SessionChange& change) {
    std::vector<Event> events;
    events.push_back(Event{k_session_changed_event, nullptr});
    if (change.identity == IdentityChange::replaced) {
        events.push_back(Event{k_identity_changed_event,
                               change.user_key ? nlohmann::json(*change.user_key) : nullptr});
    }
    return events;
}

namespace {

// What the thread shares with its owner; the thread keeps its own reference, so a watcher stopped
// from inside its callback (detached rather than joined) never touches freed memory.
struct Wakeup {
    std::mutex mutex;
    std::condition_variable_any wake;
};

}  // namespace

struct SessionWatcher::State {
    std::shared_ptr<Wakeup> wakeup = std::make_shared<Wakeup>();
    std::jthread thread;
};

namespace {

void name_this_thread() {
    // The kernel refuses names longer than 15 characters, so give it the prefix that fits.
    const std::string name(k_thread_name.substr(0, 15));
    (void)::pthread_setname_np(::pthread_self(), name.c_str());
}

void poll(const std::stop_token& stop, Wakeup& state, std::chrono::milliseconds interval,
          const ChangeCallback& callback, std::optional<Session> previous) {
    name_this_thread();
    for (;;) {
        {
            std::unique_lock lock(state.mutex);
            // True only when stop was requested; the interval passing returns false.
            if (state.wake.wait_for(lock, stop, interval, [] { return false; }) ||
                stop.stop_requested()) {
                return;
            }
        }
        std::optional<Session> current = store::read();
        if (auto change = session_change(previous, current)) {
            try {
                callback(*change);
            } catch (...) {
                // The host's sends are best effort; a throwing callback must not end the watch.
            }
        }
        previous = std::move(current);
    }
}

}  // namespace

SessionWatcher::SessionWatcher() = default;
SessionWatcher::SessionWatcher(std::unique_ptr<State> state) : m_state(std::move(state)) {}
SessionWatcher::SessionWatcher(SessionWatcher&&) noexcept = default;

SessionWatcher& SessionWatcher::operator=(SessionWatcher&& other) noexcept {
    if (this != &other) {
        stop();
        m_state = std::move(other.m_state);
    }
    return *this;
}

SessionWatcher::~SessionWatcher() {
    stop();
}

bool SessionWatcher::running() const noexcept {
    return m_state != nullptr && m_state->thread.joinable();
}

void SessionWatcher::stop() noexcept {
    if (!running()) return;
    m_state->thread.request_stop();
    m_state->wakeup->wake.notify_all();
    if (m_state->thread.get_id() != std::this_thread::get_id()) {
        m_state->thread.join();
    } else {
        m_state->thread.detach();
    }
}

SessionWatcher spawn_session_watcher(std::chrono::milliseconds interval, ChangeCallback callback) {
    auto state = std::make_unique<SessionWatcher::State>();
    // The first read happens before the thread starts, so that every change after this call
    // returns is seen.
    std::optional<Session> previous = store::read();
    try {
        state->thread =
            std::jthread([wakeup = state->wakeup, interval, callback = std::move(callback),
                          previous = std::move(previous)](const std::stop_token& stop) mutable {
                poll(stop, *wakeup, interval, callback, std::move(previous));
            });
    } catch (const std::system_error&) {
        return SessionWatcher{};
    }
    return SessionWatcher(std::move(state));
}

}  // namespace tavrin_session::watch
