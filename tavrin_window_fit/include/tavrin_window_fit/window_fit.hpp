#pragma once

#include <iostream>
#include <optional>

#include "tavrin_window_fit/geometry.hpp"
#include "window_shell/result.hpp"
#include "window_shell/shell.hpp"

// Fits a window to the work area of its monitor: when installed and when first shown, and again
// whenever it moves to a monitor with another work area or scale, or its scale factor changes.
namespace tavrin::window_fit {

// Which screen the window is on, at which scale; the monitor's name plays no part.
struct MonitorKey {
    Rect work_area;
    double scale_factor = 1.0;
};

// The key of the window's current monitor, else of the primary monitor, else none. A failing
// query counts as no monitor.
std::optional<MonitorKey> monitor_key(window_shell::Window& window);

// Fits the window now. Maximized and fullscreen windows, and windows without any monitor, are
// left alone. A failing query or update ends the fit with the shell's error; updates already
// made stay.
window_shell::Result<void> fit_window(window_shell::Window& window);

// First fit, remember the monitor, subscribe to the window's events, show the window, and fit
// once more when the window is first on screen (its frame is known only from then on). Fails if
// the first fit or the show fails. Later fits that fail are written to `errors` as one line
// "[window-fit] <error>". The window must outlive its own event handlers, which it does: they
// are destroyed with it.
window_shell::Result<void> install(window_shell::Window& window, std::ostream& errors = std::cerr);

}  // namespace tavrin::window_fit
