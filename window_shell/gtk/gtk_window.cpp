#include "gtk_window.hpp"

#include <cmath>

namespace window_shell::gtk {

namespace {

std::uint32_t to_physical(int logical, int scale) {
    return static_cast<std::uint32_t>(std::max(0, logical) * scale);
}

int to_logical(std::uint32_t physical, int scale) {
    return static_cast<int>((physical + static_cast<std::uint32_t>(scale) - 1) /
                            static_cast<std::uint32_t>(scale));
}

rect physical_rect(const GdkRectangle& r, int scale) {
    return rect{r.x * scale, r.y * scale, to_physical(r.width, scale),
                to_physical(r.height, scale)};
}

monitor describe(GdkMonitor* m) {
    const int scale = std::max(1, gdk_monitor_get_scale_factor(m));
    GdkRectangle geometry{};
    GdkRectangle work_area{};
    gdk_monitor_get_geometry(m, &geometry);
    gdk_monitor_get_workarea(m, &work_area);
    const char* model = gdk_monitor_get_model(m);
    return monitor{model != nullptr ? model : "", physical_rect(geometry, scale),
                   physical_rect(work_area, scale), static_cast<double>(scale)};
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* w = static_cast<gtk_shell_window*>(self);
    w->deliver(window_event{window_event_kind::resized, {event->x, event->y},
                            {static_cast<std::uint32_t>(event->width),
                             static_cast<std::uint32_t>(event->height)},
                            1.0});
    return FALSE;
}

void on_scale_factor(GObject*, GParamSpec*, gpointer self) {
    auto* w = static_cast<gtk_shell_window*>(self);
    auto factor = w->scale_factor();
    w->deliver(window_event{window_event_kind::scale_factor_changed, {}, {},
                            factor ? *factor : 1.0});
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<gtk_shell_window*>(self)->deliver(window_event{window_event_kind::focused, {}, {}, 1.0});
    return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<gtk_shell_window*>(self)->deliver(window_event{window_event_kind::unfocused, {}, {}, 1.0});
    return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<gtk_shell_window*>(self)->deliver(window_event{window_event_kind::close_requested, {}, {}, 1.0});
    return FALSE;  // let it close
}

}  // namespace

gtk_shell_window::gtk_shell_window(std::string label, GtkWindow* native, WebKitWebView* view)
    : m_label(std::move(label)), m_window(native), m_view(view) {
    m_signals.push_back(g_signal_connect(m_window, "configure-event", G_CALLBACK(on_configure), this));
    m_signals.push_back(g_signal_connect(m_window, "notify::scale-factor", G_CALLBACK(on_scale_factor), this));
    m_signals.push_back(g_signal_connect(m_window, "focus-in-event", G_CALLBACK(on_focus_in), this));
    m_signals.push_back(g_signal_connect(m_window, "focus-out-event", G_CALLBACK(on_focus_out), this));
    m_signals.push_back(g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this));
}

gtk_shell_window::~gtk_shell_window() {
    if (m_window != nullptr) {
        for (gulong id : m_signals) g_signal_handler_disconnect(m_window, id);
    }
}

void gtk_shell_window::forget_native() {
    deliver(window_event{window_event_kind::destroyed, {}, {}, 1.0});
    m_window = nullptr;
    m_view = nullptr;
}

void gtk_shell_window::deliver(const window_event& event) {
    window_event e = event;
    if (e.kind == window_event_kind::resized) {
        // GTK reports position and size together; split them into what changed, in
        // physical pixels.
        const int s = scale();
        const physical_position position{e.position.x * s, e.position.y * s};
        const physical_size size{e.size.width * static_cast<std::uint32_t>(s),
                                 e.size.height * static_cast<std::uint32_t>(s)};
        const bool moved = position != m_last_position;
        const bool resized = size != m_last_size;
        m_last_position = position;
        m_last_size = size;
        if (moved) deliver(window_event{window_event_kind::moved, position, size, 1.0});
        if (!resized) return;
        e.position = position;
        e.size = size;
    }
    auto handlers = m_handlers;  // a handler may subscribe or unsubscribe
    for (auto& [id, handler] : handlers) handler(e);
}

result<GtkWindow*> gtk_shell_window::alive() const {
    if (m_window == nullptr) return fail("window " + m_label + " has been destroyed");
    return m_window;
}

