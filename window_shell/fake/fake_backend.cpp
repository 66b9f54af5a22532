#include <cmath>

#include "window_shell/fake.hpp"

namespace window_shell::fake {

monitor default_monitor() {
    return monitor{"fake-0", rect{0, 0, 1920, 1080}, rect{0, 27, 1920, 1053}, 1.0};
}

fake_window::fake_window(std::string label, window_kind kind)
    : m_label(std::move(label)), m_kind(kind) {}

result<void> fake_window::record(std::string name, std::string detail) {
    const bool fails = failing.contains(name);
    calls.push_back(detail.empty() ? name : name + " " + detail);
    if (fails) return fail("fake failure of " + name);
    return success();
}

#define FAKE_QUERY(name, expr)           \
    if (auto r = record(name); !r) {     \
        return fail(r.error());          \
    }                                    \
    return expr

result<bool> fake_window::is_maximized() { FAKE_QUERY("is_maximized", state.maximized); }
result<bool> fake_window::is_fullscreen() { FAKE_QUERY("is_fullscreen", state.fullscreen); }
result<std::optional<monitor>> fake_window::current_monitor() {
    FAKE_QUERY("current_monitor", state.current);
}
result<std::optional<monitor>> fake_window::primary_monitor() {
    FAKE_QUERY("primary_monitor", state.primary);
}
result<physical_size> fake_window::inner_size() { FAKE_QUERY("inner_size", state.inner); }
result<physical_size> fake_window::outer_size() {
    FAKE_QUERY("outer_size", (physical_size{state.inner.width + state.frame.width,
                                            state.inner.height + state.frame.height}));
}
result<std::string> fake_window::title() { FAKE_QUERY("title", state.title); }
result<bool> fake_window::is_minimized() { FAKE_QUERY("is_minimized", state.minimized); }
result<bool> fake_window::is_visible() { FAKE_QUERY("is_visible", state.visible); }
#undef FAKE_QUERY

namespace {
std::string size_text(physical_size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}
}  // namespace

result<void> fake_window::set_min_size(physical_size size) {
    auto r = record("set_min_size", size_text(size));
    if (r) state.min_size = size;
    return r;
}
result<void> fake_window::set_size(physical_size size) {
    auto r = record("set_size", size_text(size));
    if (r) state.inner = size;
    return r;
}
result<void> fake_window::set_outer_position(physical_position position) {
    auto r = record("set_outer_position",
                    std::to_string(position.x) + "," + std::to_string(position.y));
    if (r) state.position = position;
    return r;
}
result<void> fake_window::show() {
    auto r = record("show");
    if (r) state.visible = true;
    return r;
}
result<void> fake_window::hide() {
    auto r = record("hide");
    if (r) state.visible = false;
    return r;
}
result<void> fake_window::unminimize() {
    auto r = record("unminimize");
    if (r) state.minimized = false;
    return r;
}
result<void> fake_window::minimize() {
    auto r = record("minimize");
    if (r) state.minimized = true;
    return r;
}
result<void> fake_window::maximize() {
    auto r = record("maximize");
    if (r) state.maximized = true;
    return r;
}
result<void> fake_window::unmaximize() {
    auto r = record("unmaximize");
    if (r) state.maximized = false;
    return r;
}
result<void> fake_window::set_focus() {
    auto r = record("set_focus");
    if (r) state.focused = true;
    return r;
}
result<void> fake_window::set_title(const std::string& title) {
    auto r = record("set_title", title);
    if (r) state.title = title;
    return r;
}

subscription_id fake_window::on_window_event(window_event_handler handler) {
    const subscription_id id = m_next_handler++;
    m_handlers.emplace(id, std::move(handler));
    return id;
}

void fake_window::remove_window_event_handler(subscription_id id) { m_handlers.erase(id); }

void fake_window::fire(const window_event& event) {
    auto handlers = m_handlers;  // a handler may subscribe or unsubscribe
    for (auto& [id, handler] : handlers) handler(event);
}

fake_app::fake_app(app_spec spec, const context& ctx, std::vector<std::string> start_args)
    : app_core(std::move(spec), ctx, std::move(start_args)) {}

std::shared_ptr<window> fake_app::get_window(std::string_view label) {
    return fake_window_by_label(label);
}

std::shared_ptr<fake_window> fake_app::fake_window_by_label(std::string_view label) {
    std::lock_guard lock(m_mutex);
    for (const auto& w : m_windows) {
        if (w->label() == label) return w;
    }
    return nullptr;
}

std::vector<std::shared_ptr<window>> fake_app::all_windows() {
    std::lock_guard lock(m_mutex);
    return {m_windows.begin(), m_windows.end()};
}

std::shared_ptr<fake_window> fake_app::add_window(const window_config& config, window_kind kind) {
    auto w = std::make_shared<fake_window>(config.label, kind);
    w->state.title = config.title;
    w->state.visible = config.visible;
    w->state.inner = {static_cast<std::uint32_t>(std::lround(config.width)),
                      static_cast<std::uint32_t>(std::lround(config.height))};
    std::lock_guard lock(m_mutex);
    m_windows.push_back(w);
    return w;
}

void fake_app::run_on_main(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(work));
}

void fake_app::pump() {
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

command_result fake_app::invoke_from_page(std::string_view label, std::string_view origin,
                                          const std::string& name, const json& args) {
    if (!is_trusted_origin(origin)) {
        return fail("invocation refused: origin " + std::string(origin) +
                    " may not call the host");
    }
    return invoke(label, name, args);
}

void fake_app::deliver_to_pages(std::string_view event, const json& payload) {
    std::lock_guard lock(m_mutex);
    m_emitted.push_back({std::string(event), payload});
}

result<void> fake_app::open_with_system(const std::string& address) {
    std::lock_guard lock(m_mutex);
    m_opened.push_back(address);
    return success();
}

std::vector<fake_app::emitted_event> fake_app::emitted() const {
    std::lock_guard lock(m_mutex);
    return m_emitted;
}

std::vector<std::string> fake_app::opened() const {
    std::lock_guard lock(m_mutex);
    return m_opened;
}

backend::backend(options opts) : m_options(std::move(opts)) {}

result<int> backend::run(app_spec spec, const context& ctx) {
    m_registrations = spec.registrations;
    m_app = std::make_shared<fake_app>(std::move(spec), ctx, m_options.start_args);
    if (m_options.create_windows) {
        for (const auto& config : ctx.windows) {
            m_app->add_window(config, config.label == "main" ? m_options.main_kind
                                                             : window_kind::webview);
        }
    }
    if (m_options.before_setup) m_options.before_setup(*m_app);
    if (auto setup = m_app->run_setup(); !setup) return fail("setup failed: " + setup.error());
    m_app->pump();
    return 0;
}

}  // namespace window_shell::fake
