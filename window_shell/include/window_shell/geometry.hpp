#pragma once

// Sizes, positions and rectangles of windows and screens, in physical pixels. Standard library
// only, so that pure arithmetic on them (window fitting) needs nothing else of the shell.

#include <cstdint>

namespace window_shell {

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const PhysicalPosition&) const = default;
};

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Rect&) const = default;
};

}  // namespace window_shell
