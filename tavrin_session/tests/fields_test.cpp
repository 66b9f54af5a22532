/*
 * Tests decode_session with both of its sources, the session file and the write command's
 * arguments, starting from one complete record and changing a single member per case. The table
 * test checks for each input whether each source decodes it or which member its error names; the
 * other two check the decoded values and the exact wording of each source's errors.
 */
#include "tavrin_session/fields.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin_session {
namespace {

using fields::Source;
using nlohmann::json;

// A complete record: every member either source reads.
json record() {
    // Every member holds a valid value, so each case below differs from a decodable record by
    // exactly one member.
    return {{"version", 1},   {"accessToken", "a"},   {"refreshToken", "r"}, {"idToken", "i"},
            {"expiresAt", 5}, {"orgId", "o"},         {"userKey", "u:o"},    {"scopes", {"s"}},
            {"updatedAt", 6}, {"updatedBy", "writer"}};
}

// Returns a copy of the complete record with one member replaced, or added when it was absent.
json with(const char* key, json value) {
    json object = record();
    object[key] = std::move(value);
    return object;
}

// Returns a copy of the complete record with one member removed.
json without(const char* key) {
    json object = record();
    object.erase(key);
    return object;
}

// One input decoded from both sources: the rules they share, and the three where they differ.
TEST(SessionFields, BothSourcesDecodeByTheSameRules) {
    struct Case {
        const char* name;
        json object;
        const char* file_problem;      // key named in the file's error, "" when it decodes
        const char* argument_problem;  // likewise for the write command's arguments
    };
    // 9223372036854775807 is the largest signed 64-bit value and decodes; one more, written as
    // unsigned, is refused, as is 4294967296, one past the largest unsigned 32-bit value. The
    // array case reaches decode_session directly, since store::from_json would refuse it before
    // decoding, and each source still names a member.
    const std::vector<Case> cases = {
        {"complete", record(), "", ""},
        {"optionals null", with("idToken", nullptr), "", ""},
        {"optionals absent", without("orgId"), "", ""},
        {"token a number", with("accessToken", 7), "accessToken", "accessToken"},
        {"token missing", without("refreshToken"), "refreshToken", "refreshToken"},
        {"expiresAt fractional", with("expiresAt", 1.5), "expiresAt", "expiresAt"},
        {"expiresAt a string", with("expiresAt", "5"), "expiresAt", "expiresAt"},
        {"expiresAt beyond 64 bits", with("expiresAt", 9223372036854775808ull), "expiresAt",
         "expiresAt"},
        {"largest expiresAt", with("expiresAt", 9223372036854775807), "", ""},
        {"scopes with a number", with("scopes", {"s", 1}), "scopes", "scopes"},
        {"orgId an object", with("orgId", json::object()), "orgId", "orgId"},
        // A file holds null as a value; a caller's null means absent.
        {"updatedBy null", with("updatedBy", nullptr), "updatedBy", "updatedBy"},
        {"scopes null", with("scopes", nullptr), "scopes", "scopes"},
        // An old file without scopes has none; a writer must say which it has.
        {"scopes absent", without("scopes"), "", "scopes"},
        // The store stamps version and updatedAt itself: a writer's are not read.
        {"version absent", without("version"), "version", ""},
        {"updatedAt fractional", with("updatedAt", 0.5), "updatedAt", ""},
        {"version beyond 32 bits", with("version", 4294967296ull), "version", ""},
        {"not an object", json::array({record()}), "version", "accessToken"},
    };
    const fields::Wording file = fields::file_wording();
    // The command name passed here appears in the argument errors, as in "invalid arguments for
    // write" below.
    const fields::Wording arguments = fields::argument_wording("write");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs through both sources, each paired with its own wording and expected key.
        for (const auto& [source, wording, problem] :
             {std::tuple{Source::session_file, &file, c.file_problem},
              std::tuple{Source::write_arguments, &arguments, c.argument_problem}}) {
            const auto decoded = fields::decode_session(c.object, source, *wording);
            const std::string key = problem;
            // Decoding must succeed exactly when no key is expected; otherwise the failure message
            // is printed.
            ASSERT_EQ(decoded.has_value(), key.empty()) << (decoded ? "" : decoded.error());
            if (!key.empty()) {
                // The key is searched with its surrounding double quotes, the form the messages
                // use.
                EXPECT_NE(decoded.error().find('"' + key + '"'), std::string::npos)
                    << decoded.error();
            }
        }
    }
}

TEST(SessionFields, DecodedValuesAndTheMembersEachSourceLeavesAlone) {
    // A null idToken from the file decodes as an absent one, which the check on id_token below
    // confirms.
    const json object = with("idToken", nullptr);
    const auto from_file =
        fields::decode_session(object, Source::session_file, fields::file_wording());
    ASSERT_TRUE(from_file);
    EXPECT_EQ(from_file->version, 1u);
    EXPECT_EQ(from_file->updated_at, 6);
    EXPECT_FALSE(from_file->id_token);
    EXPECT_EQ(from_file->org_id, "o");
    EXPECT_EQ(from_file->scopes, std::vector<std::string>{"s"});

    // The writer's version 9 is not read; the argument source fills in version 1 and leaves
    // updated_at at 0.
    const auto from_writer = fields::decode_session(with("version", 9), Source::write_arguments,
                                                    fields::argument_wording("write"));
    ASSERT_TRUE(from_writer);
    EXPECT_EQ(from_writer->version, 1u) << "the store's own version, not the writer's";
    EXPECT_EQ(from_writer->updated_at, 0) << "stamped when the command runs";
    EXPECT_EQ(from_writer->updated_by, "writer");
}

TEST(SessionFields, EachSourceWordsItsProblems) {
    const auto file = fields::decode_session(without("accessToken"), Source::session_file,
                                             fields::file_wording());
    ASSERT_FALSE(file);
    // File errors start with "invalid session: " and argument errors with "invalid arguments for"
    // plus the command name.
    EXPECT_EQ(file.error(), "invalid session: missing member \"accessToken\"");

    const auto arguments = fields::decode_session(with("expiresAt", 1.5), Source::write_arguments,
                                                  fields::argument_wording("write"));
    ASSERT_FALSE(arguments);
    EXPECT_EQ(arguments.error(),
              "invalid arguments for write: \"expiresAt\" must be an integer that fits 64 signed "
              "bits");
}

}  // namespace
}  // namespace tavrin_session
