/*
 * Adapts a GtkWindow to the backend-neutral Window interface, converting between GTK's logical
 * units and the physical pixels the interface uses, by the widget's integer scale factor. The
 * constructor connects six GTK signals whose handlers build WindowEvents and pass them to deliver,
 * which splits configure events into moved and resized and fans every event out to the
 * subscribers. Every query and command first calls alive(), so once forget_native clears the
 * native pointer each of them answers a failure naming the window label instead of touching GTK.
 */
#include "gtk_window.hpp"

#include <cmath>

namespace window_shell::gtk {

namespace {

// Clamps negative logical sizes to zero before scaling: width 300 at scale 2 gives 600, width -5
// gives 0.
std::uint32_t to_physical(int logical, int scale) {
    return static_cast<std::uint32_t>(std::max(0, logical) * scale);
}

// Divides rounding up so the logical size never covers fewer physical pixels than asked: 1001 at
// scale 2 gives (1001 + 1) / 2 = 501. The scale must be at least 1.
int to_logical(std::uint32_t physical, int scale) {
    return static_cast<int>((physical + static_cast<std::uint32_t>(scale) - 1) /
                            static_cast<std::uint32_t>(scale));
}

// Positions scale as signed values and sizes go through to_physical; a 1920x1080 rectangle at (0,
// 0) with scale 2 becomes 3840x2160.
Rect physical_rect(const GdkRectangle& r, int scale) {
    return Rect{r.x * scale, r.y * scale, to_physical(r.width, scale),
                to_physical(r.height, scale)};
}

// Scales GDK's logical geometry and work area by the monitor's own factor, floored at 1, rather
// than by the window's.
Monitor describe(GdkMonitor* m) {
    const int scale = std::max(1, gdk_monitor_get_scale_factor(m));
    GdkRectangle geometry{};
    GdkRectangle work_area{};
    gdk_monitor_get_geometry(m, &geometry);
    gdk_monitor_get_workarea(m, &work_area);
    // A monitor without a model string is described with an empty name.
    const char* model = gdk_monitor_get_model(m);
    return Monitor{model != nullptr ? model : "", physical_rect(geometry, scale),
                   physical_rect(work_area, scale), static_cast<double>(scale)};
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* w = static_cast<GtkShellWindow*>(self);
    // The coordinates are logical and the 1.0 is a placeholder; deliver rescales position and size
    // with the window's current factor.
    w->deliver(WindowEvent{
        WindowEventKind::resized,
        {event->x, event->y},
        {static_cast<std::uint32_t>(event->width), static_cast<std::uint32_t>(event->height)},
        1.0});
    // FALSE lets GTK's default handling continue after the event is reported.
    return FALSE;
}

void on_scale_factor(GObject*, GParamSpec*, gpointer self) {
    auto* w = static_cast<GtkShellWindow*>(self);
    auto factor = w->scale_factor();
    // The new factor is read back through scale_factor; if the native window is already gone the
    // event carries 1.0.
    w->deliver(WindowEvent{WindowEventKind::scale_factor_changed, {}, {}, factor ? *factor : 1.0});
}

gboolean on_map(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkShellWindow*>(self)->deliver(WindowEvent{WindowEventKind::shown, {}, {}, 1.0});
    return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkShellWindow*>(self)->deliver(WindowEvent{WindowEventKind::focused, {}, {}, 1.0});
    return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkShellWindow*>(self)->deliver(
        WindowEvent{WindowEventKind::unfocused, {}, {}, 1.0});
    return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* w = static_cast<GtkShellWindow*>(self);
    w->deliver(WindowEvent{WindowEventKind::close_requested, {}, {}, 1.0});
    // TRUE keeps the window open; a close the program itself asked for always goes ahead.
    return w->closing() || w->close_request_allowed() ? FALSE : TRUE;
}

}  // namespace

GtkShellWindow::GtkShellWindow(std::string label, GtkWindow* native, WebKitWebView* view)
    : m_label(std::move(label)), m_window(native), m_view(view) {
    // Each handler id is kept so the destructor can disconnect it; the handlers receive this raw
    // pointer, so they must not run after the object is destroyed.
    m_signals.push_back(
        g_signal_connect(m_window, "configure-event", G_CALLBACK(on_configure), this));
    m_signals.push_back(
        g_signal_connect(m_window, "notify::scale-factor", G_CALLBACK(on_scale_factor), this));
    m_signals.push_back(g_signal_connect(m_window, "map-event", G_CALLBACK(on_map), this));
    m_signals.push_back(
        g_signal_connect(m_window, "focus-in-event", G_CALLBACK(on_focus_in), this));
    m_signals.push_back(
        g_signal_connect(m_window, "focus-out-event", G_CALLBACK(on_focus_out), this));
    m_signals.push_back(g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this));
}

