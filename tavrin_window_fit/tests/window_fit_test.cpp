#include "tavrin_window_fit/window_fit.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "window_shell/fake.hpp"

namespace tavrin::window_fit {
namespace {

using window_shell::monitor;
using window_shell::rect;
using window_shell::window_event;
using window_shell::window_event_kind;
using window_shell::window_kind;
using window_shell::fake::fake_window;
using Calls = std::vector<std::string>;

const monitor laptop{"laptop", {0, 0, 1440, 900}, {0, 0, 1440, 900}, 1.0};
const monitor external{"external", {1440, 0, 2560, 1440}, {1440, 25, 2560, 1415}, 2.0};

// The window's updates (queries left out), to see what a fit did.
Calls updates(const fake_window& w) {
    Calls out;
    for (const std::string& call : w.calls) {
        if (call.starts_with("set_") || call == "show") out.push_back(call);
    }
    return out;
}

class WindowFit : public ::testing::Test {
protected:
    WindowFit() {
        window.state.current = laptop;
        window.state.primary = laptop;
        window.state.inner = {1280, 800};
        window.state.frame = {0, 28};
    }

    void move_to(const std::optional<monitor>& m, window_event_kind kind = window_event_kind::moved) {
        window.state.current = m;
        window.calls.clear();
        window.fire(window_event{kind, {}, {}, m ? m->scale_factor : 1.0});
    }

    fake_window window{"main", window_kind::webview};
    std::ostringstream errors;
};

TEST_F(WindowFit, InstallFitsCentresAndThenShows) {
    ASSERT_TRUE(install(window, errors));
    EXPECT_EQ(updates(window),
              (Calls{"set_min_size 900x560", "set_size 1280x782", "set_outer_position 80,45", "show"}));
    EXPECT_TRUE(window.state.visible);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(WindowFit, UnchangedSizeIsNotSetButThePositionAlwaysIs) {
    window.state.inner = {1000, 700};
    ASSERT_TRUE(fit_window(window));
    EXPECT_EQ(updates(window), (Calls{"set_min_size 900x560", "set_outer_position 220,86"}));
}

TEST_F(WindowFit, MaximizedFullscreenAndMonitorlessWindowsAreLeftAlone) {
    for (int variant = 0; variant < 3; ++variant) {
        fake_window w{"main", window_kind::webview};
        w.state.maximized = variant == 0;
        w.state.fullscreen = variant == 1;
        if (variant == 2) {
            // Reset each on its own: copying one empty optional into the other trips GCC 12's
            // maybe-uninitialized warning in optimised builds.
            w.state.current = std::nullopt;
            w.state.primary = std::nullopt;
        }
        ASSERT_TRUE(install(w, errors));
        EXPECT_EQ(updates(w), Calls{"show"}) << variant;
        w.calls.clear();
        w.fire(window_event{window_event_kind::scale_factor_changed, {}, {}, 2.0});
        EXPECT_EQ(updates(w), Calls{}) << variant;
    }
}

TEST_F(WindowFit, PrimaryMonitorServesWhenThereIsNoCurrentOne) {
    window.state.current = std::nullopt;
    window.state.primary = external;
    window.state.inner = {2560, 1600};
    window.state.frame = {0, 56};
    ASSERT_TRUE(fit_window(window));
    EXPECT_EQ(updates(window), (Calls{"set_min_size 1800x1120", "set_size 2304x1217",
                                      "set_outer_position 1568,96"}));
    const auto key = monitor_key(window);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->work_area, (WorkArea{1440, 25, 2560, 1415}));
}

TEST_F(WindowFit, InstallFailsWhenTheFirstFitOrTheShowFails) {
    for (const char* failing : {"inner_size", "primary_monitor", "set_outer_position", "show"}) {
        fake_window w{"main", window_kind::webview};
        w.failing.insert(failing);
        const auto installed = install(w, errors);
        ASSERT_FALSE(installed) << failing;
        EXPECT_EQ(installed.error(), std::string("fake failure of ") + failing);
        EXPECT_FALSE(w.state.visible);
    }
}

TEST_F(WindowFit, HookFitsOnlyWhenTheMonitorChangesOrTheScaleChanges) {
    ASSERT_TRUE(install(window, errors));

    move_to(laptop);  // within the same monitor: the key is only re-read
    EXPECT_EQ(updates(window), Calls{});

    move_to(external);  // another work area and scale: fitted (never grown) and centred there
    EXPECT_EQ(updates(window), (Calls{"set_min_size 1280x782", "set_outer_position 2080,327"}));

    move_to(laptop);  // and back
    EXPECT_EQ(updates(window), (Calls{"set_min_size 900x560", "set_outer_position 80,45"}));

    move_to(laptop, window_event_kind::scale_factor_changed);  // always fits
    EXPECT_EQ(updates(window), (Calls{"set_min_size 900x560", "set_outer_position 80,45"}));

    for (window_event_kind other : {window_event_kind::resized, window_event_kind::focused,
                                    window_event_kind::close_requested,
                                    window_event_kind::theme_changed}) {
        move_to(external, other);
        EXPECT_EQ(window.calls, Calls{}) << static_cast<int>(other);
    }
    EXPECT_EQ(errors.str(), "");
}

TEST_F(WindowFit, AbsentKeyNeverCountsAsChangeButIsRemembered) {
    ASSERT_TRUE(install(window, errors));
    window.state.primary = std::nullopt;
    move_to(std::nullopt);
    EXPECT_EQ(updates(window), Calls{});
    // Nothing remembered now, so the same monitor as before counts as a change.
    move_to(laptop);
    EXPECT_EQ(updates(window), (Calls{"set_min_size 900x560", "set_outer_position 80,45"}));
}

TEST_F(WindowFit, ScaleFactorsAreComparedBitForBit) {
    monitor nan_scale = laptop;
    nan_scale.scale_factor = std::numeric_limits<double>::quiet_NaN();
    window.state.current = nan_scale;
    ASSERT_TRUE(install(window, errors));
    move_to(nan_scale);  // NaN equals itself bit for bit: no change
    EXPECT_EQ(updates(window), Calls{});
    monitor negative_zero = laptop;
    negative_zero.scale_factor = -0.0;
    window.state.current = negative_zero;
    move_to(negative_zero);
    EXPECT_EQ(updates(window), (Calls{"set_min_size 900x560", "set_outer_position 80,45"}));
    move_to(laptop);  // 0.0 and -0.0 differ in their bits, and both act as scale 1
    EXPECT_EQ(updates(window).size(), 2u);
}

TEST_F(WindowFit, LaterFitFailureIsOneErrorLineAndEarlierUpdatesStay) {
    ASSERT_TRUE(install(window, errors));
    window.failing.insert("set_outer_position");
    move_to(external);
    EXPECT_EQ(updates(window), (Calls{"set_min_size 1280x782", "set_outer_position 2080,327"}));
    EXPECT_EQ(window.state.min_size, (window_shell::physical_size{1280, 782}));
    EXPECT_EQ(errors.str(), "[window-fit] fake failure of set_outer_position\n");
}

}  // namespace
}  // namespace tavrin::window_fit
