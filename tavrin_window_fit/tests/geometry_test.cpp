#include "tavrin_window_fit/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tavrin::window_fit {
namespace {

struct GeometryCase {
    std::string name;
    Rect area;
    PhysicalSize inner;
    PhysicalSize outer;
    double scale;
    FitResult expected;
};

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << c.name;
}

class FitGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(FitGeometry, ComputesSizeMinimumAndPosition) {
    const GeometryCase& c = GetParam();
    const FitResult got = fit_geometry(c.area, c.inner, c.outer, c.scale);
    EXPECT_EQ(got.size, c.expected.size);
    EXPECT_EQ(got.min_size, c.expected.min_size);
    EXPECT_EQ(got.position, c.expected.position);
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A 1440 x 900 screen with a 28 pixel title bar; used to show that odd scales act as 1.
const Rect laptop{10, 20, 1440, 900};
const FitResult laptop_fit{{1280, 782}, {900, 560}, {10 + 80, 20 + 45}};

INSTANTIATE_TEST_SUITE_P(
    Cases, FitGeometry,
    ::testing::Values(
        GeometryCase{"ordinary_screen", laptop, {1280, 800}, {1280, 828}, 1.0, laptop_fit},
        GeometryCase{"high_density_screen",
                     {0, 0, 2560, 1415},
                     {2560, 1600},
                     {2560, 1656},
                     2.0,
                     {{2304, 1217}, {1800, 1120}, {128, 71}}},
        GeometryCase{"small_screen_lowers_minimum",
                     {0, 0, 800, 600},
                     {1280, 800},
                     {1280, 828},
                     1.0,
                     {{720, 512}, {720, 512}, {40, 30}}},
        GeometryCase{"scale_zero_is_one", laptop, {1280, 800}, {1280, 828}, 0.0, laptop_fit},
        GeometryCase{"negative_scale_is_one", laptop, {1280, 800}, {1280, 828}, -2.0, laptop_fit},
        GeometryCase{"nan_scale_is_one", laptop, {1280, 800}, {1280, 828}, nan, laptop_fit},
        GeometryCase{"infinite_scale_is_one", laptop, {1280, 800}, {1280, 828}, inf, laptop_fit},
        // A smaller window is never enlarged, only centred.
        GeometryCase{"never_grows",
                     {0, 0, 1920, 1080},
                     {1000, 700},
                     {1000, 728},
                     1.0,
                     {{1000, 700}, {900, 560}, {460, 176}}},
        // 20 pixels leave nothing after two 16 pixel margins: 1 x 1 plus the frame.
        GeometryCase{"work_area_below_twice_the_margin",
                     {-100, 5, 20, 20},
                     {1280, 800},
                     {1290, 838},
                     1.0,
                     {{1, 1}, {1, 1}, {-100 + 4, 5}}},
        // An outer size smaller than the inner one means no frame, not a wrapped-around one.
        GeometryCase{"outer_smaller_than_inner",
                     {0, 0, 1440, 900},
                     {1280, 800},
                     {0, 0},
                     1.0,
                     {{1280, 800}, {900, 560}, {80, 50}}},
        GeometryCase{"zero_inner_size_becomes_one",
                     {0, 0, 1440, 900},
                     {0, 0},
                     {0, 0},
                     1.0,
                     {{1, 1}, {1, 1}, {719, 449}}},
        // Extremes must neither wrap nor overflow: 9 * w and x + offset exceed 32 bits.
        GeometryCase{
            "extreme_values_saturate",
            {std::numeric_limits<std::int32_t>::max(), 0, std::numeric_limits<std::uint32_t>::max(),
             900},
            {std::numeric_limits<std::uint32_t>::max(), 800},
            {std::numeric_limits<std::uint32_t>::max(), 828},
            1.0,
            {{3865470565u, 782}, {900, 560}, {std::numeric_limits<std::int32_t>::max(), 45}}},
        // A finite but absurd scale makes the margin swallow the whole work area.
        GeometryCase{"huge_scale_saturates_margin",
                     {0, 0, 1440, 900},
                     {1280, 800},
                     {1280, 800},
                     1e300,
                     {{1, 1}, {1, 1}, {719, 449}}}),
    [](const ::testing::TestParamInfo<GeometryCase>& param_info) { return param_info.param.name; });

TEST(EffectiveScale, KeepsOnlyFinitePositiveScales) {
    EXPECT_EQ(effective_scale(1.5), 1.5);
    EXPECT_EQ(effective_scale(0.0), 1.0);
    EXPECT_EQ(effective_scale(-0.0), 1.0);
    EXPECT_EQ(effective_scale(-1.0), 1.0);
    EXPECT_EQ(effective_scale(nan), 1.0);
    EXPECT_EQ(effective_scale(inf), 1.0);
}

}  // namespace
}  // namespace tavrin::window_fit
