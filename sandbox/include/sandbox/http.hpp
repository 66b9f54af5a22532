#pragma once
// Replies, JSON bodies, field validation and paging shared by every resource family.
#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "sandbox/result.hpp"

namespace sandbox {

using json = nlohmann::json;

struct reply {
  enum class kind { json_body, raw, empty, streamed };
  kind form = kind::json_body;
  int status = 200;
  json body;
  std::string raw;
  std::string content_type;

  static reply of(json body, int status = 200);
  static reply no_content();
  static reply text(std::string body, std::string content_type, int status = 200);
  // The handler already gave the response a content provider (event streams).
  static reply streamed();
};

using outcome = result<reply>;

void write_reply(httplib::Response& res, const reply& r);
void write_error(httplib::Response& res, const api_error& e);

// The body as a JSON object: 400 when it is missing, not JSON or not an object.
result<json> parse_json_object(const httplib::Request& req);

// Field readers over a parsed body: 422 with a message naming the field when it is missing or of
// the wrong kind.
result<std::string> required_string(const json& body, const char* field, std::size_t max_length = 512);
result<std::optional<std::string>> optional_string(const json& body, const char* field,
                                                   std::size_t max_length = 512);
result<std::optional<bool>> optional_bool(const json& body, const char* field);
result<std::optional<std::int64_t>> optional_integer(const json& body, const char* field, std::int64_t min,
                                                     std::int64_t max);

// A query parameter, absent when not given.
std::optional<std::string> query(const httplib::Request& req, const char* name);
result<std::optional<std::int64_t>> query_integer(const httplib::Request& req, const char* name, std::int64_t min,
                                                  std::int64_t max);

struct page_request {
  std::int64_t limit = 20;
  std::int64_t offset = 0;
};
// `limit` and `offset` from the query, or `page` (from 1) and `pageSize`.
result<page_request> read_page(const httplib::Request& req, std::int64_t default_limit, std::int64_t max_limit);

// Milliseconds since the epoch as an RFC 3339 UTC text with milliseconds.
std::string iso8601(std::int64_t ms);

}  // namespace sandbox
