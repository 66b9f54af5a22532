#pragma once
// A GTK window holding one WebKit web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>

#include "window_shell/shell.hpp"

namespace window_shell::gtk {

class gtk_shell_window final : public window {
public:
    // Takes a new GtkWindow (the toplevel keeps itself alive until destroyed).
    gtk_shell_window(std::string label, GtkWindow* native, WebKitWebView* view);
    ~gtk_shell_window() override;

    const std::string& label() const override { return m_label; }
    window_kind kind() const override {
        return m_view != nullptr ? window_kind::webview : window_kind::plain;
    }
    GtkWindow* native() const { return m_window; }
    WebKitWebView* view() const { return m_view; }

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

    result<std::vector<monitor>> available_monitors() override;
    result<physical_position> inner_position() override;
    result<physical_position> outer_position() override;
    result<double> scale_factor() override;
    result<std::string> title() override;
    result<bool> is_minimized() override;
    result<bool> is_visible() override;
    result<bool> is_focused() override;
    result<bool> is_decorated() override;
    result<bool> is_resizable() override;
    result<void> hide() override;
    result<void> minimize() override;
    result<void> maximize() override;
    result<void> unmaximize() override;
    result<void> center() override;
    result<void> close() override;
    result<void> set_title(const std::string& title) override;
    result<void> set_decorations(bool decorated) override;
    result<void> start_dragging() override;

    void deliver(const window_event& event);
    // The window was destroyed by GTK: every later call answers a failure.
    void forget_native();

private:
    result<GtkWindow*> alive() const;
    int scale() const;
    GdkWindowState gdk_state() const;

    std::string m_label;
    GtkWindow* m_window;
    WebKitWebView* m_view;
    std::map<subscription_id, window_event_handler> m_handlers;
    subscription_id m_next_handler = 1;
    std::vector<gulong> m_signals;
    physical_position m_last_position{INT32_MIN, INT32_MIN};
    physical_size m_last_size;
};

}  // namespace window_shell::gtk
