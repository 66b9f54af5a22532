/*
 * Decides what the host lets a page or a launch do. open_scope_allows checks an address against
 * one regex scope. is_granted looks up a window label and an operation name in a list of
 * PermissionGrant entries, and not_allowed words the refusal. deep_link_urls picks the
 * command-line arguments whose scheme is registered. The functions keep no state, and only
 * is_granted calls another of them: operation_matches, once per granted operation.
 */
#include <algorithm>
#include <regex>

#include "window_shell/shell.hpp"

namespace window_shell {

bool open_scope_allows(const std::string& scope, const std::string& address) {
    // libstdc++'s regex matcher recurses per character; a page could otherwise crash the host
    // with one huge address. No real link to open is anywhere near this long.
    constexpr std::size_t k_max_address_length = 8192;
    if (address.size() > k_max_address_length) return false;
    try {
        const std::regex pattern(scope, std::regex::ECMAScript);
        return std::regex_match(address, pattern);
    } catch (const std::regex_error&) {
        return false;  // a scope that does not compile allows nothing
    }
}

namespace {
bool operation_matches(std::string_view granted, std::string_view operation) {
    if (granted == operation) return true;
    // "plugin:<area>|*" grants every operation of that area.
    if (granted.size() >= 2 && granted.substr(granted.size() - 2) == "|*") {
        // For granted "plugin:menu|*" the area is "plugin:menu|". So "plugin:menu|append" matches,
        // "plugin:menu|" does not because something must follow the bar, and "plugin:menus|append"
        // does not share the prefix.
        const std::string_view area = granted.substr(0, granted.size() - 1);  // keeps the '|'
        return operation.size() > area.size() && operation.substr(0, area.size()) == area;
    }
    return false;
}
}  // namespace

bool is_granted(const std::vector<PermissionGrant>& grants, std::string_view label,
                std::string_view operation) {
    return std::any_of(grants.begin(), grants.end(), [&](const PermissionGrant& grant) {
        // A grant counts only for the windows it lists; with no grants, or none listing the label,
        // the answer is false.
        const bool window_listed =
            std::find(grant.windows.begin(), grant.windows.end(), label) != grant.windows.end();
        return window_listed &&
               std::any_of(grant.operations.begin(), grant.operations.end(),
                           [&](const std::string& op) { return operation_matches(op, operation); });
    });
}

std::string not_allowed(std::string_view operation, std::string_view label) {
    return std::string(operation) + " not allowed: the permission grant of window " +
           std::string(label) + " does not list it";
}

std::vector<std::string> deep_link_urls(std::span<const std::string> args,
                                        std::span<const std::string> schemes) {
    std::vector<std::string> urls;
    for (const std::string& arg : args) {
        const auto colon = arg.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        // Only the text before the first colon is the scheme, and it is lowercased, so "Ex:x"
        // matches a listed "ex". Listed schemes are compared as given, so an uppercase entry never
        // matches, and a matching argument is returned with its original case.
        std::string scheme = arg.substr(0, colon);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (std::find(schemes.begin(), schemes.end(), scheme) != schemes.end()) {
            urls.push_back(arg);
        }
    }
    return urls;
}

}  // namespace window_shell
