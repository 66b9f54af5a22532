/*
 * Parses absolute URLs in one pass over a copy of the input. It trims and strips tabs and
 * newlines, reads the scheme, cuts off the fragment and then the query, and finally splits the
 * rest into authority and path or keeps it as an opaque path. The helpers are pure functions over
 * bytes: the encode sets decide which bytes become %XX. parse_host and parse_authority fail the
 * whole parse by returning nothing. decode_form stands apart and only undoes form encoding.
 */
#include "tavrin_launch_links/url.hpp"

#include <array>
#include <cstddef>

namespace tavrin::launch_links {
namespace {

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
// The cast makes bytes of 0x80 and above large rather than negative, so they are never trimmed as
// controls.
bool is_c0_or_space(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}
bool is_tab_or_newline(char c) {
    return c == '\t' || c == '\n' || c == '\r';
}
char to_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only these six schemes get the special rules: backslashes act as slashes, hosts are domains, and
// extra slashes before the authority are allowed.
bool is_special(std::string_view scheme) {
    constexpr std::array<std::string_view, 6> special{"http", "https", "ws", "wss", "ftp", "file"};
    for (std::string_view s : special) {
        if (s == scheme) return true;
    }
    return false;
}

enum class EncodeSet { c0_control, path, query, special_query, fragment };

bool needs_encoding(char ch, EncodeSet set) {
    const auto c = static_cast<unsigned char>(ch);
    // Controls and every non-ASCII byte are encoded in every set, so encoded output holds only
    // bytes 0x20 to 0x7e.
    if (c < 0x20 || c >= 0x7f) return true;
    switch (set) {
        case EncodeSet::c0_control:
            return false;
        case EncodeSet::fragment:
            return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
        case EncodeSet::query:
            return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
        case EncodeSet::special_query:
            // Special schemes also encode the apostrophe: "a'b" becomes "a%27b" under http but
            // stays as written under tavrin-ads.
            return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
        case EncodeSet::path:
            return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' ||
                   c == '`' || c == '{' || c == '}';
    }
    return false;
}

std::string percent_encode(std::string_view text, EncodeSet set) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (needs_encoding(ch, set)) {
            const auto c = static_cast<unsigned char>(ch);
            out += '%';
            // High nibble first, then low: byte 0xC3 is written as "%C3".
            out += digits[c >> 4];
            out += digits[c & 0x0f];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' not followed by two hex digits is copied as is, so "%zz" and a trailing "%4"
        // survive unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Characters that may never appear in a host; '%' is allowed in opaque hosts only.
bool is_forbidden_host_char(char c) {
    constexpr std::string_view forbidden = " #/:<>?@[\\]^|";
    return c == '\0' || forbidden.find(c) != std::string_view::npos;
}

bool is_forbidden_domain_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Domains also reject '%', DEL and controls, which can only appear after decoding, so a host
    // written as "%25" or "%00" fails.
    return is_forbidden_host_char(c) || u < 0x20 || c == '%' || u == 0x7f;
}

std::optional<std::string> parse_ipv6_literal(std::string_view text) {
    // "[...]": the standard grammar compresses and re-serialises the address; launch links
    // never compare IPv6 hosts, so checking the characters is enough here.
    if (text.size() < 3) return std::nullopt;
    // Only the characters between the brackets are checked, and "[]" is too short, so it fails.
    for (char c : text.substr(1, text.size() - 2)) {
        if (hex_value(c) < 0 && c != ':' && c != '.') return std::nullopt;
    }
    std::string out;
    for (char c : text) out += to_lower(c);
    return out;
}

std::optional<std::string> parse_host(std::string_view text, bool special) {
    if (!text.empty() && text.front() == '[') {
        if (text.back() != ']') return std::nullopt;
        return parse_ipv6_literal(text);
    }
    if (!special) {
        for (char c : text) {
            if (is_forbidden_host_char(c)) return std::nullopt;
        }
        // Opaque hosts keep their letter case and any '%'; only controls and non-ASCII bytes are
        // encoded.
        return percent_encode(text, EncodeSet::c0_control);
    }
    // Special schemes: the host is a domain, decoded and compared without case.
    std::string domain = percent_decode(text);
    if (domain.empty()) return std::nullopt;
    for (char& c : domain) {
        if (is_forbidden_domain_char(c)) return std::nullopt;
        c = to_lower(c);
    }
    return domain;
}

struct Authority {
    std::optional<std::string> host;
    std::optional<std::uint16_t> port;
};

std::optional<Authority> parse_authority(std::string_view text, bool special) {
    // The last '@' ends the credentials, so "a@b@host" keeps "host".
    const std::size_t at = text.rfind('@');
    if (at != std::string_view::npos) text = text.substr(at + 1);  // credentials are not kept

    std::string_view host_text = text;
    std::string_view port_text;
    bool has_port = false;
    const std::size_t bracket = text.rfind(']');
    const std::size_t colon = text.rfind(':');
    // A colon inside a bracketed IPv6 literal is not a port separator: "[::1]:8" splits at the
    // last colon, "[::1]" does not split.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host_text = text.substr(0, colon);
        port_text = text.substr(colon + 1);
        has_port = true;
    }

