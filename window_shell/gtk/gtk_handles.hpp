#pragma once
// Owners for GLib/GObject handles, so each one is released on every path.

#include <glib-object.h>

#include <memory>

namespace window_shell::gtk {

struct GobjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr) g_object_unref(object);
    }
};
template <class T>
using GobjectPtr = std::unique_ptr<T, GobjectUnref>;

struct Gfree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GcharPtr = std::unique_ptr<gchar, Gfree>;

struct GerrorFree {
    void operator()(GError* error) const {
        if (error != nullptr) g_error_free(error);
    }
};
using GerrorPtr = std::unique_ptr<GError, GerrorFree>;

}  // namespace window_shell::gtk
