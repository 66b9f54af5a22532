/*
 * Table-driven checks of the two parsers: each case pairs an input with its expected result, and
 * SCOPED_TRACE names any failing input. The sign-on table pins down which URL parts must match
 * exactly and which are ignored. The handoff table covers the three accepted shapes and the order
 * they are tried in. It also covers near misses by length, character, letter case and position.
 */
#include "tavrin_launch_links/grammar.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrin::launch_links {
namespace {

// A lower-case and an upper-case 40-digit ticket; each is valid on its own.
const std::string hex40 = "0123456789abcdef0123456789abcdef01234567";
const std::string upper40 = "0123456789ABCDEF0123456789ABCDEF01234567";

struct GrammarCase {
    std::string input;
    std::optional<std::string> expected;
};

TEST(ParseSsoResultQuery, CaseTable) {
    using std::nullopt;
    // A port and a fragment are ignored. A trailing slash on the path, a different host or path
    // case, or a missing authority ("tavrin-ads:sso/...") each fail. The query comes back exactly
    // as written, escapes and '+' included.
    const GrammarCase cases[] = {
        {"tavrin-ads://sso/result?code=1&state=2", "code=1&state=2"},
        {"tavrin-ads://sso/result?", ""},
        {"TAVRIN-ADS://sso/result?code=1", "code=1"},
        {"tavrin-ads://sso/result?code=1#ignored", "code=1"},
        {"tavrin-ads://sso/result?ticket=" + hex40, "ticket=" + hex40},
        {"tavrin-ads://sso/result?a%20b=c+d", "a%20b=c+d"},
        {"tavrin-ads://sso/result", nullopt},
        {"tavrin-ads://sso/result/?code=1", nullopt},
        {"tavrin-ads://SSO/result?code=1", nullopt},
        {"tavrin-ads://sso/Result?code=1", nullopt},
        {"tavrin-ads://sso:1/result?code=1", "code=1"},
        {"tavrin-ads://other/result?code=1", nullopt},
        {"tavrin-launcher://sso/result?code=1", nullopt},
        {"https://sso/result?code=1", nullopt},
        {"tavrin-ads:sso/result?code=1", nullopt},
        {"sso/result?code=1", nullopt},
        {"", nullopt},
    };
    for (const GrammarCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(parse_sso_result_query(c.input), c.expected);
    }
}

TEST(ParseHandoffTicket, CaseTable) {
    using std::nullopt;
    // The "%30" escape decodes to "0", the first digit of hex40, so that case yields exactly
    // hex40. A "+" before the ticket decodes to a space, making 41 characters, which fails.
    const GrammarCase cases[] = {
        {"--handoff=" + hex40, hex40},
        {"--handoff=" + hex40.substr(0, 39), nullopt},
        {"--handoff=" + hex40 + "0", nullopt},
        {"--handoff=" + hex40.substr(0, 39) + "g", nullopt},
        {"--handoff=" + upper40, upper40},
        {"--HANDOFF=" + hex40, nullopt},
        {"--handoff " + hex40, nullopt},
        {upper40, upper40},
        {hex40, hex40},
        {hex40.substr(0, 39), nullopt},
        {hex40 + "a", nullopt},
        {" " + hex40, nullopt},
        {"tavrin-ads://handoff?ticket=" + hex40, hex40},
        {"https://example.com/x?ticket=" + upper40, upper40},
        {"anything:?ticket=" + hex40, hex40},
        {"tavrin-ads://handoff?ticket=bad&ticket=" + hex40, hex40},
        {"tavrin-ads://handoff?ticket=" + upper40 + "&ticket=" + hex40, upper40},
        {"tavrin-ads://handoff?other=" + hex40, nullopt},
        {"tavrin-ads://handoff?Ticket=" + hex40, nullopt},
        {"tavrin-ads://handoff?t%69cket=%" + std::string("30") + hex40.substr(1), hex40},
        {"tavrin-ads://handoff?ticket=+" + hex40, nullopt},
        {"tavrin-ads://handoff#ticket=" + hex40, nullopt},
        {"tavrin-ads://handoff/" + hex40, nullopt},
        {"", nullopt},
        {"--handoff=", nullopt},
    };
    for (const GrammarCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(parse_handoff_ticket(c.input), c.expected);
    }
}

}  // namespace
}  // namespace tavrin::launch_links