GtkShellWindow::~GtkShellWindow() {
    // After forget_native the native window is already gone, so no disconnect is attempted.
    if (m_window != nullptr) {
        for (gulong id : m_signals) g_signal_handler_disconnect(m_window, id);
    }
}

void GtkShellWindow::forget_native() {
    // Subscribers hear destroyed while the label and handlers are still usable; the pointers are
    // cleared afterwards, which also makes kind() answer plain.
    deliver(WindowEvent{WindowEventKind::destroyed, {}, {}, 1.0});
    m_window = nullptr;
    m_view = nullptr;
}

void GtkShellWindow::deliver(const WindowEvent& event) {
    // Works on a copy so a resized event can be rewritten in place.
    WindowEvent e = event;
    if (e.kind == WindowEventKind::resized) {
        // GTK reports position and size together; split them into what changed, in
        // physical pixels.
        const int s = scale();
        // At scale 2, a configure of (10, 20) 400x300 becomes position (20, 40) and size 800x600;
        // the first one always counts as moved because m_last_position starts at INT32_MIN.
        const PhysicalPosition position{e.position.x * s, e.position.y * s};
        const PhysicalSize size{e.size.width * static_cast<std::uint32_t>(s),
                                e.size.height * static_cast<std::uint32_t>(s)};
        const bool moved = position != m_last_position;
        const bool resized = size != m_last_size;
        m_last_position = position;
        m_last_size = size;
        // moved is delivered first and re-enters deliver with a non-resized kind, so it goes
        // straight to the handlers; a pure move stops at the next line.
        if (moved) deliver(WindowEvent{WindowEventKind::moved, position, size, 1.0});
        if (!resized) return;
        e.position = position;
        e.size = size;
    }
    auto handlers = m_handlers;  // a handler may subscribe or unsubscribe
    // Handlers run in ascending subscription id, the map's order.
    for (auto& [id, handler] : handlers) handler(e);
}

Result<GtkWindow*> GtkShellWindow::alive() const {
    // The single gate for every public query and command once the native window is forgotten.
    if (m_window == nullptr) return failure("window " + m_label + " has been destroyed");
    return m_window;
}

int GtkShellWindow::scale() const {
    // Answers 1 without a native window and never less than 1, so every division by it is defined.
    return m_window != nullptr ? std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_window))) : 1;
}

GdkWindowState GtkShellWindow::gdk_state() const {
    GdkWindow* gdk = m_window != nullptr ? gtk_widget_get_window(GTK_WIDGET(m_window)) : nullptr;
    // An unrealized window has no GdkWindow; the empty state then makes fullscreen and minimized
    // read false.
    return gdk != nullptr ? gdk_window_get_state(gdk) : GdkWindowState{};
}

Result<bool> GtkShellWindow::is_maximized() {
    auto w = alive();
    if (!w) return failure(w.error());
    return gtk_window_is_maximized(*w) != FALSE;
}

Result<bool> GtkShellWindow::is_fullscreen() {
    auto w = alive();
    if (!w) return failure(w.error());
    return (gdk_state() & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

Result<bool> GtkShellWindow::is_minimized() {
    auto w = alive();
    if (!w) return failure(w.error());
    return (gdk_state() & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

Result<std::optional<Monitor>> GtkShellWindow::current_monitor() {
    auto w = alive();
    if (!w) return failure(w.error());
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(*w));
    // Not realized yet: no monitor can be matched, which is reported as none rather than as a
    // failure.
    if (gdk == nullptr) return std::optional<Monitor>{};
    GdkMonitor* m = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(*w)), gdk);
    if (m == nullptr) return std::optional<Monitor>{};
    return std::optional<Monitor>(describe(m));
}

Result<std::optional<Monitor>> GtkShellWindow::primary_monitor() {
    auto w = alive();
    if (!w) return failure(w.error());
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(*w));
    GdkMonitor* m = gdk_display_get_primary_monitor(display);
    // X servers without RandR primaries report none; the first monitor stands in.
    if (m == nullptr && gdk_display_get_n_monitors(display) > 0) {
        m = gdk_display_get_monitor(display, 0);
    }
    if (m == nullptr) return std::optional<Monitor>{};
    return std::optional<Monitor>(describe(m));
}

