#pragma once

#include <optional>
#include <string>
#include <string_view>

// The two kinds of value a launch link can carry.
namespace tavrin::launch_links {

inline constexpr std::size_t handoff_ticket_length = 40;

// Exactly 40 hexadecimal digits, either letter case.
bool is_handoff_ticket(std::string_view value);

// The query of a "tavrin-ads://sso/result?..." link (possibly empty), as the URL parser
// serialises it, or nothing when the string is not such a link. The host is compared as
// written: "SSO" is not "sso".
std::optional<std::string> parse_sso_result_query(std::string_view value);

// A handoff ticket from, in this order: the first valid "ticket" pair of any absolute URL's
// query, a "--handoff=<ticket>" argument, or a bare ticket. Letter case is kept.
std::optional<std::string> parse_handoff_ticket(std::string_view value);

// A "tavrin-ads://business..." link of the sibling business app: the page reads these itself,
// so the host's routing leaves them alone even when they carry a "ticket" pair.
bool is_business_link(std::string_view value);

}  // namespace tavrin::launch_links
