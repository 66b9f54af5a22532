#pragma once

#include "window_shell/geometry.hpp"

// Pure arithmetic of window fitting: given the work area of a monitor, the window's current
// inner and outer sizes and the monitor's scale factor, where and how large the window should be.
// All sizes and positions are physical pixels.
namespace tavrin::window_fit {

using window_shell::PhysicalPosition;
using window_shell::PhysicalSize;
using window_shell::Rect;

struct FitResult {
    PhysicalSize size;          // new inner size
    PhysicalSize min_size;      // new minimum inner size
    PhysicalPosition position;  // new outer position (top-left corner of the frame)

    bool operator==(const FitResult&) const = default;
};

// The scale actually used: `scale` when it is a finite number above zero, else 1.
double effective_scale(double scale);

// Shrinks (never grows) the window to at most 90 % of the work area with a 16 logical pixel
// margin on each side, lowers the minimum to 900 x 560 logical pixels or the fitted size, and
// centres the frame in the work area. Cannot fail: every subtraction stops at zero.
FitResult fit_geometry(const Rect& area, PhysicalSize inner, PhysicalSize outer, double scale);

}  // namespace tavrin::window_fit
