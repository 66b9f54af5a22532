#include "tavrin_window_fit/window_fit.hpp"

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tavrin::window_fit {
namespace {

using window_shell::Result;

MonitorKey key_of(const window_shell::Monitor& m) {
    return {m.work_area, m.scale_factor};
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
    if (TAVRIN_TRY(window.is_maximized())) return window_shell::success();
    if (TAVRIN_TRY(window.is_fullscreen())) return window_shell::success();

    const auto current = TAVRIN_TRY(window.current_monitor());
    const auto primary = TAVRIN_TRY(window.primary_monitor());
    const std::optional<window_shell::Monitor>& chosen = current ? current : primary;
    if (!chosen) return window_shell::success();

    const auto inner = TAVRIN_TRY(window.inner_size());
    const auto outer = TAVRIN_TRY(window.outer_size());

    const MonitorKey key = key_of(*chosen);
    const FitResult fit = fit_geometry(key.work_area, inner, outer, key.scale_factor);

    TAVRIN_TRY(window.set_min_size(fit.min_size));
    if (fit.size != inner) {
        TAVRIN_TRY(window.set_size(fit.size));
    }
    return window.set_outer_position(fit.position);
}

Result<void> install(window_shell::Window& window, std::ostream& errors) {
    TAVRIN_TRY(fit_window(window));

    auto remembered = std::make_shared<RememberedMonitor>();
    remembered->update(monitor_key(window));
    // The first fit ran while the window was hidden, when its frame counts as nothing; once the
    // window is on screen the frame is known, and one more fit centres the whole frame.
    auto awaiting_first_show = std::make_shared<std::atomic<bool>>(true);

    window.on_window_event([&window, &errors, remembered,
                            awaiting_first_show](const window_shell::WindowEvent& event) {
        using Kind = window_shell::WindowEventKind;
        const auto refit = [&] {
            if (auto fitted = fit_window(window); !fitted) {
                errors << "[window-fit] " << fitted.error() << '\n' << std::flush;
            }
        };
        if (event.kind == Kind::shown) {
            if (awaiting_first_show->exchange(false)) refit();
            return;
        }
        if (event.kind != Kind::moved && event.kind != Kind::scale_factor_changed) return;
        const bool changed = remembered->update(monitor_key(window));
        if (event.kind != Kind::scale_factor_changed && !changed) return;
        refit();
    });

    return window.show();
}

}  // namespace tavrin::window_fit