    Authority out;
    out.host = parse_host(host_text, special);
    if (!out.host) return std::nullopt;
    // An empty port, as in "host:", is accepted and leaves the port unset.
    if (has_port && !port_text.empty()) {
        std::uint32_t value = 0;
        for (char c : port_text) {
            if (!is_digit(c)) return std::nullopt;
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            // Checked after every digit, so a long digit run fails before the 32-bit value can
            // wrap: "65536" is rejected, "65535" is kept.
            if (value > 65535) return std::nullopt;
        }
        out.port = static_cast<std::uint16_t>(value);
    }
    return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (to_lower(a[i]) != to_lower(b[i])) return false;
    }
    return true;
}

bool is_single_dot(std::string_view s) {
    // Escaped dots count as dots in any letter case, so "%2E" and "%2e" are both single dots.
    return s == "." || equals_ignoring_case(s, "%2e");
}

bool is_double_dot(std::string_view s) {
    return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
           equals_ignoring_case(s, "%2e%2e");
}

// Serialises a hierarchical path, resolving "." and ".." segments as the standard path state
// does; `text` starts after the authority (or is the whole path of "scheme:/...").
std::string parse_path(std::string_view text, bool special) {
    if (text.empty()) return special ? "/" : "";
    std::vector<std::string> segments;
    // Skip the leading separator; every segment is then followed by a separator or the end.
    std::size_t pos = (text.front() == '/' || (special && text.front() == '\\')) ? 1 : 0;
    while (true) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '/' && !(special && text[end] == '\\')) ++end;
        const std::string_view segment = text.substr(pos, end - pos);
        const bool at_end = end >= text.size();
        // ".." drops the previous segment if there is one; at the end it leaves an empty segment
        // so the path keeps its trailing slash: "/a/b/.." gives "/a/".
        if (is_double_dot(segment)) {
            if (!segments.empty()) segments.pop_back();
            if (at_end) segments.emplace_back();
        } else if (is_single_dot(segment)) {
            // A final "." also leaves a trailing slash: "/a/." gives "/a/".
            if (at_end) segments.emplace_back();
        } else {
            // Other segments, empty ones included, are kept encoded, so "/a//b" stays "/a//b".
            segments.push_back(percent_encode(segment, EncodeSet::path));
        }
        if (at_end) break;
        pos = end + 1;
    }
    std::string out;
    for (const std::string& segment : segments) {
        out += '/';
        out += segment;
    }
    return out;
}

}  // namespace

