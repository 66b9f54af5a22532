#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A small absolute-URL parser following the standard URL grammar for the parts launch links
// read: scheme (lower-cased), host (kept as written for non-special schemes), port, path with
// dot segments resolved, and the query and fragment, percent-encoded the way the standard
// serialiser writes them. It works on bytes, so any input is safe to hand it.
namespace tavrin::launch_links {

struct Url {
    std::string scheme;
    std::optional<std::string> host;  // absent for URLs without an authority ("mailto:x")
    std::optional<std::uint16_t> port;
    std::string path;                  // serialised path, e.g. "/result"; "" when empty
    std::optional<std::string> query;  // without the "?"; present (maybe empty) when "?" was given
    std::optional<std::string> fragment;  // without the "#"
};

// The URL if `input` parses as an absolute URL (there is no base to resolve against).
std::optional<Url> parse_absolute_url(std::string_view input);

using FormPair = std::pair<std::string, std::string>;

// Decodes an application/x-www-form-urlencoded string: pairs split on "&", name and value split
// at the first "=", "+" read as a space and %XX escapes decoded. Empty pieces are skipped.
std::vector<FormPair> decode_form(std::string_view query);

}  // namespace tavrin::launch_links
