/*
 * Drives fit_window, monitor_key and install against FakeWindow, and checks the recorded update
 * calls rather than only the final state. The fixture starts with a 1280 x 800 window with a 28
 * pixel title bar, on a 1440 x 900 laptop monitor at scale 1. move_to swaps the current monitor
 * and fires one window event. The installed hook runs only when a test calls fire, synchronously,
 * so each expectation sees exactly that event's calls.
 */
#include "tavrin_window_fit/window_fit.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "window_shell/fake.hpp"

namespace tavrin::window_fit {
namespace {

using window_shell::Monitor;
using window_shell::Rect;
using window_shell::WindowEvent;
using window_shell::WindowEventKind;
using window_shell::WindowKind;
using window_shell::fake::FakeWindow;
using Calls = std::vector<std::string>;

// The third rectangle is the work area that monitor_key reports. At scale 2, the external
// monitor's margin is 32 and its minimum size is 1800 x 1120.
const Monitor laptop{"laptop", {0, 0, 1440, 900}, {0, 0, 1440, 900}, 1.0};
const Monitor external{"external", {1440, 0, 2560, 1440}, {1440, 25, 2560, 1415}, 2.0};

// The window's updates (queries left out), to see what a fit did.
Calls updates(const FakeWindow& w) {
    // Keeps only set_* calls and show, dropping queries such as is_maximized and current_monitor.
    Calls out;
    for (const std::string& call : w.calls) {
        if (call.starts_with("set_") || call == "show") out.push_back(call);
    }
    return out;
}

class WindowFit : public ::testing::Test {
  protected:
    WindowFit() {
        m_window.state.current = laptop;
        m_window.state.primary = laptop;
        m_window.state.inner = {1280, 800};
        m_window.state.frame = {0, 28};
    }

    void move_to(const std::optional<Monitor>& m, WindowEventKind kind = WindowEventKind::moved) {
        m_window.state.current = m;
        // The log is cleared before firing, so afterwards it holds only what the hook did. An
        // absent monitor fires with scale 1.0.
        m_window.calls.clear();
        m_window.fire(WindowEvent{kind, {}, {}, m ? m->scale_factor : 1.0});
    }

