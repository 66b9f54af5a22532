/*
 * Computes the fitted inner size, minimum size and frame position in 64-bit unsigned arithmetic.
 * Subtractions stop at zero, and results are saturated back to 32 bits. fit_geometry takes the
 * frame as outer minus inner, caps each outer extent at the smaller of 90 % and the extent less
 * two margins, and subtracts the frame to get the allowed inner extent. It then clamps the current
 * inner extent between 1 and that limit. The minimum size and the centred position both follow
 * from the fitted size.
 */
#include "tavrin_window_fit/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrin::window_fit {
namespace {

constexpr std::uint64_t u32_max = std::numeric_limits<std::uint32_t>::max();

// Intermediate values are kept in 64 bits so that 9 * w or 2 * m cannot wrap; every result
// is brought back into the 32-bit range before it leaves this file.
std::uint64_t minus(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

std::uint32_t to_u32(std::uint64_t v) {
    return static_cast<std::uint32_t>(std::min(v, u32_max));
}

// Nearest integer, halves away from zero, limited to the unsigned 32-bit range.
std::uint64_t round_physical(double v) {
    const double r = std::round(v);
    // The negated comparison also sends NaN to 0, together with zero and negatives.
    if (!(r > 0.0)) return 0;
    if (r >= static_cast<double>(u32_max)) return u32_max;
    return static_cast<std::uint64_t>(r);
}

std::uint64_t largest_outer(std::uint64_t extent, std::uint64_t margin) {
    // For example, a width of 1440 with a 16 pixel margin gives min(1296, 1408) = 1296, and a
    // height of 900 gives min(810, 868) = 810.
    return std::min(9 * extent / 10, minus(extent, 2 * margin));
}

std::uint64_t fitted(std::uint64_t allowed, std::uint64_t current) {
    // Raising `allowed` to 1 first keeps a too-small work area at 1 pixel. The outer max turns a
    // current size of 0 into 1.
    return std::max<std::uint64_t>(1, std::min(std::max<std::uint64_t>(1, allowed), current));
}

std::int32_t offset(std::int32_t origin, std::uint64_t extent, std::uint64_t used) {
    const auto pos =
        static_cast<std::int64_t>(origin) + static_cast<std::int64_t>(minus(extent, used) / 2);
    // Only the upper bound is needed: the added offset is never negative, and origin + offset
    // cannot fall below the int32 minimum.
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(pos, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

double effective_scale(double scale) {
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

FitResult fit_geometry(const Rect& area, PhysicalSize inner, PhysicalSize outer, double scale) {
    const double s = effective_scale(scale);
    const std::uint64_t margin = round_physical(16.0 * s);

    const std::uint64_t frame_w = minus(outer.width, inner.width);
    const std::uint64_t frame_h = minus(outer.height, inner.height);

    const std::uint64_t allowed_w = minus(largest_outer(area.width, margin), frame_w);
    const std::uint64_t allowed_h = minus(largest_outer(area.height, margin), frame_h);

    const std::uint64_t w = fitted(allowed_w, inner.width);
    const std::uint64_t h = fitted(allowed_h, inner.height);

    FitResult result;
    result.size = {to_u32(w), to_u32(h)};
    // At scale 1, a fitted 1280 x 782 gives a minimum of min(1280, 900) x min(782, 560) = 900 x
    // 560. A fitted 720 x 512 gives 720 x 512.
    result.min_size = {to_u32(std::min(w, round_physical(900.0 * s))),
                       to_u32(std::min(h, round_physical(560.0 * s)))};
    result.position = {offset(area.x, area.width, w + frame_w),
                       offset(area.y, area.height, h + frame_h)};
    return result;
}

}  // namespace tavrin::window_fit
