/*
 * Classifies one launch string by parsing it with parse_absolute_url and checking its parts. A
 * sign-on result must match scheme, host and path, but any port is accepted. A handoff ticket is
 * looked for in three shapes, tried in a fixed order. A business link is matched on scheme and
 * host alone.
 */
#include "tavrin_launch_links/grammar.hpp"

#include "tavrin_launch_links/url.hpp"

namespace tavrin::launch_links {

bool is_handoff_ticket(std::string_view value) {
    if (value.size() != handoff_ticket_length) return false;
    for (char c : value) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

std::optional<std::string> parse_sso_result_query(std::string_view value) {
    auto url = parse_absolute_url(value);
    // The parser lower-cases the scheme, so an upper-case scheme still matches. The port is not
    // checked, so "sso:1" passes. The path must be exactly "/result", so a trailing slash fails.
    if (!url || url->scheme != "tavrin-ads" || url->host != "sso" || url->path != "/result") {
        return std::nullopt;
    }
    return std::move(url->query);
}

std::optional<std::string> parse_handoff_ticket(std::string_view value) {
    if (const auto url = parse_absolute_url(value); url && url->query) {
        for (auto& [name, ticket] : decode_form(*url->query)) {
            // The first pair that is both named exactly "ticket" and valid wins, so
            // "ticket=bad&ticket=<hex>" yields the second pair's value.
            if (name == "ticket" && is_handoff_ticket(ticket)) return std::move(ticket);
        }
    }
    constexpr std::string_view flag = "--handoff=";
    if (value.size() == flag.size() + handoff_ticket_length && value.starts_with(flag) &&
        is_handoff_ticket(value.substr(flag.size()))) {
        return std::string(value.substr(flag.size()));
    }
    // A bare ticket never parses as a URL: without a letter first and a colon there is no scheme,
    // so only this check can take it.
    if (is_handoff_ticket(value)) return std::string(value);
    return std::nullopt;
}

bool is_business_link(std::string_view value) {
    const auto url = parse_absolute_url(value);
    return url && url->scheme == "tavrin-ads" && url->host == "business";
}

}  // namespace tavrin::launch_links