Result<std::vector<Monitor>> GtkShellWindow::available_monitors() {
    auto w = alive();
    if (!w) return failure(w.error());
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(*w));
    std::vector<Monitor> out;
    // Each monitor is described with its own scale, in display order.
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        out.push_back(describe(gdk_display_get_monitor(display, i)));
    }
    return out;
}

Result<PhysicalSize> GtkShellWindow::inner_size() {
    auto w = alive();
    if (!w) return failure(w.error());
    int width = 0;
    int height = 0;
    gtk_window_get_size(*w, &width, &height);
    return PhysicalSize{to_physical(width, scale()), to_physical(height, scale())};
}

Result<PhysicalSize> GtkShellWindow::outer_size() {
    auto w = alive();
    if (!w) return failure(w.error());
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(*w));
    if (gdk == nullptr || !gtk_widget_get_visible(GTK_WIDGET(*w))) {
        // Not on screen yet: no frame is known, so the frame adds nothing.
        return inner_size();
    }
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    auto inner = inner_size();
    if (!inner) return inner;
    // GTK's frame extents are logical and include decorations; the larger of frame and inner size
    // is kept per axis, so the outer size never comes out smaller than the inner.
    return PhysicalSize{std::max(inner->width, to_physical(frame.width, scale())),
                        std::max(inner->height, to_physical(frame.height, scale()))};
}

Result<PhysicalPosition> GtkShellWindow::outer_position() {
    auto w = alive();
    if (!w) return failure(w.error());
    int x = 0;
    int y = 0;
    // The toplevel's logical position, scaled up; the inner position uses the client area's origin
    // instead.
    gtk_window_get_position(*w, &x, &y);
    return PhysicalPosition{x * scale(), y * scale()};
}

Result<PhysicalPosition> GtkShellWindow::inner_position() {
    auto w = alive();
    if (!w) return failure(w.error());
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(*w));
    if (gdk == nullptr) return outer_position();
    int x = 0;
    int y = 0;
    // The client area's origin in root coordinates; before realization the outer position stands
    // in.
    gdk_window_get_origin(gdk, &x, &y);
    return PhysicalPosition{x * scale(), y * scale()};
}

Result<double> GtkShellWindow::scale_factor() {
    auto w = alive();
    if (!w) return failure(w.error());
    return static_cast<double>(scale());
}

Result<void> GtkShellWindow::set_min_size(PhysicalSize size) {
    auto w = alive();
    if (!w) return failure(w.error());
    GdkGeometry hints{};
    // Rounding up keeps the minimum at least the requested physical size.
    hints.min_width = to_logical(size.width, scale());
    hints.min_height = to_logical(size.height, scale());
    gtk_window_set_geometry_hints(*w, nullptr, &hints, GDK_HINT_MIN_SIZE);
    return success();
}

Result<void> GtkShellWindow::set_size(PhysicalSize size) {
    auto w = alive();
    if (!w) return failure(w.error());
    // Zero is refused before conversion; any nonzero width converts to at least one logical pixel.
    if (size.width == 0 || size.height == 0)
        return failure("a window cannot be 0 pixels wide or high");
    gtk_window_resize(*w, to_logical(size.width, scale()), to_logical(size.height, scale()));
    return success();
}

Result<void> GtkShellWindow::set_outer_position(PhysicalPosition position) {
    auto w = alive();
    if (!w) return failure(w.error());
    // Division truncates toward zero: x = 101 at scale 2 moves to logical 50, that is physical
    // 100.
    gtk_window_move(*w, position.x / scale(), position.y / scale());
    return success();
}

Result<void> GtkShellWindow::show() {
    auto w = alive();
    if (!w) return failure(w.error());
    gtk_widget_show(GTK_WIDGET(*w));
    return success();
}

Result<void> GtkShellWindow::hide() {
    auto w = alive();
    if (!w) return failure(w.error());
    gtk_widget_hide(GTK_WIDGET(*w));
    return success();
}

Result<void> GtkShellWindow::unminimize() {
    auto w = alive();
    if (!w) return failure(w.error());
    gtk_window_deiconify(*w);
    return success();
}

