#pragma once

#include <array>
#include <string_view>

#include "window_shell/result.hpp"
#include "window_shell/shell.hpp"

// The static application context: fixed when the program is built, handed to the window shell
// read-only when the application starts.
namespace tavrin::config {

inline constexpr std::string_view main_window_label = "main";
inline constexpr std::string_view launch_link_scheme = "tavrin-ads";

// The only addresses the UI may have opened outside the application: http(s) and mailto
// addresses without white space, and the seller app's authorization link for one shop.
inline constexpr std::string_view open_scope =
    R"(^(https?://[^\s]+|mailto:[^\s]+|tavrin-seller://shops/[A-Za-z0-9_-]+/authorize\?request=[A-Za-z0-9_-]{43}&provider=amazon-ads)$)";

// Development builds load the UI from the Vite server instead of the embedded files.
inline constexpr std::string_view dev_server_url = "http://127.0.0.1:5110";

inline constexpr std::array<std::string_view, 5> icons{"icons/32x32.png", "icons/128x128.png",
                                                       "icons/128x128@2x.png", "icons/icon.icns",
                                                       "icons/icon.ico"};

window_shell::AppIdentity identity();
window_shell::WindowConfig main_window();
// The one grant: what pages of the app origin in window "main" may invoke besides the host's
// own commands.
window_shell::PermissionGrant PermissionGrant();

// The UI files embedded in this program (the built UI, or the placeholder page).
const window_shell::AssetTable& embedded_assets();

// One embedded file, decompressed, with its content type.
window_shell::Result<window_shell::ServedAsset> find_asset(std::string_view path);

// The whole context over `assets`. Fails when the open scope does not compile or the assets
// lack the window's document: a program built that way cannot show anything.
window_shell::Result<window_shell::Context> make_context(const window_shell::AssetTable& assets);
window_shell::Result<window_shell::Context> make_context();

}  // namespace tavrin::config