int gtk_shell_window::scale() const {
    return m_window != nullptr ? std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_window)))
                               : 1;
}

GdkWindowState gtk_shell_window::gdk_state() const {
    GdkWindow* gdk = m_window != nullptr ? gtk_widget_get_window(GTK_WIDGET(m_window)) : nullptr;
    return gdk != nullptr ? gdk_window_get_state(gdk) : GdkWindowState{};
}

result<bool> gtk_shell_window::is_maximized() {
    auto w = alive();
    if (!w) return fail(w.error());
    return gtk_window_is_maximized(*w) != FALSE;
}

result<bool> gtk_shell_window::is_fullscreen() {
    auto w = alive();
    if (!w) return fail(w.error());
    return (gdk_state() & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

result<bool> gtk_shell_window::is_minimized() {
    auto w = alive();
    if (!w) return fail(w.error());
    return (gdk_state() & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

result<std::optional<monitor>> gtk_shell_window::current_monitor() {
    auto w = alive();
    if (!w) return fail(w.error());
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(*w));
    if (gdk == nullptr) return std::optional<monitor>{};
    GdkMonitor* m = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(*w)), gdk);
    if (m == nullptr) return std::optional<monitor>{};
    return std::optional<monitor>(describe(m));
}

result<std::optional<monitor>> gtk_shell_window::primary_monitor() {
    auto w = alive();
    if (!w) return fail(w.error());
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(*w));
    GdkMonitor* m = gdk_display_get_primary_monitor(display);
    // X servers without RandR primaries report none; the first monitor stands in.
    if (m == nullptr && gdk_display_get_n_monitors(display) > 0) {
        m = gdk_display_get_monitor(display, 0);
    }
    if (m == nullptr) return std::optional<monitor>{};
    return std::optional<monitor>(describe(m));
}

result<std::vector<monitor>> gtk_shell_window::available_monitors() {
    auto w = alive();
    if (!w) return fail(w.error());
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(*w));
    std::vector<monitor> out;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        out.push_back(describe(gdk_display_get_monitor(display, i)));
    }
    return out;
}

result<physical_size> gtk_shell_window::inner_size() {
    auto w = alive();
    if (!w) return fail(w.error());
    int width = 0;
    int height = 0;
    gtk_window_get_size(*w, &width, &height);
    return physical_size{to_physical(width, scale()), to_physical(height, scale())};
}

result<physical_size> gtk_shell_window::outer_size() {
    auto w = alive();
    if (!w) return fail(w.error());
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(*w));
    if (gdk == nullptr || !gtk_widget_get_visible(GTK_WIDGET(*w))) {
        // Not on screen yet: no frame is known, so the frame adds nothing.
        return inner_size();
    }
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    auto inner = inner_size();
    if (!inner) return inner;
    return physical_size{std::max(inner->width, to_physical(frame.width, scale())),
                         std::max(inner->height, to_physical(frame.height, scale()))};
}

result<physical_position> gtk_shell_window::outer_position() {
    auto w = alive();
    if (!w) return fail(w.error());
    int x = 0;
    int y = 0;
    gtk_window_get_position(*w, &x, &y);
    return physical_position{x * scale(), y * scale()};
}

result<physical_position> gtk_shell_window::inner_position() {
    auto w = alive();
    if (!w) return fail(w.error());
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(*w));
    if (gdk == nullptr) return outer_position();
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    return physical_position{x * scale(), y * scale()};
}

result<double> gtk_shell_window::scale_factor() {
    auto w = alive();
    if (!w) return fail(w.error());
    return static_cast<double>(scale());
}

result<void> gtk_shell_window::set_min_size(physical_size size) {
    auto w = alive();
    if (!w) return fail(w.error());
    GdkGeometry hints{};
    hints.min_width = to_logical(size.width, scale());
    hints.min_height = to_logical(size.height, scale());
    gtk_window_set_geometry_hints(*w, nullptr, &hints, GDK_HINT_MIN_SIZE);
    return success();
}

result<void> gtk_shell_window::set_size(physical_size size) {
    auto w = alive();
    if (!w) return fail(w.error());
    if (size.width == 0 || size.height == 0) return fail("a window cannot be 0 pixels wide or high");
    gtk_window_resize(*w, to_logical(size.width, scale()), to_logical(size.height, scale()));
    return success();
}

