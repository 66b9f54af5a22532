#pragma once
// Closing the main window while the page holds unsaved work: the page declares that it holds
// some, the host then passes the user's close request to the page instead of closing, and the
// page answers by closing the window itself or by staying. The user is never trapped: a page
// that holds nothing, or that does not answer, lets the window close, and a second request
// shortly after the first closes the window whatever the page said.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "window_shell/shell.hpp"

namespace tavrin_ads {

// Page to host: {"held": true|false}, whether the page holds unsaved work.
inline constexpr std::string_view close_guard_event = "tavrin-close-guard";
// Page to host: the UI's bundle started; a reloaded page holds nothing yet.
inline constexpr std::string_view ui_started_event = "tavrin-ui-started";
// Host to page: the user asked to close the window; no payload.
inline constexpr std::string_view close_requested_event = "tavrin-close-requested";
// A second close request within this time closes the window anyway.
inline constexpr std::chrono::seconds close_insist_within{5};

class CloseGuard {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Decision { close, ask_page };

    // Takes the page's declaration; anything but {"held": true} counts as holding nothing.
    void declare(const window_shell::json& payload);
    bool held() const;
    // One close request of the user at `now`.
    Decision on_close_request(Clock::time_point now);

  private:
    mutable std::mutex m_mutex;
    bool m_held = false;
    std::optional<Clock::time_point> m_asked_at;
};

// Wires the guard to window `main`: listens for the page's declarations and holds the user's
// close requests as decided, sending the close-requested event to the page. The guard lives as
// long as the subscriptions that share it.
void install_close_guard(
    window_shell::AppHandle& app, window_shell::Window& main,
    std::function<CloseGuard::Clock::time_point()> now = [] { return CloseGuard::Clock::now(); });

}  // namespace tavrin_ads
