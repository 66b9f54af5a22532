#pragma once
// The backend-neutral part of a running application: event listeners, deep links, the state
// registry and the routing of invocations from pages (permission check, built-in operations,
// the host's command table). Backends derive from it and supply the platform pieces.

#include <atomic>
#include <map>
#include <mutex>

#include "window_shell/serial_worker.hpp"
#include "window_shell/shell.hpp"

namespace window_shell {

// The native event that carries URLs opened while running (payload: JSON list of strings).
inline constexpr std::string_view open_url_event = "deep-link://new-url";

class AppCore : public AppHandle {
  public:
    AppCore(AppSpec spec, const Context& ctx, std::vector<std::string> start_args);

    const Context& config() const override { return m_context; }
    Result<void> emit(std::string_view event, const json& payload) override;
    ListenerId listen(std::string event, EventHandler handler) override;
    void unlisten(ListenerId id) override;
    std::optional<std::vector<std::string>> deep_link_current() const override;
    ListenerId on_open_url(EventHandler handler) override;
    StateRegistry& states() override { return *m_spec.states; }

    // Routes one invocation made by a page shown in window `label`, on the calling thread. The
    // caller has already established that the page belongs to a trusted origin.
    CommandResult invoke(std::string_view label, const std::string& name, const json& args);
    // The same from the main loop, answering through `reply` on the main loop: at once, or, for
    // a command of the worker thread, once the worker has run it (see `CommandThread`).
    using ReplyHandler = std::function<void(CommandResult)>;
    void invoke_async(std::string_view label, const std::string& name, const json& args,
                      ReplyHandler reply);

    // A URL of a registered scheme was opened while running (e.g. a navigation to it): the pages
    // and the native listeners receive it.
    void open_urls(std::vector<std::string> urls);
    // A second start handed over its arguments; calls the handler on the main loop. URLs of a
    // registered scheme among them reach the pages as opened URLs too; the native listeners do
    // not receive them, because the handler routes every argument itself.
    void second_launch(std::vector<std::string> args, std::string working_directory);
    // Runs the setup hook once (no hook: success).
    Result<void> run_setup();

    const AppSpec& spec() const { return m_spec; }
    // The app origin, and the development origin when the UI comes from a dev server.
    bool is_trusted_origin(std::string_view origin) const;
    // Whether a URL belongs to one of the deep-link schemes.
    bool is_deep_link(std::string_view url) const;
    bool is_sibling_link(std::string_view url) const;

  protected:
    // Drops the shared state (and whatever threads it owns) while the backend is still whole;
    // backends call it before tearing the application down.
    void release_states() { m_spec.states = std::make_shared<StateRegistry>(); }
    // Lets a running worker command finish and drops the queued ones; backends call it before
    // anything a command's answer would reach goes away.
    void stop_worker() { m_worker.stop(); }

    // Hands the event to every page's listeners; may be called from any thread.
    virtual void deliver_to_pages(std::string_view event, const json& payload) = 0;
    // Opens an address with the system's default handler (scope already checked).
    virtual Result<void> open_with_system(const std::string& address) = 0;
    virtual std::vector<std::shared_ptr<Window>> all_windows() = 0;

  private:
    CommandResult invoke_builtin(std::string_view label, const std::string& name,
                                 const CommandArgs& args);
    void notify_native(const std::string& event, const json& payload);

    AppSpec m_spec;
    const Context m_context;  // a copy: the caller's context need not outlive the app
    std::vector<std::string> m_start_args;
    std::string m_dev_origin;

    std::mutex m_listeners_mutex;
    std::map<ListenerId, std::pair<std::string, EventHandler>> m_listeners;
    std::atomic<ListenerId> m_next_listener{1};
    SerialWorker m_worker;  // last: stopped before anything a running command uses goes away
};

// The origin ("scheme://host[:port]") of an absolute URL; empty when it has none.
std::string origin_of(std::string_view url);

}  // namespace window_shell
