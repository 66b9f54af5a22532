#include "tavrin_window_fit/window_fit.hpp"

#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tavrin::window_fit {
namespace {

using window_shell::fail;
using window_shell::Result;

MonitorKey key_of(const window_shell::Monitor& m) {
    const window_shell::Rect& a = m.work_area;
    return {{a.x, a.y, a.width, a.height}, m.scale_factor};
}

// A different work area or a scale factor that differs in any bit (so NaN equals NaN).
bool same_monitor(const MonitorKey& a, const MonitorKey& b) {
    return a.work_area == b.work_area && std::bit_cast<std::uint64_t>(a.scale_factor) ==
                                             std::bit_cast<std::uint64_t>(b.scale_factor);
}

// The key last seen by the window-event hook. The compare-and-store only copies a small
// trivially copyable value and cannot fail, so the mutex is never left behind by a failed holder.
struct RememberedMonitor {
    std::mutex mutex;
    std::optional<MonitorKey> key;

    // Remembers `now` and answers whether it is a present key different from the one before.
    bool update(const std::optional<MonitorKey>& now) {
        const std::scoped_lock lock(mutex);
        const bool changed = now && (!key || !same_monitor(*key, *now));
        key = now;
        return changed;
    }
};

}  // namespace

std::optional<MonitorKey> monitor_key(window_shell::Window& window) {
    if (auto current = window.current_monitor(); current && *current) return key_of(**current);
    if (auto primary = window.primary_monitor(); primary && *primary) return key_of(**primary);
    return std::nullopt;
}

Result<void> fit_window(window_shell::Window& window) {
    auto maximized = window.is_maximized();
    if (!maximized) return fail(maximized.error());
    if (*maximized) return window_shell::success();
    auto fullscreen = window.is_fullscreen();
    if (!fullscreen) return fail(fullscreen.error());
    if (*fullscreen) return window_shell::success();

    auto current = window.current_monitor();
    if (!current) return fail(current.error());
    auto primary = window.primary_monitor();
    if (!primary) return fail(primary.error());
    const std::optional<window_shell::Monitor>& chosen = *current ? *current : *primary;
    if (!chosen) return window_shell::success();

    auto inner = window.inner_size();
    if (!inner) return fail(inner.error());
    auto outer = window.outer_size();
    if (!outer) return fail(outer.error());

    const MonitorKey key = key_of(*chosen);
    const FitResult fit = fit_geometry(key.work_area, {inner->width, inner->height},
                                       {outer->width, outer->height}, key.scale_factor);

    if (auto r = window.set_min_size({fit.min_size.width, fit.min_size.height}); !r) return r;
    if (fit.size.width != inner->width || fit.size.height != inner->height) {
        if (auto r = window.set_size({fit.size.width, fit.size.height}); !r) return r;
    }
    return window.set_outer_position({fit.position.x, fit.position.y});
}

Result<void> install(window_shell::Window& window, std::ostream& errors) {
    if (auto fitted = fit_window(window); !fitted) return fitted;

    auto remembered = std::make_shared<RememberedMonitor>();
    remembered->update(monitor_key(window));

    window.on_window_event([&window, &errors, remembered](const window_shell::WindowEvent& event) {
        using Kind = window_shell::WindowEventKind;
        if (event.kind != Kind::moved && event.kind != Kind::scale_factor_changed) return;
        const bool changed = remembered->update(monitor_key(window));
        if (event.kind != Kind::scale_factor_changed && !changed) return;
        if (auto fitted = fit_window(window); !fitted) {
            errors << "[window-fit] " << fitted.error() << '\n' << std::flush;
        }
    });

    return window.show();
}

}  // namespace tavrin::window_fit
