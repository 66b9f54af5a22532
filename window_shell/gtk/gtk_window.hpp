/*
 * Declares the GTK-side Window that wraps one toplevel and its web view, implemented in
 * gtk_window.cpp. The file-local signal handlers and the backend drive it through deliver and
 * forget_native, and its queries and commands all pass through alive.
 */
#pragma once
// A GTK window holding one WebKit web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>

#include "window_shell/shell.hpp"

namespace window_shell::gtk {

class GtkShellWindow final : public Window {
  public:
    // Takes a new GtkWindow (the toplevel keeps itself alive until destroyed).
    GtkShellWindow(std::string label, GtkWindow* native, WebKitWebView* view);
    ~GtkShellWindow() override;

    const std::string& label() const override { return m_label; }
    WindowKind kind() const override {
        // A null view marks a plain window; forget_native also clears it, so a destroyed web view
        // window reads as plain.
        return m_view != nullptr ? WindowKind::webview : WindowKind::plain;
    }
    // Null once forget_native has run.
    GtkWindow* native() const { return m_window; }
    WebKitWebView* view() const { return m_view; }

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

    Result<std::vector<Monitor>> available_monitors() override;
    Result<PhysicalPosition> inner_position() override;
    Result<PhysicalPosition> outer_position() override;
    Result<double> scale_factor() override;
    Result<std::string> title() override;
    Result<bool> is_minimized() override;
    Result<bool> is_visible() override;
    Result<bool> is_focused() override;
    Result<bool> is_decorated() override;
    Result<bool> is_resizable() override;
    Result<void> hide() override;
    Result<void> minimize() override;
    Result<void> maximize() override;
    Result<void> unmaximize() override;
    Result<void> center() override;
    Result<void> close() override;
    Result<void> set_title(const std::string& title) override;
    Result<void> set_decorations(bool decorated) override;
    Result<void> start_dragging() override;

    // Public so the file-local signal handlers can call it; resized events are split and rescaled
    // before subscribers see them.
    void deliver(const WindowEvent& event);
    // The window was destroyed by GTK: every later call answers a failure.
    void forget_native();

  private:
    Result<GtkWindow*> alive() const;
    int scale() const;
    GdkWindowState gdk_state() const;

    std::string m_label;
    GtkWindow* m_window;
    WebKitWebView* m_view;
    // Ordered by subscription id, which fixes the delivery order.
    std::map<SubscriptionId, WindowEventHandler> m_handlers;
    SubscriptionId m_next_handler = 1;
    // Handler ids from the constructor, disconnected in the destructor while the window still
    // exists.
    std::vector<gulong> m_signals;
    // A sentinel that makes the first configure event also deliver moved.
    PhysicalPosition m_last_position{INT32_MIN, INT32_MIN};
    PhysicalSize m_last_size;
};

}  // namespace window_shell::gtk
