/*
 * Connects route handlers to httplib's request and response objects. The Reply factories tag a
 * reply with a Kind, and write_reply switches on it to set the status and content. write_error
 * sends an ApiError as a JSON object with a single message field. The other helpers read and check
 * JSON body fields and query parameters, each returning a Result that holds either the value or a
 * bad_request or unprocessable error, so handlers can chain them with TAVRIN_TRY. iso8601 formats
 * a millisecond timestamp as UTC.
 */
#include "sandbox/http.hpp"

#include <charconv>
#include <ctime>

namespace sandbox {

Reply Reply::of(Json body, int status) {
    Reply r;
    r.form = Kind::json_body;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Reply Reply::no_content() {
    Reply r;
    r.form = Kind::empty;
    r.status = 204;
    return r;
}

Reply Reply::text(std::string body, std::string content_type, int status) {
    Reply r;
    r.form = Kind::raw;
    r.status = status;
    r.raw = std::move(body);
    r.content_type = std::move(content_type);
    return r;
}

// write_reply leaves the response untouched for this kind, so whatever the handler already wrote
// to it stands.
Reply Reply::streamed() {
    Reply r;
    r.form = Kind::streamed;
    return r;
}

void write_reply(httplib::Response& res, const Reply& r) {
    switch (r.form) {
        case Reply::Kind::json_body:
            res.status = r.status;
            // An indent of -1 gives compact output, and error_handler_t::replace substitutes
            // invalid UTF-8 instead of throwing.
            res.set_content(r.body.dump(-1, ' ', false, Json::error_handler_t::replace),
                            "application/json; charset=utf-8");
            break;
        case Reply::Kind::raw:
            res.status = r.status;
            res.set_content(r.raw, r.content_type.c_str());
            break;
        case Reply::Kind::empty:
            res.status = r.status;
            break;
        case Reply::Kind::streamed:
            break;
    }
}

void write_error(httplib::Response& res, const ApiError& e) {
    res.status = e.status;
    res.set_content(
        Json{{"message", e.message}}.dump(-1, ' ', false, Json::error_handler_t::replace),
        "application/json; charset=utf-8");
}

Result<Json> parse_json_object(const httplib::Request& req) {
    if (req.body.empty()) return bad_request("the request needs a JSON body");
    // With exceptions turned off, malformed input gives a discarded value rather than a throw.
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return bad_request("the request body is not valid JSON");
    if (!body.is_object()) return bad_request("the request body must be a JSON object");
    return body;
}

Result<std::optional<std::string>> optional_string(const Json& body, const char* field,
                                                   std::size_t max_length) {
    auto it = body.find(field);
    // A missing key and an explicit null both count as absent.
    if (it == body.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return unprocessable(std::string(field) + " must be a string");
    auto value = it->get<std::string>();
    // The length is counted in bytes of the string, not in characters.
    if (value.size() > max_length) {
        return unprocessable(std::string(field) + " is longer than " + std::to_string(max_length) +
                             " characters");
    }
    return std::optional<std::string>(std::move(value));
}

Result<std::string> required_string(const Json& body, const char* field, std::size_t max_length) {
    auto v = TAVRIN_TRY(optional_string(body, field, max_length));
    // An empty string counts the same as a missing field.
    if (!v.has_value() || v->empty()) return unprocessable(std::string(field) + " is required");
    return std::move(*v);
}

Result<std::optional<bool>> optional_bool(const Json& body, const char* field) {
    auto it = body.find(field);
    if (it == body.end() || it->is_null()) return std::optional<bool>{};
    if (!it->is_boolean()) return unprocessable(std::string(field) + " must be true or false");
    return std::optional<bool>(it->get<bool>());
}

Result<std::optional<std::int64_t>> optional_integer(const Json& body, const char* field,
                                                     std::int64_t min, std::int64_t max) {
    auto it = body.find(field);
    if (it == body.end() || it->is_null()) return std::optional<std::int64_t>{};
    if (!it->is_number_integer() && !it->is_number_unsigned()) {
        return unprocessable(std::string(field) + " must be a whole number");
    }
    // Values above the signed 64-bit maximum are stored as unsigned; this check rejects them
    // before the signed read below could misread them. With max 100, 2^63 stops here.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(max)) {
        return unprocessable(std::string(field) + " must be between " + std::to_string(min) +
                             " and " + std::to_string(max));
    }
    auto v = it->get<std::int64_t>();
    if (v < min || v > max) {
        return unprocessable(std::string(field) + " must be between " + std::to_string(min) +
                             " and " + std::to_string(max));
    }
    return std::optional<std::int64_t>(v);
}

std::optional<std::string> query(const httplib::Request& req, const char* name) {
    if (!req.has_param(name)) return std::nullopt;
    return req.get_param_value(name);
}

Result<std::optional<std::int64_t>> query_integer(const httplib::Request& req, const char* name,
                                                  std::int64_t min, std::int64_t max) {
    auto text = query(req, name);
    if (!text) return std::optional<std::int64_t>{};
    std::int64_t v = 0;
    // from_chars must use up the whole text. For '12abc' it stops at 'a' and fails the end check,
    // and a leading '+' or space is rejected.
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    if (ec != std::errc() || end != text->data() + text->size() || v < min || v > max) {
        return bad_request(std::string(name) + " must be a whole number from " +
                           std::to_string(min) + " to " + std::to_string(max));
    }
    return std::optional<std::int64_t>(v);
}

Result<PageRequest> read_page(const httplib::Request& req, std::int64_t default_limit,
                              std::int64_t max_limit) {
    PageRequest p;
    p.limit = default_limit;
    // All four parameters are checked before any is applied, so one bad value fails the whole
    // request.
    auto limit = TAVRIN_TRY(query_integer(req, "limit", 1, max_limit));
    auto page_size = TAVRIN_TRY(query_integer(req, "pageSize", 1, max_limit));
    auto offset = TAVRIN_TRY(query_integer(req, "offset", 0, 1'000'000'000));
    auto page = TAVRIN_TRY(query_integer(req, "page", 1, 1'000'000));
    if (limit) p.limit = *limit;
    // pageSize overrides limit, and page overrides offset. page is applied last so it uses the
    // final limit: pageSize=20&page=3 gives offset 40.
    if (page_size) p.limit = *page_size;
    if (offset) p.offset = *offset;
    if (page) p.offset = (*page - 1) * p.limit;
    return p;
}

std::string iso8601(std::int64_t ms) {
    // Whole seconds go to gmtime_r and the remainder becomes the milliseconds field; 1500 gives
    // 1970-01-01T00:00:01.500Z.
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms % 1000));
    return buffer;
}

}  // namespace sandbox
