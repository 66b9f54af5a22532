/*
 * Implements an in-memory window and app for tests. FakeWindow keeps its state in a public struct,
 * logs every query and update as a text line in `calls`, and fails any call whose name is listed
 * in `failing`. FakeApp keeps its windows, a main-thread work queue, emitted events and opened
 * addresses behind one mutex. Backend::run builds the app, adds configured windows, runs setup and
 * drains the queue once. Events arrive only through fire or request_close, and queued work runs
 * only through pump.
 */
#include <cmath>

#include "window_shell/fake.hpp"

namespace window_shell::fake {

Monitor default_monitor() {
    return Monitor{"fake-0", Rect{0, 0, 1920, 1080}, Rect{0, 27, 1920, 1053}, 1.0};
}

FakeWindow::FakeWindow(std::string label, WindowKind kind)
    : m_label(std::move(label)), m_kind(kind) {}

// A failing call is still logged before its error returns, so tests see the attempt, as with
// set_outer_position in the window-fit failure test.
Result<void> FakeWindow::record(std::string name, std::string detail) {
    const bool fails = failing.contains(name);
    calls.push_back(detail.empty() ? name : name + " " + detail);
    if (fails) return failure("fake failure of " + name);
    return success();
}

// On a failing record the error is rewrapped in the query's own result type, and the state value
// is never returned.
#define FAKE_QUERY(name, expr)       \
    if (auto r = record(name); !r) { \
        return failure(r.error());   \
    }                                \
    return expr

Result<bool> FakeWindow::is_maximized() {
    FAKE_QUERY("is_maximized", state.maximized);
}
Result<bool> FakeWindow::is_fullscreen() {
    FAKE_QUERY("is_fullscreen", state.fullscreen);
}
Result<std::optional<Monitor>> FakeWindow::current_monitor() {
    FAKE_QUERY("current_monitor", state.current);
}
Result<std::optional<Monitor>> FakeWindow::primary_monitor() {
    FAKE_QUERY("primary_monitor", state.primary);
}
Result<PhysicalSize> FakeWindow::inner_size() {
    FAKE_QUERY("inner_size", state.inner);
}
Result<PhysicalSize> FakeWindow::outer_size() {
    // Outer size is always derived from inner plus frame, so it follows set_size. While
    // frame_known is false, outer equals inner.
    const PhysicalSize frame = state.frame_known ? state.frame : PhysicalSize{};
    FAKE_QUERY("outer_size",
               (PhysicalSize{state.inner.width + frame.width, state.inner.height + frame.height}));
}
Result<std::string> FakeWindow::title() {
    FAKE_QUERY("title", state.title);
}
Result<bool> FakeWindow::is_minimized() {
    FAKE_QUERY("is_minimized", state.minimized);
}
Result<bool> FakeWindow::is_visible() {
    FAKE_QUERY("is_visible", state.visible);
}
#undef FAKE_QUERY

namespace {
std::string size_text(PhysicalSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}
}  // namespace

// Each setter changes state only when record succeeds. A failing update is logged, but the state
// stays as it was.
Result<void> FakeWindow::set_min_size(PhysicalSize size) {
    auto r = record("set_min_size", size_text(size));
    if (r) state.min_size = size;
    return r;
}
Result<void> FakeWindow::set_size(PhysicalSize size) {
    auto r = record("set_size", size_text(size));
    if (r) state.inner = size;
    return r;
}
Result<void> FakeWindow::set_outer_position(PhysicalPosition position) {
    auto r =
        record("set_outer_position", std::to_string(position.x) + "," + std::to_string(position.y));
    if (r) state.position = position;
    return r;
}
Result<void> FakeWindow::show() {
    auto r = record("show");
    if (r) state.visible = true;
    return r;
}
Result<void> FakeWindow::hide() {
    auto r = record("hide");
    if (r) state.visible = false;
    return r;
}
Result<void> FakeWindow::unminimize() {
    auto r = record("unminimize");
    if (r) state.minimized = false;
    return r;
}
Result<void> FakeWindow::minimize() {
    auto r = record("minimize");
    if (r) state.minimized = true;
    return r;
}
Result<void> FakeWindow::maximize() {
    auto r = record("maximize");
    if (r) state.maximized = true;
    return r;
}
Result<void> FakeWindow::unmaximize() {
    auto r = record("unmaximize");
    if (r) state.maximized = false;
    return r;
}
Result<void> FakeWindow::set_focus() {
    auto r = record("set_focus");
    if (r) state.focused = true;
    return r;
}
Result<void> FakeWindow::set_title(const std::string& title) {
    auto r = record("set_title", title);
    if (r) state.title = title;
    return r;
}

Result<void> FakeWindow::close() {
    auto r = record("close");
    if (r) state.closed = true;
    return r;
}

bool FakeWindow::request_close() {
    // Handlers see close_requested first. The window is marked closed only if
    // close_request_allowed then answers true.
    fire(WindowEvent{WindowEventKind::close_requested, {}, {}, 1.0});
    if (!close_request_allowed()) return false;
    // This line lacks the set_ prefix, so the window-fit tests' updates() filter drops it.
    calls.emplace_back("closed by request");
    state.closed = true;
    return true;
}

SubscriptionId FakeWindow::on_window_event(WindowEventHandler handler) {
    const SubscriptionId id = m_next_handler++;
    m_handlers.emplace(id, std::move(handler));
    return id;
}

void FakeWindow::remove_window_event_handler(SubscriptionId id) {
    m_handlers.erase(id);
}

void FakeWindow::fire(const WindowEvent& event) {
    // Handlers removed during this loop still get this event, and handlers added during it do not.
    auto handlers = m_handlers;  // a handler may subscribe or unsubscribe
    for (auto& [id, handler] : handlers) handler(event);
}

FakeApp::FakeApp(AppSpec spec, const Context& ctx, std::vector<std::string> start_args)
    : AppCore(std::move(spec), ctx, std::move(start_args)) {}

// The FakeWindow is returned through its base pointer. Null means no label matched, and with
// duplicate labels the first added wins.
std::shared_ptr<Window> FakeApp::get_window(std::string_view label) {
    return fake_window_by_label(label);
}

std::shared_ptr<FakeWindow> FakeApp::fake_window_by_label(std::string_view label) {
    std::lock_guard lock(m_mutex);
    for (const auto& w : m_windows) {
        if (w->label() == label) return w;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Window>> FakeApp::all_windows() {
    std::lock_guard lock(m_mutex);
    return {m_windows.begin(), m_windows.end()};
}

std::shared_ptr<FakeWindow> FakeApp::add_window(const WindowConfig& config, WindowKind kind) {
    auto w = std::make_shared<FakeWindow>(config.label, kind);
    w->state.title = config.title;
    w->state.visible = config.visible;
    // Configured sizes are rounded to the nearest pixel, so 800.6 becomes 801.
    w->state.inner = {static_cast<std::uint32_t>(std::lround(config.width)),
                      static_cast<std::uint32_t>(std::lround(config.height))};
    std::lock_guard lock(m_mutex);
    m_windows.push_back(w);
    return w;
}

void FakeApp::run_on_main(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    // Only queued here; nothing runs until pump.
    m_queue.push_back(std::move(work));
}

// Takes one item at a time and runs it with the lock released. Work can therefore queue more work,
// which the same pump call also runs, or call other FakeApp methods that lock.
void FakeApp::pump() {
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty()) return;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        work();
    }
}

CommandResult FakeApp::invoke_from_page(std::string_view label, std::string_view origin,
                                        const std::string& name, const json& args) {
    // The origin is checked before the command is looked up, so a refused origin never reaches
    // invoke.
    if (!is_trusted_origin(origin)) {
        return failure("invocation refused: origin " + std::string(origin) +
                       " may not call the host");
    }
    return invoke(label, name, args);
}

void FakeApp::deliver_to_pages(std::string_view event, const json& payload,
                               std::string_view target_label) {
    std::lock_guard lock(m_mutex);
    // Recorded in order for emitted() to return; nothing is delivered to any page.
    m_emitted.push_back({std::string(event), payload, std::string(target_label)});
}

Result<void> FakeApp::open_with_system(const std::string& address) {
    std::lock_guard lock(m_mutex);
    m_opened.push_back(address);
    return success();
}

std::vector<FakeApp::EmittedEvent> FakeApp::emitted() const {
    std::lock_guard lock(m_mutex);
    return m_emitted;
}

std::vector<std::string> FakeApp::opened() const {
    std::lock_guard lock(m_mutex);
    return m_opened;
}

Backend::Backend(Options opts) : m_options(std::move(opts)) {}

Result<int> Backend::run(AppSpec spec, const Context& ctx) {
    // Copied before `spec` is moved into the app.
    m_registrations = spec.registrations;
    m_app = std::make_shared<FakeApp>(std::move(spec), ctx, m_options.start_args);
    if (m_options.create_windows) {
        for (const auto& config : ctx.windows) {
            // Only the window labelled "main" takes the configured kind; every other window is a
            // webview.
            m_app->add_window(config,
                              config.label == "main" ? m_options.main_kind : WindowKind::webview);
        }
    }
    // Runs after the windows exist and before setup, so a test can adjust them first.
    if (m_options.before_setup) m_options.before_setup(*m_app);
    if (auto setup = m_app->run_setup(); !setup) return failure("setup failed: " + setup.error());
    // Queued work is run once, then run returns 0; work queued after this runs only on a later
    // pump call.
    m_app->pump();
    return 0;
}

}  // namespace window_shell::fake
