#pragma once
// Replies, JSON bodies, field validation and paging shared by every resource family.
#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "sandbox/result.hpp"

namespace sandbox {

using Json = nlohmann::json;

struct Reply {
    enum class Kind { json_body, raw, empty, streamed };
    Kind form = Kind::json_body;
    int status = 200;
    Json body;
    std::string raw;
    std::string content_type;

    static Reply of(Json body, int status = 200);
    static Reply no_content();
    static Reply text(std::string body, std::string content_type, int status = 200);
    // The handler already gave the response a content provider (event streams).
    static Reply streamed();
};

using Outcome = Result<Reply>;

void write_reply(httplib::Response& res, const Reply& r);
void write_error(httplib::Response& res, const ApiError& e);

// The body as a JSON object: 400 when it is missing, not JSON or not an object.
Result<Json> parse_json_object(const httplib::Request& req);

// Field readers over a parsed body: 422 with a message naming the field when it is missing or of
// the wrong kind.
Result<std::string> required_string(const Json& body, const char* field,
                                    std::size_t max_length = 512);
Result<std::optional<std::string>> optional_string(const Json& body, const char* field,
                                                   std::size_t max_length = 512);
Result<std::optional<bool>> optional_bool(const Json& body, const char* field);
Result<std::optional<std::int64_t>> optional_integer(const Json& body, const char* field,
                                                     std::int64_t min, std::int64_t max);

// A query parameter, absent when not given.
std::optional<std::string> query(const httplib::Request& req, const char* name);
Result<std::optional<std::int64_t>> query_integer(const httplib::Request& req, const char* name,
                                                  std::int64_t min, std::int64_t max);

struct PageRequest {
    std::int64_t limit = 20;
    std::int64_t offset = 0;
};
// `limit` and `offset` from the query, or `page` (from 1) and `pageSize`.
Result<PageRequest> read_page(const httplib::Request& req, std::int64_t default_limit,
                              std::int64_t max_limit);

// Milliseconds since the epoch as an RFC 3339 UTC text with milliseconds.
std::string iso8601(std::int64_t ms);

}  // namespace sandbox
