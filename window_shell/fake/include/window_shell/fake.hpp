#pragma once
// A backend without a display, for tests: windows are plain records, the main loop is a queue
// the test pumps, and everything the application does to the outside world is recorded.

#include <deque>
#include <set>

#include "window_shell/app_core.hpp"

namespace window_shell::fake {

Monitor default_monitor();

struct WindowState {
    bool maximized = false;
    bool fullscreen = false;
    bool minimized = false;
    bool visible = false;
    bool focused = false;
    bool decorated = true;
    std::optional<Monitor> current = default_monitor();
    std::optional<Monitor> primary = default_monitor();
    PhysicalSize inner{1280, 800};
    PhysicalSize frame{0, 28};  // what the frame adds to the inner size
    // Whether the outer size includes the frame yet; a real window knows its frame only once
    // the window manager has put it on screen.
    bool frame_known = true;
    PhysicalSize min_size;
    PhysicalPosition position;
    std::string title;
    bool closed = false;
};

class FakeWindow : public Window {
  public:
    FakeWindow(std::string label, WindowKind kind);

    const std::string& label() const override { return m_label; }
    WindowKind kind() const override { return m_kind; }

    Result<bool> is_maximized() override;
    Result<bool> is_fullscreen() override;
    Result<std::optional<Monitor>> current_monitor() override;
    Result<std::optional<Monitor>> primary_monitor() override;
    Result<PhysicalSize> inner_size() override;
    Result<PhysicalSize> outer_size() override;
    Result<void> set_min_size(PhysicalSize size) override;
    Result<void> set_size(PhysicalSize size) override;
    Result<void> set_outer_position(PhysicalPosition position) override;
    Result<void> show() override;
    Result<void> unminimize() override;
    Result<void> set_focus() override;
    SubscriptionId on_window_event(WindowEventHandler handler) override;
    void remove_window_event_handler(SubscriptionId id) override;

    Result<std::string> title() override;
    Result<bool> is_minimized() override;
    Result<bool> is_visible() override;
    Result<void> hide() override;
    Result<void> minimize() override;
    Result<void> maximize() override;
    Result<void> unmaximize() override;
    Result<void> set_title(const std::string& title) override;
    Result<void> close() override;

    // The user asks to close the window (its close button): the close-requested event reaches
    // the handlers, then the window closes unless its close-request filter holds it. Answers
    // whether it closed.
    bool request_close();

    // Delivers an event to the subscribed handlers, as the platform would on the main loop.
    void fire(const WindowEvent& event);

    WindowState state;
    // Every query and action in call order, e.g. "show", "set_size 1280x782".
    std::vector<std::string> calls;
    // Names of operations (as in `calls`, without arguments) that answer a failure.
    std::set<std::string> failing;

  private:
    Result<void> record(std::string name, std::string detail = {});

    std::string m_label;
    WindowKind m_kind;
    std::map<SubscriptionId, WindowEventHandler> m_handlers;
    SubscriptionId m_next_handler = 1;
};

class FakeApp : public AppCore {
  public:
    FakeApp(AppSpec spec, const Context& ctx, std::vector<std::string> start_args);
    ~FakeApp() override { stop_worker(); }

    std::shared_ptr<Window> get_window(std::string_view label) override;
    void run_on_main(std::function<void()> work) override;

    // A page of `origin` in window `label` invokes `name`; untrusted origins are refused
    // exactly as the real bridge refuses them.
    CommandResult invoke_from_page(std::string_view label, std::string_view origin,
                                   const std::string& name, const json& args = json::object());
    // Runs queued main-loop work until the queue is empty.
    void pump();

    std::shared_ptr<FakeWindow> add_window(const WindowConfig& config, WindowKind kind);
    std::shared_ptr<FakeWindow> fake_window_by_label(std::string_view label);

    struct EmittedEvent {
        std::string event;
        json payload;
        std::string target;  // the window label; empty: every page
    };
    std::vector<EmittedEvent> emitted() const;
    std::vector<std::string> opened() const;

  protected:
    void deliver_to_pages(std::string_view event, const json& payload,
                          std::string_view target_label) override;
    Result<void> open_with_system(const std::string& address) override;
    std::vector<std::shared_ptr<Window>> all_windows() override;

  private:
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
    std::vector<EmittedEvent> m_emitted;
    std::vector<std::string> m_opened;
    std::vector<std::shared_ptr<FakeWindow>> m_windows;
};

struct Options {
    std::vector<std::string> start_args{"tavrin-ads"};
    WindowKind main_kind = WindowKind::webview;
    bool create_windows = true;
    // Called with the app's windows before the setup hook runs (to set monitors and the like).
    std::function<void(FakeApp&)> before_setup;
};

class Backend : public window_shell::Backend {
  public:
    explicit Backend(Options opts = {});

    // Creates the windows of the context, runs the setup hook and pumps the main loop once.
    // A failing setup answers "setup failed: <error>", as a real start would fail.
    Result<int> run(AppSpec spec, const Context& ctx) override;

    std::shared_ptr<FakeApp> app() const { return m_app; }
    const std::vector<Registration>& registrations() const { return m_registrations; }

  private:
    Options m_options;
    std::shared_ptr<FakeApp> m_app;
    std::vector<Registration> m_registrations;
};

}  // namespace window_shell::fake
