#pragma once
// A backend without a display, for tests: windows are plain records, the main loop is a queue
// the test pumps, and everything the application does to the outside world is recorded.

#include <deque>
#include <set>

#include "window_shell/app_core.hpp"

namespace window_shell::fake {

monitor default_monitor();

struct window_state {
    bool maximized = false;
    bool fullscreen = false;
    bool minimized = false;
    bool visible = false;
    bool focused = false;
    bool decorated = true;
    std::optional<monitor> current = default_monitor();
    std::optional<monitor> primary = default_monitor();
    physical_size inner{1280, 800};
    physical_size frame{0, 28};  // what the frame adds to the inner size
    physical_size min_size;
    physical_position position;
    std::string title;
};

class fake_window : public window {
public:
    fake_window(std::string label, window_kind kind);

    const std::string& label() const override { return m_label; }
    window_kind kind() const override { return m_kind; }

    result<bool> is_maximized() override;
    result<bool> is_fullscreen() override;
    result<std::optional<monitor>> current_monitor() override;
    result<std::optional<monitor>> primary_monitor() override;
    result<physical_size> inner_size() override;
    result<physical_size> outer_size() override;
    result<void> set_min_size(physical_size size) override;
    result<void> set_size(physical_size size) override;
    result<void> set_outer_position(physical_position position) override;
    result<void> show() override;
    result<void> unminimize() override;
    result<void> set_focus() override;
    subscription_id on_window_event(window_event_handler handler) override;
    void remove_window_event_handler(subscription_id id) override;

    result<std::string> title() override;
    result<bool> is_minimized() override;
    result<bool> is_visible() override;
    result<void> hide() override;
    result<void> minimize() override;
    result<void> maximize() override;
    result<void> unmaximize() override;
    result<void> set_title(const std::string& title) override;

    // Delivers an event to the subscribed handlers, as the platform would on the main loop.
    void fire(const window_event& event);

    window_state state;
    // Every query and action in call order, e.g. "show", "set_size 1280x782".
    std::vector<std::string> calls;
    // Names of operations (as in `calls`, without arguments) that answer a failure.
    std::set<std::string> failing;

private:
    result<void> record(std::string name, std::string detail = {});

    std::string m_label;
    window_kind m_kind;
    std::map<subscription_id, window_event_handler> m_handlers;
    subscription_id m_next_handler = 1;
};

class fake_app : public app_core {
public:
    fake_app(app_spec spec, const context& ctx, std::vector<std::string> start_args);
    ~fake_app() override { stop_worker(); }

    std::shared_ptr<window> get_window(std::string_view label) override;
    void run_on_main(std::function<void()> work) override;

    // A page of `origin` in window `label` invokes `name`; untrusted origins are refused
    // exactly as the real bridge refuses them.
    command_result invoke_from_page(std::string_view label, std::string_view origin,
                                    const std::string& name, const json& args = json::object());
    // Runs queued main-loop work until the queue is empty.
    void pump();

    std::shared_ptr<fake_window> add_window(const window_config& config, window_kind kind);
    std::shared_ptr<fake_window> fake_window_by_label(std::string_view label);

    struct emitted_event {
        std::string event;
        json payload;
    };
    std::vector<emitted_event> emitted() const;
    std::vector<std::string> opened() const;

protected:
    void deliver_to_pages(std::string_view event, const json& payload) override;
    result<void> open_with_system(const std::string& address) override;
    std::vector<std::shared_ptr<window>> all_windows() override;

private:
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
    std::vector<emitted_event> m_emitted;
    std::vector<std::string> m_opened;
    std::vector<std::shared_ptr<fake_window>> m_windows;
};

struct options {
    std::vector<std::string> start_args{"tavrin-ads"};
    window_kind main_kind = window_kind::webview;
    bool create_windows = true;
    // Called with the app's windows before the setup hook runs (to set monitors and the like).
    std::function<void(fake_app&)> before_setup;
};

class backend : public window_shell::backend {
public:
    explicit backend(options opts = {});

    // Creates the windows of the context, runs the setup hook and pumps the main loop once.
    // A failing setup answers "setup failed: <error>", as a real start would fail.
    result<int> run(app_spec spec, const context& ctx) override;

    std::shared_ptr<fake_app> app() const { return m_app; }
    const std::vector<registration>& registrations() const { return m_registrations; }

private:
    options m_options;
    std::shared_ptr<fake_app> m_app;
    std::vector<registration> m_registrations;
};

}  // namespace window_shell::fake
