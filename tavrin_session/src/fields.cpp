/*
 * Turns a JSON object into a Session record and reports the first member that is missing or has
 * the wrong type as an error string. Decoder looks keys up in one object and words its errors
 * through a Wording: file_wording for the session file, argument_wording for a named command. The
 * Source changes two rules. In write arguments a null member counts as absent, and only the
 * session file may leave out scopes. decode_session reads members in record order and stops at the
 * first failure through TAVRIN_TRY.
 */
#include "tavrin_session/fields.hpp"

#include <limits>

namespace tavrin_session::fields {

using nlohmann::json;

namespace {
constexpr std::string_view k_int64 = "an integer that fits 64 signed bits";
}  // namespace

Wording file_wording() {
    return Wording{
        [](std::string_view key) {
            return "invalid session: missing member \"" + std::string(key) + "\"";
        },
        [](std::string_view key, std::string_view expected) {
            return "invalid session: member \"" + std::string(key) + "\" must be " +
                   std::string(expected);
        },
    };
}

Wording argument_wording(std::string owner) {
    return Wording{
        [owner](std::string_view key) {
            return "invalid arguments for " + owner + ": \"" + std::string(key) + "\" is missing";
        },
        [owner](std::string_view key, std::string_view expected) {
            return "invalid arguments for " + owner + ": \"" + std::string(key) + "\" must be " +
                   std::string(expected);
        },
    };
}

// Any non-object, including null or an array, finds nothing, so each required key then reports as
// missing.
const json* Decoder::find(std::string_view key) const {
    if (!m_object.is_object()) return nullptr;
    const auto it = m_object.find(key);
    if (it == m_object.end()) return nullptr;
    // In the session file a null member is found, so a required string holding null is "must be a
    // string" there, while the same null in write arguments is "is missing".
    if (it->is_null() && m_source == Source::write_arguments) return nullptr;
    return &*it;
}

Result<std::string, std::string> Decoder::required_string(std::string_view key) const {
    const json* value = find(key);
    if (value == nullptr) return failure(m_wording.missing(key));
    if (!value->is_string()) return failure(m_wording.mistyped(key, "a string"));
    return value->get<std::string>();
}

Result<std::optional<std::string>, std::string> Decoder::optional_string(
    std::string_view key) const {
    const json* value = find(key);
    if (value == nullptr || value->is_null()) return std::optional<std::string>{};
    if (!value->is_string()) return failure(m_wording.mistyped(key, "a string or null"));
    return std::optional<std::string>(value->get<std::string>());
}

// nlohmann reports unsigned numbers as integers too, so the unsigned case is checked first. The
// text 9223372036854775808 parses as unsigned, exceeds the int64 maximum and is rejected. Floating
// values such as 1.5 match neither branch and fail as mistyped.
Result<std::int64_t, std::string> Decoder::int64_of(const json& value, std::string_view key) const {
    if (value.is_number_unsigned()) {
        const auto raw = value.get<std::uint64_t>();
        if (raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return failure(m_wording.mistyped(key, k_int64));
        }
        return static_cast<std::int64_t>(raw);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return failure(m_wording.mistyped(key, k_int64));
}

Result<std::int64_t, std::string> Decoder::required_int64(std::string_view key) const {
    const json* value = find(key);
    if (value == nullptr) return failure(m_wording.missing(key));
    return int64_of(*value, key);
}

Result<std::optional<std::int64_t>, std::string> Decoder::optional_int64(
    std::string_view key) const {
    const json* value = find(key);
    if (value == nullptr || value->is_null()) return std::optional<std::int64_t>{};
    // A present non-null value must still be a valid int64; null or absent gives an empty optional
    // instead of an error.
    return std::optional<std::int64_t>(TAVRIN_TRY(int64_of(*value, key)));
}

Result<std::uint32_t, std::string> Decoder::required_uint32(std::string_view key) const {
    const json* value = find(key);
    if (value == nullptr) return failure(m_wording.missing(key));
    // A document built in code holds small numbers as signed; read from text, as unsigned.
    if (value->is_number_integer()) {
        // For example, -1 (signed) and 4294967296 (unsigned) both fail, and 4294967295 fits. A
        // non-integer falls through to the same error.
        const bool fits =
            value->is_number_unsigned()
                ? value->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()
                : value->get<std::int64_t>() >= 0 &&
                      value->get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max();
        // A signed value reaching here is known to be non-negative, so reading it as uint64 keeps
        // its value.
        if (fits) return static_cast<std::uint32_t>(value->get<std::uint64_t>());
    }
    return failure(m_wording.mistyped(key, "an integer that fits 32 unsigned bits"));
}

Result<std::vector<std::string>, std::string> Decoder::string_list(std::string_view key) const {
    const json* value = find(key);
    if (value == nullptr) {
        // An older or minimal session file without scopes reads as having none. The UI must always
        // send the list.
        if (m_source == Source::session_file) return std::vector<std::string>{};
        return failure(m_wording.missing(key));
    }
    if (!value->is_array()) return failure(m_wording.mistyped(key, "an array of strings"));
    std::vector<std::string> list;
    list.reserve(value->size());
    // The first non-string item fails the whole list; nothing partial is returned.
    for (const json& item : *value) {
        if (!item.is_string()) return failure(m_wording.mistyped(key, "an array of strings"));
        list.push_back(item.get<std::string>());
    }
    return list;
}

Result<Session, std::string> decode_session(const json& object, Source source,
                                            const Wording& wording) {
    const Decoder in(object, source, wording);
    // Write arguments never carry version or updatedAt, so those keep their defaults (1 and 0) and
    // the command stamps updatedAt itself.
    const bool whole_record = source == Source::session_file;
    Session session;
    if (whole_record) session.version = TAVRIN_TRY(in.required_uint32("version"));
    session.access_token = TAVRIN_TRY(in.required_string("accessToken"));
    session.refresh_token = TAVRIN_TRY(in.required_string("refreshToken"));
    session.id_token = TAVRIN_TRY(in.optional_string("idToken"));
    session.expires_at = TAVRIN_TRY(in.required_int64("expiresAt"));
    session.org_id = TAVRIN_TRY(in.optional_string("orgId"));
    session.user_key = TAVRIN_TRY(in.optional_string("userKey"));
    session.scopes = TAVRIN_TRY(in.string_list("scopes"));
    if (whole_record) session.updated_at = TAVRIN_TRY(in.required_int64("updatedAt"));
    // updatedBy is required from both sources.
    session.updated_by = TAVRIN_TRY(in.required_string("updatedBy"));
    return session;
}

}  // namespace tavrin_session::fields
