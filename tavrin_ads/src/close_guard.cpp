#include "tavrin_ads/close_guard.hpp"

namespace tavrin_ads {

namespace ws = window_shell;

void CloseGuard::declare(const ws::json& payload) {
    const bool held = payload.is_object() && payload.contains("held") &&
                      payload["held"].is_boolean() && payload["held"].get<bool>();
    std::lock_guard lock(m_mutex);
    // The time of the last question stays: a page that re-declares cannot hold a user who insists.
    m_held = held;
}

bool CloseGuard::held() const {
    std::lock_guard lock(m_mutex);
    return m_held;
}

CloseGuard::Decision CloseGuard::on_close_request(Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    if (!m_held) return Decision::close;
    if (m_asked_at && now - *m_asked_at < close_insist_within) return Decision::close;
    m_asked_at = now;
    return Decision::ask_page;
}

void install_close_guard(ws::AppHandle& app, ws::Window& main,
                         std::function<CloseGuard::Clock::time_point()> now) {
    auto guard = std::make_shared<CloseGuard>();
    app.listen(std::string(close_guard_event),
               [guard](const ws::json& payload) { guard->declare(payload); });
    app.listen(std::string(ui_started_event),
               [guard](const ws::json&) { guard->declare(nullptr); });
    main.set_close_request_filter([&app, guard, now = std::move(now)] {
        if (guard->on_close_request(now()) == CloseGuard::Decision::close) return true;
        // A page that cannot be reached cannot answer: let the window close.
        return !app.emit(close_requested_event, ws::json::object());
    });
}

}  // namespace tavrin_ads
