/*
 * Table-driven tests pin down two parsers: parse_absolute_url, checked field by field for scheme,
 * host, path, query and port, and decode_form, checked against the exact ordered list of
 * name/value pairs it yields. Each row gives the input and the full expected result, and the trace
 * names the input of any row that fails.
 */
#include "tavrin_launch_links/url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrin::launch_links {
namespace {

struct UrlCase {
    std::string input;
    bool parses;
    std::string scheme;
    std::optional<std::string> host;
    std::string path;
    std::optional<std::string> query;
    // Set only when the input names a port; 99999 is above the 16-bit maximum of 65535, so that
    // row must fail to parse.
    std::optional<std::uint16_t> port;
};

TEST(ParseAbsoluteUrl, CaseTable) {
    using std::nullopt;
    const UrlCase cases[] = {
        {"tavrin-ads://sso/result?code=1&state=2", true, "tavrin-ads", "sso", "/result",
         "code=1&state=2", nullopt},
        // The scheme is lower-cased, the host of a non-special scheme kept as written.
        {"TAVRIN-Ads://SSO/result?", true, "tavrin-ads", "SSO", "/result", "", nullopt},
        {"tavrin-ads://sso/result", true, "tavrin-ads", "sso", "/result", nullopt, nullopt},
        {"tavrin-ads://sso", true, "tavrin-ads", "sso", "", nullopt, nullopt},
        {"tavrin-ads://sso/result/", true, "tavrin-ads", "sso", "/result/", nullopt, nullopt},
        {"tavrin-ads://sso/a/../result?x", true, "tavrin-ads", "sso", "/result", "x", nullopt},
        {"tavrin-ads://sso/./%2E/result", true, "tavrin-ads", "sso", "/result", nullopt, nullopt},
        {"tavrin-ads://sso/result/..", true, "tavrin-ads", "sso", "/", nullopt, nullopt},
        {"tavrin-ads://user:pw@sso:8080/result", true, "tavrin-ads", "sso", "/result", nullopt,
         8080},
        {"tavrin-ads:///result", true, "tavrin-ads", "", "/result", nullopt, nullopt},
        // Fragments end the query; tabs and newlines vanish; outer spaces are trimmed.
        {"  tavrin-ads://sso/res\tult?a=1#frag ", true, "tavrin-ads", "sso", "/result", "a=1",
         nullopt},
        // The query is serialised percent-encoded, not decoded.
        {"x://h/p?a b\"<>%41\xff", true, "x", "h", "/p", "a%20b%22%3C%3E%41%FF", nullopt},
        {"http://h/p?it's", true, "http", "h", "/p", "it%27s", nullopt},
        // Special schemes: the host is a domain and loses its case; backslashes are slashes.
        {"HTTPS://Example.COM\\a\\b?q", true, "https", "example.com", "/a/b", "q", nullopt},
        {"http:example.com", true, "http", "example.com", "/", nullopt, nullopt},
        {"http:///path", true, "http", "path", "/", nullopt, nullopt},
        {"mailto:someone@example.com?subject=x", true, "mailto", nullopt, "someone@example.com",
         "subject=x", nullopt},
        {"tavrin-ads://[::1]:1/r", true, "tavrin-ads", "[::1]", "/r", nullopt, 1},
        // Not absolute URLs, or not parseable ones.
        {"", false, "", nullopt, "", nullopt, nullopt},
        {"sso/result?x", false, "", nullopt, "", nullopt, nullopt},
        {"--handoff=abc", false, "", nullopt, "", nullopt, nullopt},
        {"1abc://x", false, "", nullopt, "", nullopt, nullopt},
        {"ta vrin://x", false, "", nullopt, "", nullopt, nullopt},
        {"tavrin-ads://ss o/result", false, "", nullopt, "", nullopt, nullopt},
        {"tavrin-ads://sso:99999/result", false, "", nullopt, "", nullopt, nullopt},
        {"tavrin-ads://sso:8a/result", false, "", nullopt, "", nullopt, nullopt},
        {"tavrin-ads://[zz]/result", false, "", nullopt, "", nullopt, nullopt},
        {"http://", false, "", nullopt, "", nullopt, nullopt},
        {"https://?ticket=1", false, "", nullopt, "", nullopt, nullopt},
        {"http://exa%20mple/", false, "", nullopt, "", nullopt, nullopt},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.input);
        const auto url = parse_absolute_url(c.input);
        // An ASSERT returns from the whole test on a wrong verdict, so rows after the first
        // mismatch are not run.
        ASSERT_EQ(url.has_value(), c.parses);
        // The remaining fields of a row that must fail are never compared.
        if (!url) continue;
        EXPECT_EQ(url->scheme, c.scheme);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->path, c.path);
        EXPECT_EQ(url->query, c.query);
        EXPECT_EQ(url->port, c.port);
    }
}

// The rows trace the form decoding. Empty pieces between '&' are dropped, so "&&a=1&&" gives one
// pair. Only the first '=' splits, so "a==b" gives the value "=b". A piece without '=' gets an
// empty value. '+' becomes a space, while %2B becomes '+'. Malformed escapes such as %zz and a
// trailing %4 stay as written. %00 yields a real NUL byte.
TEST(DecodeForm, CaseTable) {
    const struct {
        std::string query;
        std::vector<FormPair> pairs;
    } cases[] = {
        {"", {}},
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"&&a=1&&", {{"a", "1"}}},
        {"a", {{"a", ""}}},
        {"a==b", {{"a", "=b"}}},
        {"na+me=v+a%20l%2Bue", {{"na me", "v a l+ue"}}},
        {"t%69cket=%41%4a%zz%4", {{"ticket", "AJ%zz%4"}}},
        {"%00=%FF", {{std::string(1, '\0'), "\xff"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(decode_form(c.query), c.pairs);
    }
}

}  // namespace
}  // namespace tavrin::launch_links
