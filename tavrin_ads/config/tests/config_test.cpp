/*
 * Checks the static configuration through the window shell's own functions: the open-scope pattern
 * against a table of addresses, the permission grant for window "main" against allowed and refused
 * operations, and the context make_context assembles, including its failure on a table without the
 * document. Because the shell interprets the values, these tests cover how they are read as well
 * as what they are.
 */
#include "tavrin_config/config.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrin::config {
namespace {

namespace ops = window_shell::ops;

const std::string token43 = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ-_01234";

// Builds a seller authorization link from shop, token and provider; each failing case changes one
// part of an otherwise valid link.
std::string seller_link(const std::string& shop, const std::string& token,
                        const std::string& provider = "amazon-ads") {
    return "tavrin-seller://shops/" + shop + "/authorize?request=" + token +
           "&provider=" + provider;
}

TEST(OpenScope, CaseTable) {
    ASSERT_EQ(token43.size(), 43u);
    // The refused cases show the pattern is anchored (leading space, extra parameter),
    // case-sensitive (uppercase scheme), rejects white space anywhere, needs a non-empty rest
    // after the scheme, and fixes the token length, shop characters and parameter order.
    const struct {
        std::string address;
        bool allowed;
    } cases[] = {
        {"https://example.com/help?x=1#top", true},
        {"http://127.0.0.1:4200/", true},
        {"mailto:ops@example.com", true},
        {"mailto:ops@example.com?subject=Budget%20alert", true},
        {"https://example.com/a b", false},
        {"mailto:ops @example.com", false},
        {"https://example.com/\tx", false},
        {"https://", false},
        {"HTTPS://example.com", false},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"tel:+123456", false},
        {"javascript:alert(1)", false},
        {"tavrin-launcher://product/ads", false},
        {" https://example.com", false},
        {seller_link("shop_1-A", token43), true},
        {seller_link("shop_1-A", token43.substr(1)), false},
        {seller_link("shop_1-A", token43 + "x"), false},
        {seller_link("shop_1-A", token43, "amazon"), false},
        {seller_link("shop_1-A", token43, "amazon-ads-x"), false},
        {seller_link("", token43), false},
        {seller_link("shop/1", token43), false},
        {seller_link("shop", token43.substr(1) + "="), false},
        {seller_link("shop", token43) + "&extra=1", false},
        {"tavrin-seller://shops/shop/authorize?provider=amazon-ads&request=" + token43, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The shell is given the pattern as a string, the same form the context stores.
        EXPECT_EQ(window_shell::open_scope_allows(std::string(open_scope), c.address), c.allowed);
    }
}

TEST(PermissionGrant, GrantsTheListedOperationsToMainOnly) {
    const std::vector<window_shell::PermissionGrant> grants{PermissionGrant()};
    // Operations picked from each granted group, given both as named constants and as raw
    // operation strings.
    const std::string_view allowed[] = {
        ops::window_show,
        ops::window_unminimize,
        ops::window_set_focus,
        ops::window_set_size,
        ops::window_toggle_maximize,
        ops::window_start_dragging,
        ops::window_is_maximized,
        ops::window_current_monitor,
        ops::shell_open,
        ops::deep_link_get_current,
        ops::app_version,
        ops::event_listen,
        ops::webview_toggle_devtools,
        "plugin:menu|popup",
        "plugin:tray|set_tooltip",
        "plugin:path|join",
        "plugin:image|from_bytes",
    };
    for (std::string_view op : allowed) {
        EXPECT_TRUE(window_shell::is_granted(grants, "main", op)) << op;
        // The same operations asked for by any other window label must be refused.
        EXPECT_FALSE(window_shell::is_granted(grants, "other", op)) << op;
    }
    // Neighbours of granted operations, e.g. maximize while toggle-maximize is granted;
    // "plugin:shell|*" checks that granting shell opening does not grant the whole shell group.
    const std::string_view refused[] = {
        ops::window_set_title,
        ops::window_maximize,
        ops::window_unmaximize,
        ops::window_set_position,
        ops::window_set_fullscreen,
        ops::shell_execute,
        "plugin:window|set_always_on_top",
        "plugin:fs|read_file",
        "plugin:shell|*",
    };
    for (std::string_view op : refused) {
        EXPECT_FALSE(window_shell::is_granted(grants, "main", op)) << op;
    }
}

TEST(Context, CarriesIdentityWindowSchemeScopeAndAssets) {
    const auto ctx = make_context();
    ASSERT_TRUE(ctx) << ctx.error();
    EXPECT_EQ(ctx->identity.product_name, "Tavrin Ads");
    EXPECT_EQ(ctx->identity.version, "0.1.4");
    EXPECT_EQ(ctx->identity.identifier, "com.tavrin.ads");
    ASSERT_EQ(ctx->windows.size(), 1u);
    const window_shell::WindowConfig& w = ctx->windows.front();
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.title, "Tavrin Ads — 广告投放与优化");
    EXPECT_EQ(w.width, 1280);
    EXPECT_EQ(w.height, 800);
    EXPECT_EQ(w.min_width, 960);
    EXPECT_EQ(w.min_height, 600);
    EXPECT_FALSE(w.visible);
    EXPECT_FALSE(w.center);
    EXPECT_EQ(ctx->deep_link_schemes, std::vector<std::string>{"tavrin-ads"});
    EXPECT_EQ(ctx->sibling_schemes, std::vector<std::string>{"tavrin-launcher"});
    EXPECT_EQ(ctx->open_scope, open_scope);
    // Comparing data pointers checks that the context shares the embedded entries instead of
    // holding a copy.
    EXPECT_EQ(ctx->assets.entries.data(), embedded_assets().entries.data());
}

TEST(Context, FailsWithoutTheDocument) {
    // The empty table passes the pattern check and then fails on the missing "/index.html", with
    // that exact message.
    const auto ctx = make_context(window_shell::AssetTable{});
    ASSERT_FALSE(ctx);
    EXPECT_EQ(ctx.error(), "the embedded UI files lack the document /index.html");
}

}  // namespace
}  // namespace tavrin::config
