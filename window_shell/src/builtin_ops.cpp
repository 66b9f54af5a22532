// The shell's built-in operations, reached by pages through `invoke("plugin:<area>|<op>")`
// once the permission grant allowed them.
#include <algorithm>
#include <functional>

#include "window_shell/app_core.hpp"

namespace window_shell {
namespace {

// These overloads give the JSON shape of each reply type; answer<T> picks one by the result's
// type.
json to_json(const PhysicalSize& size) {
    return {{"width", size.width}, {"height", size.height}};
}
json to_json(const PhysicalPosition& pos) {
    return {{"x", pos.x}, {"y", pos.y}};
}
json to_json(const Rect& area) {
    return {{"position", to_json(PhysicalPosition{area.x, area.y})},
            {"size", to_json(PhysicalSize{area.width, area.height})}};
}
// The bounds are split into top-level position and size fields, beside the work area, which stays
// a nested position/size object.
json to_json(const Monitor& m) {
    json bounds = to_json(m.bounds);
    return {{"name", m.name},
            {"position", bounds["position"]},
            {"size", bounds["size"]},
            {"workArea", to_json(m.work_area)},
            {"scaleFactor", m.scale_factor}};
}
// An absent monitor becomes JSON null.
json to_json(const std::optional<Monitor>& m) {
    return m ? to_json(*m) : json(nullptr);
}
json to_json(bool value) {
    return value;
}
json to_json(double value) {
    return value;
}
json to_json(const std::string& value) {
    return value;
}
json to_json(const std::vector<Monitor>& list) {
    json out = json::array();
    for (const auto& m : list) out.push_back(to_json(m));
    return out;
}

// A failed result keeps its error; a successful one goes through the to_json overload for T.
template <class T>
CommandResult answer(Result<T> value) {
    if (!value) return failure(value.error());
    return to_json(*value);
}
// Operations that return no value answer null.
CommandResult answer(Result<void> value) {
    if (!value) return failure(value.error());
    return json(nullptr);
}

using WindowOp = std::function<CommandResult(Window&, const CommandArgs&)>;

// Built once on first call and then shared; each key is an operation name whose entry turns a
// window call into a reply.
const std::unordered_map<std::string_view, WindowOp>& window_ops() {
    static const std::unordered_map<std::string_view, WindowOp> table{
        {ops::window_current_monitor,
         [](Window& w, const CommandArgs&) { return answer(w.current_monitor()); }},
        {ops::window_primary_monitor,
         [](Window& w, const CommandArgs&) { return answer(w.primary_monitor()); }},
        {ops::window_monitor_from_point,
         [](Window& w, const CommandArgs& args) -> CommandResult {
             auto x = args.required_number("x");
             if (!x) return failure(x.error());
             auto y = args.required_number("y");
             if (!y) return failure(y.error());
             auto monitors = w.available_monitors();
             if (!monitors) return failure(monitors.error());
             // The bounds are half-open. For a monitor at x 0 with width 1920, x 1919.5 is inside
             // and x 1920 is not, so a point on a shared edge belongs to only one monitor. A point
             // on no monitor answers null.
             for (const Monitor& m : *monitors) {
                 const double left = m.bounds.x;
                 const double top = m.bounds.y;
                 if (*x >= left && *x < left + m.bounds.width && *y >= top &&
                     *y < top + m.bounds.height) {
                     return to_json(m);
                 }
             }
             return json(nullptr);
         }},
        {ops::window_available_monitors,
         [](Window& w, const CommandArgs&) { return answer(w.available_monitors()); }},
        {ops::window_inner_position,
         [](Window& w, const CommandArgs&) { return answer(w.inner_position()); }},
        {ops::window_outer_position,
         [](Window& w, const CommandArgs&) { return answer(w.outer_position()); }},
        {ops::window_inner_size,
         [](Window& w, const CommandArgs&) { return answer(w.inner_size()); }},
        {ops::window_outer_size,
         [](Window& w, const CommandArgs&) { return answer(w.outer_size()); }},
        {ops::window_scale_factor,
         [](Window& w, const CommandArgs&) { return answer(w.scale_factor()); }},
        {ops::window_title, [](Window& w, const CommandArgs&) { return answer(w.title()); }},
        {ops::window_is_fullscreen,
         [](Window& w, const CommandArgs&) { return answer(w.is_fullscreen()); }},
        {ops::window_is_maximized,
         [](Window& w, const CommandArgs&) { return answer(w.is_maximized()); }},
        {ops::window_is_minimized,
         [](Window& w, const CommandArgs&) { return answer(w.is_minimized()); }},
        {ops::window_is_visible,
         [](Window& w, const CommandArgs&) { return answer(w.is_visible()); }},
        {ops::window_is_focused,
         [](Window& w, const CommandArgs&) { return answer(w.is_focused()); }},
        {ops::window_is_decorated,
         [](Window& w, const CommandArgs&) { return answer(w.is_decorated()); }},
        {ops::window_is_resizable,
         [](Window& w, const CommandArgs&) { return answer(w.is_resizable()); }},
        {ops::window_show, [](Window& w, const CommandArgs&) { return answer(w.show()); }},
        {ops::window_hide, [](Window& w, const CommandArgs&) { return answer(w.hide()); }},
        {ops::window_minimize, [](Window& w, const CommandArgs&) { return answer(w.minimize()); }},
        {ops::window_unminimize,
         [](Window& w, const CommandArgs&) { return answer(w.unminimize()); }},
        {ops::window_set_focus,
         [](Window& w, const CommandArgs&) { return answer(w.set_focus()); }},
        {ops::window_center, [](Window& w, const CommandArgs&) { return answer(w.center()); }},
        {ops::window_close, [](Window& w, const CommandArgs&) { return answer(w.close()); }},
        {ops::window_start_dragging,
         [](Window& w, const CommandArgs&) { return answer(w.start_dragging()); }},
        {ops::window_maximize, [](Window& w, const CommandArgs&) { return answer(w.maximize()); }},
        {ops::window_unmaximize,
         [](Window& w, const CommandArgs&) { return answer(w.unmaximize()); }},
        {ops::window_toggle_maximize,
         [](Window& w, const CommandArgs&) -> CommandResult {
             // Reads the current state first; if that read fails, the command ends before anything
             // changes.
             auto maximized = w.is_maximized();
             if (!maximized) return failure(maximized.error());
             return answer(*maximized ? w.unmaximize() : w.maximize());
         }},
        {ops::window_set_size,
         [](Window& w, const CommandArgs& args) -> CommandResult {
             auto width = args.required_int64("width");
             if (!width) return failure(width.error());
             auto height = args.required_int64("height");
             if (!height) return failure(height.error());
             // Both sides must be between 1 and 100000, which also keeps the casts to 32-bit
             // unsigned exact; a size of 0 by 600 is refused.
             if (*width < 1 || *height < 1 || *width > 100000 || *height > 100000) {
                 return failure("invalid window size " + std::to_string(*width) + "x" +
                                std::to_string(*height));
             }
             return answer(w.set_size(
                 {static_cast<std::uint32_t>(*width), static_cast<std::uint32_t>(*height)}));
         }},
        {ops::window_set_title,
         [](Window& w, const CommandArgs& args) -> CommandResult {
             auto title = args.required_string("title");
             if (!title) return failure(title.error());
             return answer(w.set_title(*title));
         }},
        {ops::window_set_decorations,
         [](Window& w, const CommandArgs& args) -> CommandResult {
             // The key is "decorations", not "decorated".
             auto decorated = args.required_bool("decorations");
             if (!decorated) return failure(decorated.error());
             return answer(w.set_decorations(*decorated));
         }},
    };
    return table;
}

}  // namespace

// Answers plugin operations after invoke has checked the grant. App facts come from the context's
// identity, and event operations go to pages or native listeners. Shell open is limited by the
// plugin flag and by the open scope. The remaining names act on a window, which by default is the
// caller's own.
CommandResult AppCore::invoke_builtin(std::string_view label, const std::string& name,
                                      const CommandArgs& args) {
    const AppIdentity& id = m_context.identity;
    if (name == ops::app_name) return json(id.product_name);
    if (name == ops::app_version) return json(id.version);
    if (name == ops::app_identifier) return json(id.identifier);
    // Bundle type always answers null.
    if (name == ops::app_bundle_type) return json(nullptr);
    if (name == ops::app_shell_version) return json(WINDOW_SHELL_VERSION);
    if (name == ops::deep_link_get_current) {
        auto urls = deep_link_current();
        return urls ? json(*urls) : json(nullptr);
    }
    if (name == ops::event_listen || name == ops::event_unlisten ||
        name == ops::app_register_listener || name == ops::app_remove_listener) {
        // Page listeners live in the bridge itself; these only acknowledge.
        return json(nullptr);
    }
    if (name == ops::event_emit || name == ops::event_emit_to) {
        auto event = args.required_string("event");
        if (!event) return failure(event.error());
        // A missing payload is sent as null.
        const json payload = args.raw().value("payload", json(nullptr));
        // Plain emit reaches pages and native listeners alike.
        if (name == ops::event_emit) return answer(emit(*event, payload));
        // The target is a window label, or an object naming one ({kind, label}). Only that
        // window's page hears the event; native listeners are not a window.
        auto target = args.required_any("target");
        if (!target) return failure(target.error());
        // For {"kind": "WebviewWindow", "label": "settings"} the label is "settings", and a bare
        // "settings" is used as it is. A number, null or empty string is refused.
        const json* target_label =
            target->is_object() && target->contains("label") ? &(*target)["label"] : &*target;
        if (!target_label->is_string() || target_label->get<std::string>().empty()) {
            return failure("invalid args `target` for command " + name +
                           ": expected a window label or an object with a label");
        }
        deliver_to_pages(*event, payload, target_label->get<std::string>());
        return json(nullptr);
    }
    if (name == ops::shell_open) {
        // When the shell-open plugin was not registered, the command reports as not found rather
        // than as denied.
        if (!m_spec.shell_open) return failure(command_not_found(name));
        auto address = args.required_string("path");
        if (!address) return failure(address.error());
        // The scope is checked before anything opens, so an address outside the scope never
        // reaches open_with_system.
        if (!open_scope_allows(m_context.open_scope, *address)) {
            return failure("address not allowed by the open scope: " + *address);
        }
        return answer(open_with_system(*address));
    }
    // Lists the label of each window that all_windows returns.
    if (name == ops::window_get_all) {
        json labels = json::array();
        for (const auto& w : all_windows()) labels.push_back(w->label());
        return labels;
    }
    // The caller's own window is the default target; an explicit "label" argument, which must be a
    // string, replaces it.
    std::string target(label);
    if (args.raw().contains("label")) {
        auto given = args.required_string("label");
        if (!given) return failure(given.error());
        target = *given;
    }
    // Fixed properties of a window: its definition answers them.
    const auto config = std::find_if(m_context.windows.begin(), m_context.windows.end(),
                                     [&](const WindowConfig& c) { return c.label == target; });
    // These properties come from the window's definition without touching the window itself.
    // is_enabled always answers true, and any theme other than dark reads as light.
    if (config != m_context.windows.end()) {
        if (name == ops::window_is_always_on_top) return json(config->always_on_top);
        if (name == ops::window_is_closable) return json(config->closable);
        if (name == ops::window_is_maximizable) return json(config->maximizable);
        if (name == ops::window_is_minimizable) return json(config->minimizable);
        if (name == ops::window_is_enabled) return json(true);
        if (name == ops::window_theme) {
            return json(config->theme == WindowTheme::dark ? "dark" : "light");
        }
    }
    // A known window operation on a label with no window fails with "window not found"; any name
    // left that is not a window operation reports as not found.
    if (auto op = window_ops().find(name); op != window_ops().end()) {
        auto w = get_window(target);
        if (!w) return failure("window not found: " + target);
        return op->second(*w, args);
    }
    return failure(command_not_found(name));
}

}  // namespace window_shell