result<void> gtk_shell_window::set_outer_position(physical_position position) {
    auto w = alive();
    if (!w) return fail(w.error());
    gtk_window_move(*w, position.x / scale(), position.y / scale());
    return success();
}

result<void> gtk_shell_window::show() {
    auto w = alive();
    if (!w) return fail(w.error());
    gtk_widget_show(GTK_WIDGET(*w));
    return success();
}

result<void> gtk_shell_window::hide() {
    auto w = alive();
    if (!w) return fail(w.error());
    gtk_widget_hide(GTK_WIDGET(*w));
    return success();
}

result<void> gtk_shell_window::unminimize() {
    auto w = alive();
    if (!w) return fail(w.error());
    gtk_window_deiconify(*w);
    return success();
}

result<void> gtk_shell_window::minimize() {
    auto w = alive();
    if (!w) return fail(w.error());
    gtk_window_iconify(*w);
    return success();
}

result<void> gtk_shell_window::maximize() {
    auto w = alive();
    if (!w) return fail(w.error());
    gtk_window_maximize(*w);
    return success();
}

result<void> gtk_shell_window::unmaximize() {
    auto w = alive();
    if (!w) return fail(w.error());
    gtk_window_unmaximize(*w);
    return success();
}

result<void> gtk_shell_window::set_focus() {
    auto w = alive();
    if (!w) return fail(w.error());
    gtk_window_present(*w);
    return success();
}

result<void> gtk_shell_window::center() {
    auto m = current_monitor();
    if (!m) return fail(m.error());
    auto area = *m ? std::optional<monitor>(*m) : std::optional<monitor>();
    if (!area) {
        auto primary = primary_monitor();
        if (!primary) return fail(primary.error());
        area = *primary;
    }
    if (!area) return success();
    auto outer = outer_size();
    if (!outer) return fail(outer.error());
    const auto& wa = area->work_area;
    return set_outer_position(
        {wa.x + (static_cast<std::int32_t>(wa.width) - static_cast<std::int32_t>(outer->width)) / 2,
         wa.y + (static_cast<std::int32_t>(wa.height) - static_cast<std::int32_t>(outer->height)) / 2});
}

result<void> gtk_shell_window::close() {
    auto w = alive();
    if (!w) return fail(w.error());
    gtk_window_close(*w);
    return success();
}

result<std::string> gtk_shell_window::title() {
    auto w = alive();
    if (!w) return fail(w.error());
    const char* text = gtk_window_get_title(*w);
    return std::string(text != nullptr ? text : "");
}

result<void> gtk_shell_window::set_title(const std::string& text) {
    auto w = alive();
    if (!w) return fail(w.error());
    gtk_window_set_title(*w, text.c_str());
    return success();
}

result<bool> gtk_shell_window::is_visible() {
    auto w = alive();
    if (!w) return fail(w.error());
    return gtk_widget_get_visible(GTK_WIDGET(*w)) != FALSE;
}

result<bool> gtk_shell_window::is_focused() {
    auto w = alive();
    if (!w) return fail(w.error());
    return gtk_window_is_active(*w) != FALSE;
}

result<bool> gtk_shell_window::is_decorated() {
    auto w = alive();
    if (!w) return fail(w.error());
    return gtk_window_get_decorated(*w) != FALSE;
}

result<bool> gtk_shell_window::is_resizable() {
    auto w = alive();
    if (!w) return fail(w.error());
    return gtk_window_get_resizable(*w) != FALSE;
}

result<void> gtk_shell_window::set_decorations(bool decorated) {
    auto w = alive();
    if (!w) return fail(w.error());
    gtk_window_set_decorated(*w, decorated ? TRUE : FALSE);
    return success();
}

result<void> gtk_shell_window::start_dragging() {
    auto w = alive();
    if (!w) return fail(w.error());
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(*w));
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return fail("no pointer to drag the window with");
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(*w, 1, x, y, GDK_CURRENT_TIME);
    return success();
}

subscription_id gtk_shell_window::on_window_event(window_event_handler handler) {
    const subscription_id id = m_next_handler++;
    m_handlers.emplace(id, std::move(handler));
    return id;
}

void gtk_shell_window::remove_window_event_handler(subscription_id id) { m_handlers.erase(id); }

}  // namespace window_shell::gtk
