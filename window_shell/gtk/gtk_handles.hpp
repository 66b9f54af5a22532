#pragma once
// Owners for GLib/GObject handles, so each one is released on every path.

#include <glib-object.h>

#include <memory>

namespace window_shell::gtk {

struct gobject_unref {
    void operator()(gpointer object) const {
        if (object != nullptr) g_object_unref(object);
    }
};
template <class T>
using gobject_ptr = std::unique_ptr<T, gobject_unref>;

struct gfree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using gchar_ptr = std::unique_ptr<gchar, gfree>;

struct gerror_free {
    void operator()(GError* error) const {
        if (error != nullptr) g_error_free(error);
    }
};
using gerror_ptr = std::unique_ptr<GError, gerror_free>;

}  // namespace window_shell::gtk
