#pragma once

// The session watcher: a thread that polls the shared session file and reports changes made by
// any process (this one included), and the classification of what changed.
//
// The host turns every change into events with events_for():
//   "tavrin-session-changed" (payload null) for every change, then
//   "tavrin-identity-changed" (payload: the new user key, or null when signed out) only when the
//   change replaced the identity.

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin_session/store.hpp"

namespace tavrin_session {

enum class IdentityChange { kept, replaced };

struct SessionChange {
    // User key of the session stored now; none when no session is stored.
    std::optional<std::string> user_key;
    IdentityChange identity = IdentityChange::kept;

    bool operator==(const SessionChange&) const = default;
};

namespace watch {

// The thread's name. Linux keeps at most 15 characters of it, so the system shows
// "tavrin-session-".
inline constexpr std::string_view k_thread_name = "tavrin-session-watch";
inline constexpr std::chrono::milliseconds k_host_interval{2000};

inline constexpr std::string_view k_session_changed_event = "tavrin-session-changed";
inline constexpr std::string_view k_identity_changed_event = "tavrin-identity-changed";

// A change between two reads, or none. Different user keys, or a session appearing or going,
// replace the identity; for one user a change of tokens, expiry, organisation or scopes is a
// change that keeps it. updatedAt, updatedBy and version are not compared.
std::optional<SessionChange> session_change(const std::optional<Session>& before,
                                            const std::optional<Session>& now);

struct Event {
    std::string_view name;
    nlohmann::json payload;
};

// The events the host emits, in order, for one change.
std::vector<Event> events_for(const SessionChange& change);

using ChangeCallback = std::function<void(const SessionChange&)>;

// Owns the watcher thread. Destroying it (or stop()) wakes the thread and joins it; never do
// that from inside the callback.
class SessionWatcher {
  public:
    SessionWatcher();
    SessionWatcher(SessionWatcher&&) noexcept;
    SessionWatcher& operator=(SessionWatcher&&) noexcept;
    ~SessionWatcher();

    // False when the thread could not be started: the program runs on without change events.
    bool running() const noexcept;
    void stop() noexcept;

    struct State;

  private:
    explicit SessionWatcher(std::unique_ptr<State> state);
    friend SessionWatcher spawn_session_watcher(std::chrono::milliseconds, ChangeCallback);
    std::unique_ptr<State> m_state;
};

// Reads the session now, then on a thread every `interval` reads it again and calls `callback`
// (on that thread) with each change against the previous read. A callback that throws is
// ignored, like a failed event send.
SessionWatcher spawn_session_watcher(std::chrono::milliseconds interval, ChangeCallback callback);

}  // namespace watch
}  // namespace tavrin_session