Result<void> GtkShellWindow::minimize() {
    auto w = alive();
    if (!w) return failure(w.error());
    gtk_window_iconify(*w);
    return success();
}

Result<void> GtkShellWindow::maximize() {
    auto w = alive();
    if (!w) return failure(w.error());
    gtk_window_maximize(*w);
    return success();
}

Result<void> GtkShellWindow::unmaximize() {
    auto w = alive();
    if (!w) return failure(w.error());
    gtk_window_unmaximize(*w);
    return success();
}

Result<void> GtkShellWindow::set_focus() {
    auto w = alive();
    if (!w) return failure(w.error());
    gtk_window_present(*w);
    return success();
}

Result<void> GtkShellWindow::center() {
    // Prefers the monitor the window is on, then the primary; with neither, centering does nothing
    // and still succeeds.
    auto m = current_monitor();
    if (!m) return failure(m.error());
    auto area = *m ? std::optional<Monitor>(*m) : std::optional<Monitor>();
    if (!area) {
        auto primary = primary_monitor();
        if (!primary) return failure(primary.error());
        area = *primary;
    }
    if (!area) return success();
    auto outer = outer_size();
    if (!outer) return failure(outer.error());
    const auto& wa = area->work_area;
    // Sizes are made signed before subtracting so a window larger than the work area gets a
    // negative offset: work-area width 1920 and outer width 2000 place it 40 pixels left of wa.x.
    return set_outer_position(
        {wa.x + (static_cast<std::int32_t>(wa.width) - static_cast<std::int32_t>(outer->width)) / 2,
         wa.y + (static_cast<std::int32_t>(wa.height) - static_cast<std::int32_t>(outer->height)) /
                    2});
}

Result<void> GtkShellWindow::close() {
    auto w = alive();
    if (!w) return failure(w.error());
    // Set before closing so the delete-event handler lets this close through whatever
    // close_request_allowed answers.
    m_closing = true;
    gtk_window_close(*w);
    return success();
}

Result<std::string> GtkShellWindow::title() {
    auto w = alive();
    if (!w) return failure(w.error());
    const char* text = gtk_window_get_title(*w);
    // A window without a title reads as an empty string.
    return std::string(text != nullptr ? text : "");
}

Result<void> GtkShellWindow::set_title(const std::string& text) {
    auto w = alive();
    if (!w) return failure(w.error());
    gtk_window_set_title(*w, text.c_str());
    return success();
}

Result<bool> GtkShellWindow::is_visible() {
    auto w = alive();
    if (!w) return failure(w.error());
    return gtk_widget_get_visible(GTK_WIDGET(*w)) != FALSE;
}

Result<bool> GtkShellWindow::is_focused() {
    auto w = alive();
    if (!w) return failure(w.error());
    return gtk_window_is_active(*w) != FALSE;
}

Result<bool> GtkShellWindow::is_decorated() {
    auto w = alive();
    if (!w) return failure(w.error());
    return gtk_window_get_decorated(*w) != FALSE;
}

Result<bool> GtkShellWindow::is_resizable() {
    auto w = alive();
    if (!w) return failure(w.error());
    return gtk_window_get_resizable(*w) != FALSE;
}

Result<void> GtkShellWindow::set_decorations(bool decorated) {
    auto w = alive();
    if (!w) return failure(w.error());
    gtk_window_set_decorated(*w, decorated ? TRUE : FALSE);
    return success();
}

Result<void> GtkShellWindow::start_dragging() {
    auto w = alive();
    if (!w) return failure(w.error());
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(*w));
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    // With no default seat or no pointer on it, the drag cannot start.
    if (pointer == nullptr) return failure("no pointer to drag the window with");
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // Starts a window-manager move drag for button 1 from the pointer's current root position.
    gtk_window_begin_move_drag(*w, 1, x, y, GDK_CURRENT_TIME);
    return success();
}

SubscriptionId GtkShellWindow::on_window_event(WindowEventHandler handler) {
    // Ids start at 1 and only increase, so a removed id is never handed out again.
    const SubscriptionId id = m_next_handler++;
    m_handlers.emplace(id, std::move(handler));
    return id;
}

void GtkShellWindow::remove_window_event_handler(SubscriptionId id) {
    // An unknown id is ignored; removing during delivery does not affect the copy deliver is
    // walking.
    m_handlers.erase(id);
}

}  // namespace window_shell::gtk
