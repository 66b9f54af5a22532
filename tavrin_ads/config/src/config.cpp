/*
 * Builds the read-only context the window shell receives at start: the identity, one hidden main
 * window, a grant of operations bound to that window, the open-scope pattern, the launch-link
 * schemes and the embedded asset table. make_context first checks that the pattern compiles, then
 * that the table holds the window's document, and only then assembles the rest, so a context it
 * returns already passed both checks. find_asset and make_context() both read the same embedded
 * table, so the document checked at start is the one later served.
 */
#include "tavrin_config/config.hpp"

#include <regex>
#include <string>

#include "tavrin_assets/tavrin_ui_assets.hpp"

namespace tavrin::config {

namespace ops = window_shell::ops;

window_shell::AppIdentity identity() {
    return {
        .product_name = "Tavrin Ads",
        .version = "0.1.4",
        .identifier = "com.tavrin.ads",
        .package_name = "tavrin-ads",
        .authors = "Tavrin Team",
        .description = "Tavrin Ads Desktop — Amazon SP/SB/SD 广告投放与优化",
    };
}

window_shell::WindowConfig main_window() {
    window_shell::WindowConfig w;
    w.label = std::string(main_window_label);
    w.title = "Tavrin Ads — 广告投放与优化";
    // Relative on purpose: make_context turns it into the table key "/index.html", so changing
    // this name also changes which embedded file must exist for startup to succeed.
    w.url = "index.html";
    w.width = 1280;
    w.height = 800;
    w.min_width = 960;
    w.min_height = 600;
    // Created hidden: window fitting shows it once it has its fitted size and position.
    w.visible = false;
    w.resizable = true;
    w.maximizable = true;
    w.minimizable = true;
    w.closable = true;
    w.decorations = true;
    w.shadow = true;
    w.focus = true;
    w.center = false;
    w.fullscreen = false;
    w.maximized = false;
    w.transparent = false;
    w.always_on_top = false;
    w.always_on_bottom = false;
    w.drag_drop_enabled = true;
    w.theme = window_shell::WindowTheme::system;
    return w;
}

window_shell::PermissionGrant PermissionGrant() {
    // The UI may invoke only what is listed here; an operation missing from this array, such as
    // setting the title or maximizing directly, is refused even in window "main".
    constexpr std::string_view granted[] = {
        // application
        ops::app_name,
        ops::app_version,
        ops::app_identifier,
        ops::app_bundle_type,
        ops::app_shell_version,
        ops::app_register_listener,
        ops::app_remove_listener,
        // launch links
        ops::deep_link_get_current,
        // events
        ops::event_emit,
        ops::event_emit_to,
        ops::event_listen,
        ops::event_unlisten,
        // images, menus, paths, tray
        ops::image_all,
        ops::menu_all,
        ops::path_all,
        ops::tray_all,
        // shell: opening only, limited by the open scope
        ops::shell_open,
        // web views
        // windows: queries
        ops::window_get_all,
        ops::window_available_monitors,
        ops::window_current_monitor,
        ops::window_primary_monitor,
        ops::window_monitor_from_point,
        ops::window_inner_position,
        ops::window_outer_position,
        ops::window_inner_size,
        ops::window_outer_size,
        ops::window_scale_factor,
        ops::window_theme,
        ops::window_title,
        ops::window_is_always_on_top,
        ops::window_is_closable,
        ops::window_is_decorated,
        ops::window_is_enabled,
        ops::window_is_focused,
        ops::window_is_fullscreen,
        ops::window_is_maximizable,
        ops::window_is_maximized,
        ops::window_is_minimizable,
        ops::window_is_minimized,
        ops::window_is_resizable,
        ops::window_is_visible,
        // windows: actions
        ops::window_center,
        ops::window_close,
        ops::window_hide,
        ops::window_show,
        ops::window_minimize,
        ops::window_unminimize,
        ops::window_set_focus,
        ops::window_set_size,
        ops::window_set_decorations,
        ops::window_start_dragging,
        ops::window_toggle_maximize,
    };
    window_shell::PermissionGrant grant;
    // The grant names only the "main" label, so is_granted answers false for every other window,
    // even for operations listed above.
    grant.windows.emplace_back(main_window_label);
    for (std::string_view op : granted) grant.operations.emplace_back(op);
    return grant;
}

const window_shell::AssetTable& embedded_assets() {
    return tavrin::assets::tavrin_ui_assets();
}

window_shell::Result<window_shell::ServedAsset> find_asset(std::string_view path) {
    return window_shell::serve_asset(embedded_assets(), path);
}

window_shell::Result<window_shell::Context> make_context(const window_shell::AssetTable& assets) {
    try {
        // The regex is built only to prove the pattern compiles under the ECMAScript grammar and
        // is then discarded; the context keeps the string. A bad pattern thus fails startup here
        // with the regex error text rather than failing later when the page first asks to open an
        // address.
        const std::regex compiled{std::string(open_scope), std::regex::ECMAScript};
        static_cast<void>(compiled);
    } catch (const std::regex_error& e) {
        return window_shell::failure(std::string("the open scope does not compile: ") + e.what());
    }
    window_shell::Context ctx;
    ctx.identity = identity();
    ctx.windows.push_back(main_window());
    // Example: url "index.html" gives the key "/index.html"; an empty table then fails with "the
    // embedded UI files lack the document /index.html", and nothing after this point runs.
    const std::string document = "/" + ctx.windows.front().url;
    if (assets.find(document) == nullptr) {
        return window_shell::failure("the embedded UI files lack the document " + document);
    }
    ctx.deep_link_schemes.emplace_back(launch_link_scheme);
    ctx.sibling_schemes.emplace_back("tavrin-launcher");
    ctx.open_scope = std::string(open_scope);
    ctx.grants.push_back(PermissionGrant());
    // The context refers to the same entries storage as the table passed in; the context test
    // compares the entries' data pointers to check this.
    ctx.assets = assets;
    return ctx;
}

// Startup form: the same checks, over the table generated into this program.
window_shell::Result<window_shell::Context> make_context() {
    return make_context(embedded_assets());
}

}  // namespace tavrin::config