std::optional<Url> parse_absolute_url(std::string_view input) {
    // Leading and trailing controls and spaces are dropped, tabs and newlines anywhere.
    while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
    while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
    std::string text;
    text.reserve(input.size());
    for (char c : input) {
        if (!is_tab_or_newline(c)) text += c;
    }
    std::string_view rest = text;

    // A scheme must start with a letter, so "--handoff=..." or a ticket starting with a digit is
    // not an absolute URL.
    if (rest.empty() || !is_alpha(rest.front())) return std::nullopt;
    std::size_t colon = 0;
    while (colon < rest.size() && rest[colon] != ':') {
        const char c = rest[colon];
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        ++colon;
    }
    // No colon means no scheme, so "sso/result?code=1" fails.
    if (colon == rest.size()) return std::nullopt;

    Url url;
    for (char c : rest.substr(0, colon)) url.scheme += to_lower(c);
    rest.remove_prefix(colon + 1);
    const bool special = is_special(url.scheme);

    // The fragment is cut before the query, so a '#' after the '?' ends the query: "?a#b" gives
    // query "a".
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = percent_encode(rest.substr(hash + 1), EncodeSet::fragment);
        rest = rest.substr(0, hash);
    }
    if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
        url.query = percent_encode(rest.substr(question + 1),
                                   special ? EncodeSet::special_query : EncodeSet::query);
        rest = rest.substr(0, question);
    }

    auto is_slash = [special](char c) { return c == '/' || (special && c == '\\'); };
    // Special schemes other than "file" always have an authority, even with no slash
    // ("http:host"); "file" and non-special schemes need two leading slashes.
    const bool has_authority =
        special
            ? url.scheme != "file" || (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1]))
            : rest.size() >= 2 && rest[0] == '/' && rest[1] == '/';
    if (has_authority) {
        // Special schemes tolerate any number of slashes before the authority.
        std::size_t start = 0;
        while (start < rest.size() && is_slash(rest[start]) && (special || start < 2)) ++start;
        std::size_t end = start;
        while (end < rest.size() && !is_slash(rest[end])) ++end;
        const std::string_view authority = rest.substr(start, end - start);
        if (url.scheme == "file" && authority.empty()) {
            url.host = std::string();
        } else {
            // A "file" host goes through the opaque-host rules, so it keeps its case and is not
            // percent-decoded.
            auto parsed = parse_authority(authority, special && url.scheme != "file");
            if (!parsed) return std::nullopt;
            url.host = std::move(parsed->host);
            url.port = parsed->port;
        }
        url.path = parse_path(rest.substr(end), special);
    } else if (!rest.empty() && is_slash(rest.front())) {
        url.path = parse_path(rest, special);
    } else {
        // An opaque path ("mailto:someone@example.com") is kept as written.
        url.path = percent_encode(rest, EncodeSet::c0_control);
    }
    return url;
}

std::vector<FormPair> decode_form(std::string_view query) {
    std::vector<FormPair> pairs;
    // '+' becomes a space before %XX decoding, so "%2B" survives as a literal plus while a bare
    // "+" does not.
    auto decode = [](std::string_view part) {
        std::string spaced(part);
        for (char& c : spaced) {
            if (c == '+') c = ' ';
        }
        return percent_decode(spaced);
    };
    while (true) {
        const std::size_t amp = query.find('&');
        // With no '&' left, substr takes the rest, so the last piece needs no separate case.
        const std::string_view piece = query.substr(0, amp);
        // Empty pieces from "&&" or a trailing "&" are skipped; a piece "a" without '=' gives the
        // pair ("a", "").
        if (!piece.empty()) {
            const std::size_t eq = piece.find('=');
            if (eq == std::string_view::npos) {
                pairs.emplace_back(decode(piece), std::string());
            } else {
                // Only the first '=' splits, so "a=b=c" gives ("a", "b=c").
                pairs.emplace_back(decode(piece.substr(0, eq)), decode(piece.substr(eq + 1)));
            }
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return pairs;
}

}  // namespace tavrin::launch_links