    FakeWindow m_window{"main", WindowKind::webview};
    std::ostringstream m_errors;
};

TEST_F(WindowFit, InstallFitsCentresAndThenShows) {
    ASSERT_TRUE(install(m_window, m_errors));
    // 90 % of 900 is 810; less the 28 pixel frame that leaves 782 for the inner height, so the
    // size is set. The position is ((1440 - 1280) / 2, (900 - 810) / 2) = (80, 45).
    EXPECT_EQ(updates(m_window), (Calls{"set_min_size 900x560", "set_size 1280x782",
                                        "set_outer_position 80,45", "show"}));
    EXPECT_TRUE(m_window.state.visible);
    EXPECT_EQ(m_errors.str(), "");
}

TEST_F(WindowFit, UnchangedSizeIsNotSetButThePositionAlwaysIs) {
    m_window.state.inner = {1000, 700};
    ASSERT_TRUE(fit_window(m_window));
    // 1000 x 700 already fits, so set_size is skipped. The position is ((1440 - 1000) / 2, (900 -
    // 728) / 2) = (220, 86).
    EXPECT_EQ(updates(m_window), (Calls{"set_min_size 900x560", "set_outer_position 220,86"}));
}

TEST_F(WindowFit, MaximizedFullscreenAndMonitorlessWindowsAreLeftAlone) {
    // Variant 0 is maximized, 1 is fullscreen and 2 has no monitor. The scale event below forces a
    // refit, which fit_window must also leave alone.
    for (int variant = 0; variant < 3; ++variant) {
        FakeWindow w{"main", WindowKind::webview};
        w.state.maximized = variant == 0;
        w.state.fullscreen = variant == 1;
        if (variant == 2) {
            // Reset each on its own: copying one empty optional into the other trips GCC 12's
            // maybe-uninitialized warning in optimised builds.
            w.state.current = std::nullopt;
            w.state.primary = std::nullopt;
        }
        ASSERT_TRUE(install(w, m_errors));
        EXPECT_EQ(updates(w), Calls{"show"}) << variant;
        w.calls.clear();
        w.fire(WindowEvent{WindowEventKind::scale_factor_changed, {}, {}, 2.0});
        EXPECT_EQ(updates(w), Calls{}) << variant;
    }
}

TEST_F(WindowFit, PrimaryMonitorServesWhenThereIsNoCurrentOne) {
    m_window.state.current = std::nullopt;
    m_window.state.primary = external;
    m_window.state.inner = {2560, 1600};
    m_window.state.frame = {0, 56};
    ASSERT_TRUE(fit_window(m_window));
    // At scale 2 the margin is 32. The width becomes min(2304, 2496) = 2304 and the height becomes
    // min(1273, 1351) - 56 = 1217. The position is (1440 + 128, 25 + (1415 - 1273) / 2) = (1568,
    // 96).
    EXPECT_EQ(updates(m_window), (Calls{"set_min_size 1800x1120", "set_size 2304x1217",
                                        "set_outer_position 1568,96"}));
    const auto key = monitor_key(m_window);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->work_area, (Rect{1440, 25, 2560, 1415}));
}

// While the window is hidden its frame is unknown and counts as nothing; the first time the window
// is on screen it is fitted once more, so that the whole frame is centred and inside the screen.
TEST_F(WindowFit, FitsOnceMoreWhenFirstShownWithItsFrameKnown) {
    // With the frame unknown, outer_size equals inner. 800 then fits under 810, so no set_size is
    // made, and the window is centred at y = (900 - 800) / 2 = 50.
    m_window.state.frame_known = false;
    ASSERT_TRUE(install(m_window, m_errors));
    EXPECT_EQ(updates(m_window),
              (Calls{"set_min_size 900x560", "set_outer_position 80,50", "show"}));

    m_window.state.frame_known = true;
    m_window.calls.clear();
    // Now the 28 pixel frame is seen, giving the same result as an ordinary install.
    m_window.fire(WindowEvent{WindowEventKind::shown, {}, {}, 1.0});
    EXPECT_EQ(updates(m_window),
              (Calls{"set_min_size 900x560", "set_size 1280x782", "set_outer_position 80,45"}));

    m_window.calls.clear();
    m_window.fire(WindowEvent{WindowEventKind::shown, {}, {}, 1.0});  // shown again: left alone
    EXPECT_EQ(m_window.calls, Calls{});
    EXPECT_EQ(m_errors.str(), "");
}

TEST_F(WindowFit, InstallFailsWhenTheFirstFitOrTheShowFails) {
    // inner_size and primary_monitor fail inside the first fit, set_outer_position fails at its
    // last step, and show fails after the hook is installed. primary_monitor is queried even
    // though a current monitor exists.
    for (const char* failing : {"inner_size", "primary_monitor", "set_outer_position", "show"}) {
        FakeWindow w{"main", WindowKind::webview};
        w.failing.insert(failing);
        const auto installed = install(w, m_errors);
        ASSERT_FALSE(installed) << failing;
        EXPECT_EQ(installed.error(), std::string("fake failure of ") + failing);
        EXPECT_FALSE(w.state.visible);
    }
}

TEST_F(WindowFit, HookFitsOnlyWhenTheMonitorChangesOrTheScaleChanges) {
    ASSERT_TRUE(install(m_window, m_errors));

    move_to(laptop);  // within the same monitor: the key is only re-read
    EXPECT_EQ(updates(m_window), Calls{});

    // The fit keeps 1280 x 782, which is under 2304 x 1245. The minimum becomes min(1280, 1800) x
    // min(782, 1120). The position is (1440 + (2560 - 1280) / 2, 25 + (1415 - 810) / 2) = (2080,
    // 327).
    move_to(external);  // another work area and scale: fitted (never grown) and centred there
    EXPECT_EQ(updates(m_window), (Calls{"set_min_size 1280x782", "set_outer_position 2080,327"}));

    move_to(laptop);  // and back
    EXPECT_EQ(updates(m_window), (Calls{"set_min_size 900x560", "set_outer_position 80,45"}));

    // A scale change refits even when the key is unchanged.
    move_to(laptop, WindowEventKind::scale_factor_changed);  // always fits
    EXPECT_EQ(updates(m_window), (Calls{"set_min_size 900x560", "set_outer_position 80,45"}));

    for (WindowEventKind other :
         {WindowEventKind::resized, WindowEventKind::focused, WindowEventKind::close_requested,
          WindowEventKind::theme_changed}) {
        // The raw log is checked, not updates(): the hook must return before it even queries the
        // monitor.
        move_to(external, other);
        EXPECT_EQ(m_window.calls, Calls{}) << static_cast<int>(other);
    }
    EXPECT_EQ(m_errors.str(), "");
}

TEST_F(WindowFit, AbsentKeyNeverCountsAsChangeButIsRemembered) {
    ASSERT_TRUE(install(m_window, m_errors));
    // The primary monitor is cleared too, so monitor_key yields none and the remembered key
    // becomes empty.
    m_window.state.primary = std::nullopt;
    move_to(std::nullopt);
    EXPECT_EQ(updates(m_window), Calls{});
    // Nothing remembered now, so the same monitor as before counts as a change.
    move_to(laptop);
    EXPECT_EQ(updates(m_window), (Calls{"set_min_size 900x560", "set_outer_position 80,45"}));
}

TEST_F(WindowFit, ScaleFactorsAreComparedBitForBit) {
    Monitor nan_scale = laptop;
    nan_scale.scale_factor = std::numeric_limits<double>::quiet_NaN();
    m_window.state.current = nan_scale;
    ASSERT_TRUE(install(m_window, m_errors));
    move_to(nan_scale);  // NaN equals itself bit for bit: no change
    EXPECT_EQ(updates(m_window), Calls{});
    Monitor negative_zero = laptop;
    negative_zero.scale_factor = -0.0;
    m_window.state.current = negative_zero;
    move_to(negative_zero);
    // -0.0 differs from 1.0 bit for bit, so this counts as a change. effective_scale treats -0.0
    // as 1, which gives the laptop numbers again.
    EXPECT_EQ(updates(m_window), (Calls{"set_min_size 900x560", "set_outer_position 80,45"}));
    move_to(laptop);  // 0.0 and -0.0 differ in their bits, and both act as scale 1
    EXPECT_EQ(updates(m_window).size(), 2u);
}

TEST_F(WindowFit, LaterFitFailureIsOneErrorLineAndEarlierUpdatesStay) {
    ASSERT_TRUE(install(m_window, m_errors));
    // The failure hits the hook's fit at its last step. The minimum size set just before it stays
    // applied, and the error becomes one line in m_errors.
    m_window.failing.insert("set_outer_position");
    move_to(external);
    EXPECT_EQ(updates(m_window), (Calls{"set_min_size 1280x782", "set_outer_position 2080,327"}));
    EXPECT_EQ(m_window.state.min_size, (window_shell::PhysicalSize{1280, 782}));
    EXPECT_EQ(m_errors.str(), "[window-fit] fake failure of set_outer_position\n");
}

}  // namespace
}  // namespace tavrin::window_fit
